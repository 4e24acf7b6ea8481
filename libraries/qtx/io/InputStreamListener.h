// The reader thread of a comm resource: copies every byte that arrives on the stream into the
// resource's input FIFO, and tells the resource's owner (through the disconnect callback) when the
// connection dies by itself.
#pragma once

#include <atomic>

#include "common/sys/Thread.h"
#include "qtx/io/CommRsc.h"

class ByteFIFO;
class InputStream;
class Waitable;

class InputStreamListener : public Thread {
public:
    // Why the run loop ended.
    enum StopReason : int {
        e_lstRunning = 0,  // not ended yet (or never started)
        e_lstRequested = 1,  // the owner stopped it (close): no callback
        e_lstPeerClosed = 2,  // end of stream, or the stream was closed under us
        e_lstFIFOOverflow = 3,  // the FIFO stayed full and more bytes arrived
        e_lstIOErrors = 4,  // MAX_ERRORS failed turns in a row
        e_lstFailure = 5  // anything else thrown by the stream
    };

    static constexpr int MAX_ERRORS = 3;
    static constexpr int MIN_RECV_BUF_SIZE = 128;
    // How long a full FIFO waits for its reader before arriving bytes count as an overflow.
    static constexpr int DEFAULT_FULL_FIFO_WAIT_MS = 2000;

    // ips and fifo are not owned. spaceEvent (not owned, may be null) is set by the reader each
    // time it takes bytes out of the FIFO; the listener waits on it while the FIFO is full.
    InputStreamListener(InputStream* ips, ByteFIFO* fifo, const char* name, CommRscCallback callback,
                        Waitable* spaceEvent = nullptr);
    ~InputStreamListener() override;

    void run() override;
    // Marks the listener as listening before the thread runs, so that a reader that comes at once
    // does not take the link for closed.
    void start() override;
    // Only clears the blocked mark.
    void onKilled() override;

    // Set by start; cleared when the run loop ends (by itself or on request).
    bool isListening() const { return listening_.load(); }
    StopReason getStopReason() const { return stopReason_.load(); }
    int getReceiveBufferSize() const { return recvBufSize_; }

private:
    // Waits while the FIFO is full; false when it stayed full for the whole grace time.
    bool waitForSpace();
    // The loop ends by itself and wakes the reader. What arrived whole before a peer's close or a read error
    // stays in the FIFO for the reader to take (the host's last reply is data like any other); after an
    // overflow the FIFO is emptied, its bytes no longer being the stream.
    void stopBySelf(StopReason reason);

    InputStream* p_ips_;
    ByteFIFO* p_inBuf_;
    unsigned char* p_recvBuf_;
    int recvBufSize_;
    std::atomic<bool> listening_{false};
    CommRscCallback callback_;
    Waitable* p_spaceEvent_;
    std::atomic<StopReason> stopReason_{e_lstRunning};
};
