#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/io/DescriptorStreamSource.h"
#include "common/io/Stream.h"
#include "common/sys/CriticalSection.h"
#include "common/sys/Event.h"

// Comm events that checkStatus turns into exceptions (the original driver's values).
constexpr int SERIAL_EV_BREAK = 0x0040;  // BreakSerialPortIOExc
constexpr int SERIAL_EV_ERR = 0x0080;  // SerialPortIOExc "Hardware comm error."

// The time a write may wait for the line before it fails with "Write timeout.".
constexpr int SERIAL_WRITE_TIMEOUT_MS = 6000;

// The open end of a serial port: one terminal descriptor (none = closed) and the lock that guards
// its changes. Transfers hold the descriptor through acquire() for the length of one call; the
// descriptor is closed when the source is closed and the last transfer has let go of it.
class SerialStreamSource : public DescriptorStreamSource {
public:
    SerialStreamSource() = default;
    // handle: a terminal descriptor in non-blocking mode (the streams wait with poll).
    explicit SerialStreamSource(int handle) : DescriptorStreamSource(handle) {}
    // Takes over other's descriptor; other is left without one.
    explicit SerialStreamSource(SerialStreamSource& other) : DescriptorStreamSource(other) {}

    // Stores the descriptor only when none is held.
    void setHandle(int handle) { store(handle); }
    // The descriptor, -1 when none is held.
    int getHandle() const { return descriptor(); }

protected:
    // Gives up exclusive use of the terminal; it is closed once the last transfer lets go of it.
    void releaseDevice(int fd) override;
};

// The receiving half of a serial port. One thread reads at a time (the link's listener); close,
// purge and the cancel event may come from others. The terminal runs with input marking on, so
// that breaks and characters received with a parity or framing error reach the reader in place
// (see SerialLineDecoder); driver overruns are read from the port's error counters where the
// driver keeps them.
class SerialPortInputStream : public InputStream {
public:
    SerialPortInputStream();
    // bufferSize: the bytes taken from the driver ahead of the reader (at least 16).
    SerialPortInputStream(SerialStreamSource* src, AutoEvent* cancel, int bufferSize = 4096);
    ~SerialPortInputStream() override;

    // Closes the source, then sets the cancel event (when attached) and wakes a waiting read,
    // which then throws IOStreamClosedExc.
    void close() override;
    bool isBlocking() const override { return true; }
    // checkStatus (0): the bytes that can be read without waiting.
    int available() override;
    // Waits until length bytes have been read and returns length; 0 for a null buf or a length
    // below 1. A break or line error met after some bytes ends the read early with those bytes;
    // the next read throws it. Throws IOStreamClosedExc once the port is closed (also while the
    // read waits); BreakSerialPortIOExc, SerialPortIOExc "Hardware comm error." for line events;
    // SerialPortIOExc "::GetOverlappedResult()" (ECANCELED) when a purge of the input or the
    // cancel event ends the read; SerialPortIOExc "::ReadFile()" when the device fails or hangs up.
    int read(unsigned char* buf, int offset, int length) override;
    // Takes what the driver holds; throws for the events in eventMask (SERIAL_EV_ERR before
    // SERIAL_EV_BREAK); returns the bytes that can be read without waiting.
    virtual int checkStatus(int eventMask);
    // Up to count bytes that can be had without waiting (in blocking mode after waiting at most
    // 20 ms for the first of them). Stops before a line event. Throws IOStreamClosedExc when closed.
    virtual int readChunk(unsigned char* buf, int count);

    // Attaches the port's cancel event; a second one is refused (asserted).
    void setCancelEvent(AutoEvent* cancel);
    // Ends a read under way (purge of the input) and discards what the stream holds.
    void abortTransfers();
    void setBlockingChunks(bool blocking) { blockingChunks_.store(blocking); }
    // Takes the driver's error counters as the new base (after open).
    void resetLineCounters();

private:
    // Reads what the driver holds into the buffer; the bytes read, 0 when none were there.
    int fill(const SharedDescriptor& handle);
    // Decodes buffered bytes into out; may leave a pending line event.
    int take(unsigned char* out, int count);
    int decodable() const;
    // Waits for input, close or cancellation; ms < 0 waits without limit.
    void waitReadable(const SharedDescriptor& handle, int ms);
    void throwIfAborted();
    void syncAbort();
    void discardInput();
    // The error flags gathered since the last call (SERIAL_ERR_ bits); updates the counters.
    int pollLineErrors(int fd);
    [[noreturn]] void throwEvent(int eventMask);
    std::shared_ptr<SharedDescriptor> openHandle() const;

    AutoEvent* p_evCancelIO_ = nullptr;  // not owned
    StickyAutoEvent wake_;  // close and purge wake the waiting read through it
    std::atomic<unsigned> abortSeq_{0};
    unsigned seenAbortSeq_ = 0;
    std::atomic<bool> blockingChunks_{false};
    std::vector<unsigned char> raw_;  // bytes from the driver, still marked
    int rawBegin_ = 0;
    int rawEnd_ = 0;
    int pendingEvent_ = 0;  // SERIAL_EV_ bits met in the input, not yet thrown
    int pendingErrors_ = 0;  // SERIAL_ERR_ bits of a pending SERIAL_EV_ERR
    bool countersAvailable_ = true;
    int lastCounters_[5] = {};  // frame, parity, overrun, buffer overrun, break
};

