/*
 * Moves bytes over a non-blocking descriptor while staying responsive to the host's stop and the
 * link's drop. Reads wait first and then read; writes try first and wait only when the descriptor
 * takes no more. The stop and drop events are polled but never read here, so they stay signalled
 * for later calls.
 */
#include "qtx2host/lib/HostLinkIo.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

int HostLinkIo::waitFor(short events, int timeoutMs)
{
    for (;;) {
        pollfd fds[3] = {{stopFd_, POLLIN, 0}, {dropFd_, POLLIN, 0}, {fd_, events, 0}};
        const int rc = ::poll(fds, 3, timeoutMs < 0 ? -1 : timeoutMs);
        if (rc == 0) {
            return e_ioTimeout;
        }
        if (rc < 0) {
            if (errno == EINTR) {
                continue;
            }
            return e_ioClosed;
        }
        // Stop is tested before drop, and both before the link, so pending input cannot delay
        // either.
        if (fds[0].revents != 0) {
            return e_ioStopped;
        }
        if (fds[1].revents != 0) {
            return e_ioDropped;
        }
        if (fds[2].revents & POLLNVAL) {
            return e_ioClosed;
        }
        // An error or hang-up also counts as ready; the read or write that follows then finds out
        // what happened.
        if (fds[2].revents != 0) {
            return 1;
        }
    }
}

int HostLinkIo::readSome(uint8_t* buf, int n)
{
    return readSome(buf, n, -1);
}

int HostLinkIo::readSome(uint8_t* buf, int n, int timeoutMs)
{
    for (;;) {
        const int ready = waitFor(POLLIN, timeoutMs);
        if (ready != 1) {
            return ready;
        }
        const ssize_t got = ::read(fd_, buf, static_cast<size_t>(n));
        if (got > 0) {
            return static_cast<int>(got);
        }
        // Readiness is only a hint, so a read that finds nothing waits again. A count of 0 is the
        // end of the stream.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        }
        return e_ioClosed;
    }
}

int HostLinkIo::writeAll(const uint8_t* data, int n)
{
    int done = 0;
    while (done < n) {
        const size_t left = static_cast<size_t>(n - done);
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE; send works on
        // sockets only, hence write for the pseudo-terminal.
        const ssize_t put =
            socket_ ? ::send(fd_, data + done, left, MSG_NOSIGNAL) : ::write(fd_, data + done, left);
        if (put > 0) {
            done += static_cast<int>(put);
            continue;
        }
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            const int ready = waitFor(POLLOUT);
            if (ready != 1) {
                return ready;
            }
            continue;
        }
        return e_ioClosed;
    }
    return n;
}

int HostLinkIo::pause(int ms)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Recomputed from the fixed end, so interruptions by signals do not lengthen the pause.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            return 1;
        }
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {dropFd_, POLLIN, 0}};
        const int rc = ::poll(fds, 2, static_cast<int>(left));
        if (rc < 0 && errno != EINTR) {
            return e_ioClosed;
        }
        if (rc > 0) {
            return fds[0].revents != 0 ? e_ioStopped : e_ioDropped;
        }
    }
}
