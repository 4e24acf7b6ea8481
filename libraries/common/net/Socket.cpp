/*
 * Carries the bytes of a TCP connection, made here or accepted elsewhere, over one descriptor that
 * the socket and its two streams share through source_. Each transfer or option call first
 * acquires a handle from that source and holds it until it returns, so a close from another thread
 * cannot free the descriptor number in mid-call. Connecting stores a new descriptor, checks that
 * the host answers and only then tries TCP. Failures of connect, read and write leave as
 * exceptions; the option calls report them by return value or not at all.
 */
#include "common/net/Socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "common/io/IOExc.h"
#include "common/net/Reachability.h"
#include "common/net/SocketIOExc.h"

namespace {

// Null when src is another kind of source or holds no descriptor; read and write turn both into
// IOStreamClosedExc.
std::shared_ptr<SharedDescriptor> acquireSocketFrom(StreamSource* src)
{
    auto* socketSrc = dynamic_cast<SocketStreamSource*>(src);
    return socketSrc != nullptr ? socketSrc->acquire() : nullptr;
}

// Waits for a connect that a signal interrupted and answers its result (0 or an errno value).
int finishInterruptedConnect(int fd)
{
    // An interrupted connect carries on in the background and calling it again would fail with
    // EALREADY, so this waits for the socket to turn writable, which marks the end of the attempt.
    pollfd pfd{fd, POLLOUT, 0};
    while (::poll(&pfd, 1, -1) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    // Writable only means finished: SO_ERROR tells success (0) from a failure such as
    // ECONNREFUSED.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
        return errno;
    }
    return err;
}

}  // namespace

void SocketStreamSource::releaseDevice(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
}

SocketInputStream::~SocketInputStream() = default;

int SocketInputStream::read(unsigned char* buf, int offset, int length)
{
    if (buf == nullptr) {
        return 0;
    }
    const auto handle = acquireSocketFrom(p_src_);
    if (!handle) {
        throw IOStreamClosedExc();
    }
    assert(offset >= 0 && "offset >= 0");
    if (length < 1) {
        return 0;
    }
    for (;;) {
        const ssize_t n = ::recv(handle->get(), buf + offset, static_cast<size_t>(length), 0);
        if (n > 0) {
            return static_cast<int>(n);
        }
        // Our own close shuts the socket down, which ends a blocked receive with 0 bytes or an
        // error: that is the stream closed here, not the peer going away.
        if (handle->isClosed()) {
            throw IOStreamClosedExc();
        }
        // Lengths below 1 returned earlier, so 0 bytes here mean the peer's orderly end.
        if (n == 0) {
            return -1;
        }
        const int err = errno;
        if (err == EINTR) {
            continue;
        }
        if (err == ECONNRESET) {
            throw IOStreamClosedExc();
        }
        // With a receive time-out set, an expired wait ends here as EAGAIN.
        throw SocketIOExc("", err);
    }
}

SocketOutputStream::~SocketOutputStream() = default;

void SocketOutputStream::write(const unsigned char* buf, int offset, int length)
{
    if (buf == nullptr) {
        return;
    }
    const auto handle = acquireSocketFrom(p_src_);
    if (!handle) {
        throw IOStreamClosedExc();
    }
    assert(offset >= 0 && "offset >= 0");
    const unsigned char* p = buf + offset;
    size_t left = length > 0 ? static_cast<size_t>(length) : 0;
    // send may take only part of the block: if it takes 600 of 1000 bytes, p moves on by 600 and
    // the next round offers the other 400.
    while (left > 0) {
        const ssize_t n = ::send(handle->get(), p, left, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
            continue;
        }
        // A result of 0 sets no errno, so EIO stands in for it and the loop cannot spin.
        const int err = n < 0 ? errno : EIO;
        if (err == EINTR) {
            continue;
        }
        if (handle->isClosed()) {
            throw IOStreamClosedExc();
        }
        // Part of the block may already have been sent; the exception does not say how much.
        throw SocketIOExc("", err);
    }
}

// Once the delegated constructor has finished, the object counts as built, so the destructor still
// runs when connect throws.
Socket::Socket(const InetAddress& address, int port) : Socket()
{
    connect(SocketAddress(address, port));
}

Socket::Socket(const SocketAddress& address) : Socket()
{
    connect(address);
}

Socket::Socket()
{
    bindStreams();
}

Socket::Socket(SocketStreamSource& source) : source_(source), isClient_(false)
{
    bindStreams();
}

Socket::~Socket()
{
    close();
}

void Socket::bindStreams()
{
    in_.setSource(&source_);
    out_.setSource(&source_);
}

