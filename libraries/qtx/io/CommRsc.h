// The receive and send side of one link to the host, as the packet link (QTXCInt) needs it: timed
// reads of an exact byte count out of an input FIFO that a listener thread fills, plain writes,
// and a notice when the connection dies by itself.
#pragma once

#include <string>

class InputStreamListener;
class MCDataIntegrity;

// Called on the listener thread when the listener stops without being asked (peer closed, FIFO
// overflow, repeated I/O errors); never for a close of our own. It must only post a message and
// return.
using CommRscCallback = void (*)();

class CommRsc {
public:
    CommRsc() = default;
    CommRsc(const CommRsc&) = delete;
    CommRsc& operator=(const CommRsc&) = delete;
    virtual ~CommRsc();

    // Starts the listener; IOStreamAlreadyOpenExc when open.
    virtual void open() = 0;
    // Stops the listener (no disconnect callback), closes the stream and wakes a waiting reader.
    virtual void close() = 0;
    // Discards every buffered input byte; IOStreamClosedExc when closed.
    virtual void clearInput() = 0;
    // Writes the whole block; returns count (0 for count < 1). IOStreamClosedExc when closed; the
    // stream's exception when the write fails. The time-out is not used.
    virtual int write(const unsigned char* buf, int count, int timeoutMs) = 0;
    // As write, with codes: -1 closed, -2 count < 1, -3 the stream failed.
    virtual int writeNoThrow(const unsigned char* buf, int count, int timeoutMs) = 0;
    // Timed read of count bytes (negative time-out: without limit); see IOStreamCommRsc.
    virtual int read(unsigned char* buf, int count, int timeoutMs) = 0;
    virtual int readNoThrow(unsigned char* buf, int count, int timeoutMs) = 0;
    // Takes what is buffered, at most count, without waiting.
    virtual int readAvailable(unsigned char* buf, int count) = 0;
    // Copies up to count buffered bytes without removing them.
    virtual int peek(unsigned char* buf, int count) = 0;
    // Waits until count bytes are buffered or the time-out passed; the bytes buffered.
    virtual int waitForInput(int count, int timeoutMs) = 0;
    virtual int available() = 0;
    virtual bool isOpen() = 0;
    // A read waits for data or a write runs.
    virtual bool isBusy() = 0;
    // Grows the FIFO to size bytes when it is smaller; the FIFO is emptied in every case.
    virtual bool setInputSize(int size) = 0;
    virtual MCDataIntegrity* getDataIntegrity() = 0;
    // Open and the listener has not stopped by itself.
    virtual bool isListening() = 0;
    virtual InputStreamListener* createListener() = 0;
    // Why reads find the resource closed, as a sentence: the host's close, an input overflow, read
    // errors, or a close of our own.
    virtual std::string getCloseCause() { return "The link is closed."; }
};
