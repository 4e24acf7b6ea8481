// What tests read of the acquisition's scanners and of the connection manager, beside what the program shows:
// the classes name this peer their friend.
#pragma once

#include <cstdint>

#include "qtx2gui/qtxcomm/ADCStatus.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"

struct CommPeer {
    // The outcome of the scanner's last transient download: whether every record read was written as a file.
    static bool lastTransientsSaved(const PollScanner& scanner) { return scanner.transientsSaved_.load(); }
    // Tracking datasets the receiver dropped in the capture under way (or the last one), as their numbering
    // tells.
    static uint64_t droppedDatasets(const PollScanner& scanner) { return scanner.dropped_.load(); }
    // The tracking DAQ client the scanner polls.
    static CCStdTrkDAQ* stdTrkDAQ(const PollScanner& scanner) { return scanner.p_daqStdTrk_; }
    // The lock that every transaction of the connection's class clients runs under.
    static CriticalSection* transactionLock(QTXMngr& mngr) { return &mngr.transLock_; }
    // The latched voltage level flag of the overload monitor.
    static bool isVoltageLevel(const ADCStatus& adc) { return adc.vLevel_; }
};