void Socket::connect(const SocketAddress& address)
{
    assert(isClient_ && "isClient_");
    if (isOpen()) {
        throw IOStreamAlreadyOpenExc();
    }
    // Assigned before the attempt, so it names the host last tried even when connecting fails.
    remote_.assign(address);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Saved at once, because the calls below may overwrite errno before it is reported.
    const int socketErr = errno;
    source_.setSocket(fd);
    const auto handle = source_.acquire();
    if (!handle) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw SocketIOExc("TCP/IP Client", socketErr);
    }

    const InetAddress host = remote_.getInetAddress();
    // IPv4 only: exactly 4 address bytes are copied into sin_addr below.
    if (host.getAddressLength() != 4) {
        close();
        throw SocketIOExc("TCP/IP Client connect", EAFNOSUPPORT);
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The cast keeps the low 16 bits, so 65616 would become port 80; htons then puts them in
    // network order.
    sa.sin_port = htons(static_cast<uint16_t>(remote_.getPort()));
    std::memcpy(&sa.sin_addr, host.getAddress(), 4);

    // Any non-zero result ends the attempt. With pingHost as the check that includes
    // PING_STILL_RUNNING after 200 ms, so a host that ignores pings is not connected to.
    if (checkReachable(host.getHostAddress()) != 0) {
        close();
        throw SocketIOExc("TCP/IP Client not found", EHOSTUNREACH);
    }

    int err = 0;
    if (::connect(handle->get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        err = errno == EINTR ? finishInterruptedConnect(handle->get()) : errno;
    }
    if (err != 0) {
        close();
        throw SocketIOExc("TCP/IP Client connect", err);
    }
}

bool Socket::setTcpNoDelay(bool on)
{
    const auto handle = source_.acquire();
    const int value = on ? 1 : 0;
    return handle && ::setsockopt(handle->get(), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0;
}

int Socket::getTcpNoDelay()
{
    const auto handle = source_.acquire();
    int value = 0;
    socklen_t len = sizeof value;
    if (!handle || ::getsockopt(handle->get(), IPPROTO_TCP, TCP_NODELAY, &value, &len) != 0) {
        return -1;
    }
    return value != 0 ? 1 : 0;
}

bool Socket::setOption(int option, const void* value, int length)
{
    const auto handle = source_.acquire();
    // A negative length must not reach the cast, which would turn it into a huge unsigned size.
    return handle && length >= 0 &&
           ::setsockopt(handle->get(), SOL_SOCKET, option, value, static_cast<socklen_t>(length)) == 0;
}

// On entry *length is the room in value, on success the number of bytes written there; a failure
// leaves it unchanged.
bool Socket::getOption(int option, void* value, int* length)
{
    const auto handle = source_.acquire();
    if (!handle || length == nullptr || *length < 0) {
        return false;
    }
    socklen_t len = static_cast<socklen_t>(*length);
    if (::getsockopt(handle->get(), SOL_SOCKET, option, value, &len) != 0) {
        return false;
    }
    *length = static_cast<int>(len);
    return true;
}

void Socket::setTimeout(int option, int ms)
{
    // 1500 ms becomes 1 s and 500000 µs. Zero or a negative ms leaves tv all zero, which the
    // system takes as no time-out.
    timeval tv{};
    if (ms > 0) {
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
    }
    setOption(option, &tv, sizeof tv);
}

int Socket::getTimeout(int option)
{
    timeval tv{};
    int len = sizeof tv;
    if (!getOption(option, &tv, &len)) {
        return 0;
    }
    // 2 s and 250000 µs give 2250. An answer of 0 can mean no time-out as well as a failed call.
    return static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

void Socket::setSendTimeout(int ms)
{
    setTimeout(SO_SNDTIMEO, ms);
}

int Socket::getSendTimeout()
{
    return getTimeout(SO_SNDTIMEO);
}

void Socket::setReceiveTimeout(int ms)
{
    setTimeout(SO_RCVTIMEO, ms);
}

int Socket::getReceiveTimeout()
{
    return getTimeout(SO_RCVTIMEO);
}

void Socket::setSendBufferSize(int bytes)
{
    setOption(SO_SNDBUF, &bytes, sizeof bytes);
}

// Linux doubles the size it is asked for, so this can differ from the value set.
int Socket::getSendBufferSize()
{
    int value = 0;
    int len = sizeof value;
    return getOption(SO_SNDBUF, &value, &len) ? value : 0;
}

void Socket::setReceiveBufferSize(int bytes)
{
    setOption(SO_RCVBUF, &bytes, sizeof bytes);
}

int Socket::getReceiveBufferSize()
{
    int value = 0;
    int len = sizeof value;
    return getOption(SO_RCVBUF, &value, &len) ? value : 0;
}

bool Socket::isClosed() const
{
    return !source_.isOpen();
}

bool Socket::isOpen() const
{
    return source_.isOpen();
}

void winsockStartup() {}

void winsockCleanup() {}
