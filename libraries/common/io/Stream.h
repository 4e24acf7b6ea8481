#pragma once

// The byte and line stream model. A StreamSource is the open end of a device (a FILE, a socket, a
// serial port, an archive); streams read or write through a source they do not own. Whoever builds
// the source keeps it alive longer than the streams over it. Closing a stream closes its source;
// destroying a stream or a source closes nothing.

class StreamSource {
public:
    StreamSource() = default;
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;
    virtual ~StreamSource();

    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

class Stream {
public:
    Stream() = default;
    explicit Stream(StreamSource* src) : p_src_(src) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream();

    virtual void close() = 0;
    // True when a read waits for data to arrive (sockets, serial ports); closing the stream then
    // releases a read blocked in it. False for files and archives.
    virtual bool isBlocking() const = 0;

    // Null while the stream is detached.
    StreamSource* getSource() const { return p_src_; }
    // Binds a detached stream; binding one that has a source is a programming error (asserted).
    void setSource(StreamSource* src);

protected:
    StreamSource* p_src_ = nullptr;
};

class InputStream : public Stream {
public:
    using Stream::Stream;
    ~InputStream() override;

    // Closes the source when one is bound.
    void close() override;
    // Bytes that can be read without waiting; -1 when the stream cannot tell.
    virtual int available() = 0;
    // Reads up to length bytes into buf + offset; returns the count read. A file stream returns 0
    // at its end, a socket stream -1 once the peer has closed; 0 for a null buf.
    virtual int read(unsigned char* buf, int offset, int length) = 0;
};

class OutputStream : public Stream {
public:
    using Stream::Stream;
    ~OutputStream() override;

    // Closes the source when one is bound.
    void close() override;
    // Pushes buffered output to the device; no-op where nothing is buffered.
    virtual void flush() = 0;
    // Writes length bytes from buf + offset; nothing for a null buf.
    virtual void write(const unsigned char* buf, int offset, int length) = 0;
};

class ASCIIInputStream : public InputStream {
public:
    using InputStream::InputStream;
    ~ASCIIInputStream() override;

    // Reads one line into buf, which holds length + 1 characters, without its line end ("\n" or
    // "\r\n"). Returns buf, or null at the end of the input (an empty line gives an empty text).
    virtual char* readLine(char* buf, int length) = 0;
};

class ASCIIOutputStream : public OutputStream {
public:
    using OutputStream::OutputStream;
    ~ASCIIOutputStream() override;

    // Writes text and a line end; true when the line was written.
    virtual bool writeLine(const char* text) = 0;
};

// A pair of streams over one bidirectional device (socket, serial port). The device owns both
// streams and their source.
class IOStream {
public:
    IOStream() = default;
    IOStream(const IOStream&) = delete;
    IOStream& operator=(const IOStream&) = delete;
    virtual ~IOStream();

    // Closes the source, then the input and the output stream; each step ignores errors, so that
    // the rest still closes. A transfer waiting in another thread ends with IOStreamClosedExc.
    virtual void close();
    virtual InputStream* getInputStream() = 0;
    virtual OutputStream* getOutputStream() = 0;
    // Binds both streams to the device's source (Stream::setSource).
    virtual void bindStreams() = 0;

protected:
    // The source under both streams; null when the device has none of its own.
    virtual StreamSource* getSource() { return nullptr; }
};