// The sending half of a serial port. One thread writes at a time (the link's writer).
class SerialPortOutputStream : public OutputStream {
public:
    SerialPortOutputStream();
    SerialPortOutputStream(SerialStreamSource* src, AutoEvent* cancel);
    ~SerialPortOutputStream() override;

    // Closes the source, then sets the cancel event (when attached) and wakes a waiting write.
    void close() override;
    bool isBlocking() const override { return true; }
    void flush() override {}
    // Writes the whole block or throws: IOStreamClosedExc when the port is closed (also while the
    // write waits); SerialPortIOExc "::WriteFile()" (ECANCELED) when a purge of the output or the
    // cancel event ends it, or with errno when the device fails; "Write timeout." when the line
    // takes no more within SERIAL_WRITE_TIMEOUT_MS (what the driver holds of the block is dropped).
    void write(const unsigned char* buf, int offset, int length) override;

    // Attaches the port's cancel event; a second one is refused (asserted).
    void setCancelEvent(AutoEvent* cancel);
    // Ends a write under way (purge of the output).
    void abortTransfers();

private:
    AutoEvent* p_evCancelIO_ = nullptr;  // not owned
    StickyAutoEvent wake_;
    std::atomic<unsigned> abortSeq_{0};
    unsigned seenAbortSeq_ = 0;
};

// An RS-232 line as a pair of streams. Any terminal device counts as a port, pseudo-terminals
// included. Port names: "COMn" (any case, n from 1) is the symbolic link of that name (any case)
// in userConfigFolder()/ports/ (UserFolders.h) when there is one, else /dev/ttyS(n-1); a
// name starting with "/" is a path; any other name is no port.
class SerialPort : public IOStream {
public:
    static constexpr int OPEN_SUCCESS = 1;
    static constexpr int OPEN_ALREADY_OPEN = 27;  // this port, or the device in use elsewhere
    static constexpr int OPEN_FAILED = 28;  // no such device, or not a terminal

    // Queue sizes below 16 are raised to 16; the receive size bounds what the input stream takes
    // from the driver ahead of the reader. The port stays closed.
    SerialPort(const char* portName, int receiveQueueSize, int transmitQueueSize);
    // Closes the port (errors ignored).
    ~SerialPort() override;

    // close() (IOStream's) closes the source, then the input and the output stream; each step
    // ignores errors. A read or write waiting in another thread ends with IOStreamClosedExc.
    InputStream* getInputStream() override { return &in_; }
    OutputStream* getOutputStream() override { return &out_; }
    // Binds both streams to the source and hands both the cancel event.
    void bindStreams() override;

    // Opens the device for exclusive use and sets the line: baud (110, 300, 600, 1200, 2400, 4800,
    // 9600, 19200, 38400, 57600, 115200), data bits 5-8, parity 0 none / 1 odd / 2 even / 3 mark /
    // 4 space, stop bits 1 (one and a half, given as two) or 2 for two and any other for one,
    // handshake 0 none (DTR and RTS on) / 1 RTS/CTS / 2 XON/XOFF (DTR and RTS off). Never throws:
    // OPEN_SUCCESS; OPEN_ALREADY_OPEN when open (untouched) or the device is in use; OPEN_FAILED
    // when the device cannot be opened or is no terminal (the descriptor then stays open until
    // close); otherwise an errno value, the port closed again (EINVAL for a refused setting). A
    // failure number that would read as one of the three codes, or 0, is given as EIO.
    virtual int open(int baud, int dataBits, int parity, int stopBits, int handshake);
    // Discards the driver's pending input and/or output and ends a transfer of a purged
    // direction that is under way. False with neither flag; IOStreamClosedExc when closed;
    // SerialPortIOExc "::PurgeComm()" when the driver refuses.
    virtual bool purge(bool input, bool output);
    virtual bool isOpen() const;
    // Blocking: readChunk waits up to 20 ms for its bytes; not blocking (what open leaves): it
    // takes what is there. IOStreamClosedExc when closed; SerialPortIOExc "::GetCommTimeouts()" /
    // "::SetCommTimeouts()" when the terminal settings cannot be read or written.
    virtual void setBlocking(bool blocking);

    // Whether the port opens with 115200 baud, 8 data bits, no parity, one stop bit, no handshake.
    static bool isValidPort(const char* portName);
    // The result of open for a failure with this errno value: the value itself, or EIO where it
    // would read as success, as one of the two other codes, or as no error at all (0).
    static int openFailureCode(int errorNumber);
    // The device path for a port name (see the class comment); empty when there is none.
    static std::string resolveDeviceName(const char* portName);

    const char* getDeviceName() const { return deviceName_.c_str(); }
    int getReceiveQueueSize() const { return receiveQueueSize_; }
    int getTransmitQueueSize() const { return transmitQueueSize_; }

protected:
    StreamSource* getSource() override { return &source_; }

private:
    SerialStreamSource source_;
    SerialPortInputStream in_;
    SerialPortOutputStream out_;
    AutoEvent cancelEvent_;  // shared by both streams; a set releases a waiting transfer
    std::string deviceName_;
    int receiveQueueSize_;
    int transmitQueueSize_;
};
