// Reading and writing one link's descriptor (a TCP socket or a pseudo-terminal master, both
// non-blocking) so that the host's stop and a dropped link release it at once: every wait polls
// the descriptor together with the host's stop event and the link's drop event.
#pragma once

#include <cstdint>

class HostLinkIo {
public:
    enum Result : int {
        e_ioClosed = 0,  // the peer closed, or the descriptor failed
        e_ioStopped = -1,  // the host stops
        e_ioDropped = -2,  // the link is to be dropped
        e_ioTimeout = -3  // nothing came within the time (readSome with a time-out)
    };

    HostLinkIo(int fd, bool socket, int stopFd, int dropFd)
        : fd_(fd), socket_(socket), stopFd_(stopFd), dropFd_(dropFd)
    {}

    // Waits for input and reads at most n bytes: the count (> 0), or a Result.
    int readSome(uint8_t* buf, int n);
    // The same, waiting at most timeoutMs (negative: without limit); e_ioTimeout when nothing came.
    int readSome(uint8_t* buf, int n, int timeoutMs);
    // Writes every byte: n, or a Result.
    int writeAll(const uint8_t* data, int n);
    // Waits ms milliseconds unless the host stops or the link is dropped first: 1, or a Result.
    int pause(int ms);

private:
    // Polls the descriptor for the events along with stop and drop: 1 ready, or a Result.
    int waitFor(short events, int timeoutMs = -1);

    int fd_;
    bool socket_;
    int stopFd_;
    int dropFd_;
};
