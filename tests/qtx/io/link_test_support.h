// Shared pieces of the link tests: a connected socket pair whose one end is a client Socket and
// whose other end the test drives by hand, a disconnect-callback counter, and byte helpers.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "common/net/Socket.h"

namespace linktest {

// Disconnect callbacks seen since the last reset (the callback is a plain function).
inline std::atomic<int> g_disconnects{0};
inline void countDisconnect()
{
    ++g_disconnects;
}

// One end as the program's Socket, the other a raw descriptor the test writes and reads.
class SocketPair {
public:
    SocketPair()
    {
        int fds[2] = {-1, -1};
        EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
        SocketStreamSource source(fds[0]);
        socket_ = std::make_unique<Socket>(source);
        peer_ = fds[1];
    }
    ~SocketPair() { closePeer(); }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    Socket* socket() { return socket_.get(); }
    int peer() const { return peer_; }

    void send(const std::vector<uint8_t>& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(peer_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
        }
    }

    // Reads exactly n bytes from the peer end, waiting at most timeoutMs in all.
    std::vector<uint8_t> receive(size_t n, int timeoutMs = 5000)
    {
        std::vector<uint8_t> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{peer_, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            uint8_t buf[4096];
            const ssize_t got = ::recv(peer_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0)
                break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }

    void closePeer()
    {
        if (peer_ >= 0) {
            ::close(peer_);
            peer_ = -1;
        }
    }

private:
    std::unique_ptr<Socket> socket_;
    int peer_ = -1;
};

inline std::vector<uint8_t> pattern(size_t n, unsigned seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 131 + seed + i / 253) & 0xFF);
    return v;
}

// A packet on the wire: length 8 + payload, header, payload, check word 0.
inline std::vector<uint8_t> wirePacket(const std::vector<uint8_t>& header,
                                       const std::vector<uint8_t>& payload = {})
{
    const size_t length = 8 + payload.size();
    // Sized once and filled in place: the packet is built in one allocation.
    std::vector<uint8_t> v(2 + header.size() + payload.size() + 2, 0);
    v[0] = static_cast<uint8_t>(length >> 8);
    v[1] = static_cast<uint8_t>(length & 0xFF);
    std::copy(header.begin(), header.end(), v.begin() + 2);
    std::copy(payload.begin(), payload.end(), v.begin() + 2 + static_cast<std::ptrdiff_t>(header.size()));
    return v;
}

// Polls cond every millisecond for at most timeoutMs.
template <typename Cond>
bool eventually(Cond cond, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace linktest
