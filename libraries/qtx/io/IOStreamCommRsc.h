// A comm resource over any IOStream: the input FIFO, its listener thread, the data-available event
// that a timed read waits on, and the check-word strategy of the link.
#pragma once

#include <atomic>

#include "common/io/ByteFIFO.h"
#include "common/sys/Event.h"
#include "qtx/io/CommRsc.h"

class IOStream;

class IOStreamCommRsc : public CommRsc {
public:
    static constexpr int LISTENER_NAME_SIZE = 101;
    static constexpr int TIMEOUT_TEXT_SIZE = 128;

    // Builds the FIFO of fifoSize bytes with the data-available event attached, takes the global
    // NullDataIntegrity for a null integrity, and names the listener "<name>Th<n>" with the
    // process-wide count of comm resources. The listener is not created here.
    IOStreamCommRsc(IOStream* stream, int fifoSize, const char* name, MCDataIntegrity* integrity,
                    CommRscCallback callback);
    // Stops a listener that still runs (without callback) and deletes it; the stream is not owned.
    ~IOStreamCommRsc() override;

    void open() override;
    void close() override;
    void clearInput() override;
    int write(const unsigned char* buf, int count, int timeoutMs) override;
    int writeNoThrow(const unsigned char* buf, int count, int timeoutMs) override;
    // Returns count once count bytes were taken out of the FIFO, taking them as they arrive, so
    // that a block larger than the FIFO passes through it. Bytes that arrived before the link ended
    // are still read. IOStreamClosedExc when closed with fewer bytes buffered than asked, or when
    // the link ends while waiting; TimeoutIOExc ("Time=%dms, numAvail=%d,bytesToRead=%d,
    // bytesRead=%d") after timeoutMs (negative: no limit), the bytes already taken being lost.
    int read(unsigned char* buf, int count, int timeoutMs) override;
    // The same read with codes: -1 closed, 0 for count < 1, -2 the link ended while waiting,
    // -4 the wait failed, -6 an exception while waiting; at the time-out the bytes taken so far.
    int readNoThrow(unsigned char* buf, int count, int timeoutMs) override;
    int readAvailable(unsigned char* buf, int count) override;
    int peek(unsigned char* buf, int count) override;
    int waitForInput(int count, int timeoutMs) override;
    int available() override;
    bool isOpen() override;
    bool isBusy() override { return busy_.load(); }
    bool setInputSize(int size) override;
    MCDataIntegrity* getDataIntegrity() override { return p_integrity_; }
    bool isListening() override;
    InputStreamListener* createListener() override;
    // From the listener's stop reason.
    std::string getCloseCause() override;

    InputStreamListener* getListener() { return p_listener_; }
    const char* getListenerName() const { return listenerName_; }
    IOStream* getIOStream() { return p_iostream_; }

private:
    enum class WaitEnd { Complete, TimedOut, Closed, WaitFailed };
    // Takes count bytes out of the FIFO into buf as they arrive, until the deadline. Sets *got to
    // the bytes taken. Busy is set while it waits and the threshold is back at 0 on every way out.
    WaitEnd takeArriving(unsigned char* buf, int count, int timeoutMs, int* got);
    // Takes up to count bytes and tells a listener waiting for room.
    int take(unsigned char* buf, int count);
    void stopListener();
    void throwIfClosed();

    ByteFIFO inBuf_;
    InputStreamListener* p_listener_ = nullptr;
    CommRscCallback callback_;
    IOStream* p_iostream_;
    ManualEvent dataAvailable_;
    // Set each time the reader takes bytes; a listener waits on it while the FIFO is full.
    StickyAutoEvent spaceFreed_;
    std::atomic<bool> busy_{false};
    MCDataIntegrity* p_integrity_;
    char listenerName_[LISTENER_NAME_SIZE] = {};
};
