// A document for the benchmarks of the acquisition road that drops everything it is told: a benchmark's
// document overrides only what it measures.
#pragma once

#include <cstdint>

#include "qtx2gui/source/ui/AcqDocument.h"

namespace benchhost {

class SilentDocument : public AcqDocument {
public:
    void addTrkDataset(unsigned, StdDataset&, int, int) override {}
    void setSweepProgress(int) override {}
    void setTdProgress(int) override {}
    void postSweepStarted() override {}
    void postTdStarted() override {}
    void storeSweep(QTXDataPool&) override {}
    void storeTd(QTXDataPool&) override {}
    void restartSweepTimer() override {}
    void restartTdTimer() override {}
    void TriggerBegin(const char*) override {}
    void TriggerEnd(bool) override {}
    void setTriggerText(const char*) override {}
    void postScanStopped() override {}
    void postTriggerInfo(unsigned) override {}
    void postEvent(uint16_t) override {}
    void postEventValue(uint16_t, int) override {}
};

}  // namespace benchhost
