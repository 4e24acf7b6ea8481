// The class client of the receiver's debug channel: sets the receiver's debug level and fetches the
// debug text it has buffered. The debug-log thread builds one over its own connection and lock.
// Both commands are class-level (instance byte 0).
//
// How failures arrive: LocalNAKExc or NAKExc (MCClassClient), one per failed operation; the fetched
// text is then empty.
#pragma once

#include <cstdint>

#include "qtx/client/QTXCDebugClass.h"
#include "qtx2gui/qtxcomm/MCClassClient.h"

// Debug text as received, not terminated: it points into the client's response buffer and stays
// valid until the client's next operation.
struct DbgData {
    const char* p_data = nullptr;
    int32_t length = 0;
};

class CCDebug : public MCClassClient {
public:
    static constexpr int CMD_BUF_SIZE = 20;
    // Room for the most text asked for and the packet's frame.
    static constexpr int RESP_BUF_SIZE = 16512;
    static constexpr uint16_t MAX_TEXT = 16384;

    CCDebug(QTXClient* p_client, CriticalSection* p_lock);
    ~CCDebug() override;

    // Nothing to read.
    void refresh() override {}
    // Fetches at most MAX_TEXT bytes of debug text into data (length 0 when there is none, and
    // without a client). Failures raise LocalNAKExc or NAKExc; data is then empty.
    virtual void getData(DbgData& data);
    virtual void setLevel(uint8_t level);

private:
    QTXCDebugClass cls_;
};
