#pragma once

#include <memory>

#include "common/io/DescriptorStreamSource.h"
#include "common/io/Stream.h"
#include "common/net/InetAddress.h"
#include "common/sys/CriticalSection.h"

// The open end of a TCP connection: one socket descriptor (none = closed) and the lock that
// guards its changes. Reads and writes run without the lock; they hold the descriptor through
// acquire() for the length of one call, so that close() from another thread is safe.
class SocketStreamSource : public DescriptorStreamSource {
public:
    SocketStreamSource() = default;
    explicit SocketStreamSource(int handle) : DescriptorStreamSource(handle) {}
    // Takes over other's socket; other is left without one.
    explicit SocketStreamSource(SocketStreamSource& other) : DescriptorStreamSource(other) {}

    // Stores the descriptor only when none is held.
    void setSocket(int handle) { store(handle); }
    // The descriptor, -1 when none is held.
    int getSocket() const { return descriptor(); }

protected:
    // Shuts the socket down in both directions, which releases a receive blocked in another
    // thread; the descriptor is closed once the last transfer lets go of it.
    void releaseDevice(int fd) override;
};

class SocketInputStream : public InputStream {
public:
    SocketInputStream() = default;
    explicit SocketInputStream(SocketStreamSource* src) : InputStream(src) {}
    ~SocketInputStream() override;

    bool isBlocking() const override { return true; }
    // The socket cannot tell: -1.
    int available() override { return -1; }
    // One receive of up to length bytes: the count received; -1 when the peer has closed the
    // connection (the next read asks the system again); 0 for a null buf or a length below 1.
    // Throws IOStreamClosedExc without a socket, when this side closed it (also while the read
    // was blocked) or when the peer reset the connection; SocketIOExc ("", errno) otherwise.
    int read(unsigned char* buf, int offset, int length) override;
};

class SocketOutputStream : public OutputStream {
public:
    SocketOutputStream() = default;
    explicit SocketOutputStream(SocketStreamSource* src) : OutputStream(src) {}
    ~SocketOutputStream() override;

    bool isBlocking() const override { return true; }
    void flush() override {}
    // Sends the whole block or throws: IOStreamClosedExc without a socket or once this side has
    // closed it, SocketIOExc ("", errno) on any other failure. Never raises SIGPIPE.
    void write(const unsigned char* buf, int offset, int length) override;
};

// A TCP client connection with its two streams. Built and connected in one step by the address
// constructors; close() may come from any thread and releases a read blocked in another.
class Socket : public IOStream {
public:
    // Client sockets that connect at once (throwing the exceptions of connect).
    Socket(const InetAddress& address, int port);
    explicit Socket(const SocketAddress& address);
    // A client socket that is not connected.
    Socket();
    // A server-side socket over an accepted connection; takes over source's descriptor.
    explicit Socket(SocketStreamSource& source);
    // Closes the socket (errors ignored).
    ~Socket() override;

    // close() (IOStream's) closes the source, then both streams; each step ignores errors.
    InputStream* getInputStream() override { return &in_; }
    OutputStream* getOutputStream() override { return &out_; }
    void bindStreams() override;

    // Client sockets only (asserted). Throws IOStreamAlreadyOpenExc when open;
    // SocketIOExc "TCP/IP Client" when no socket can be made, "TCP/IP Client not found" when the
    // reachability check fails (see Reachability.h), "TCP/IP Client connect" when the connection
    // is refused or fails. A failed connect leaves the socket closed.
    virtual void connect(const SocketAddress& address);

    // TCP_NODELAY; false without a socket or when refused.
    virtual bool setTcpNoDelay(bool on);
    // 1 or 0; -1 without a socket or on error.
    virtual int getTcpNoDelay();
    // Socket-level (SOL_SOCKET) options; false without a socket or on error.
    virtual bool setOption(int option, const void* value, int length);
    virtual bool getOption(int option, void* value, int* length);
    // Time-outs in milliseconds and buffer sizes in bytes; the getters answer 0 when the value
    // cannot be read.
    virtual void setSendTimeout(int ms);
    virtual int getSendTimeout();
    virtual void setReceiveTimeout(int ms);
    virtual int getReceiveTimeout();
    virtual void setSendBufferSize(int bytes);
    virtual int getSendBufferSize();
    virtual void setReceiveBufferSize(int bytes);
    virtual int getReceiveBufferSize();
    virtual bool isClosed() const;
    virtual bool isOpen() const;
    virtual bool isClient() const { return isClient_; }

    // The address last connected to.
    const SocketAddress& getRemoteAddress() const { return remote_; }

protected:
    StreamSource* getSource() override { return &source_; }

private:
    void setTimeout(int option, int ms);
    int getTimeout(int option);

    SocketStreamSource source_;
    SocketInputStream in_;
    SocketOutputStream out_;
    SocketAddress remote_;
    bool isClient_ = true;
};

// Start-up and clean-up of the socket layer, called by the application at start and exit. The
// system's sockets need neither; they exist so that callers keep one shape on every platform.
void winsockStartup();
void winsockCleanup();
