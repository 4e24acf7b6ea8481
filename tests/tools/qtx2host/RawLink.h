// A bare client end for the host tests: bytes in, bytes out, over a TCP socket or a terminal
// descriptor, with the packets of the log-in built by the protocol classes. Reads wait at most
// a generous time so that a host that never answers fails the test instead of hanging it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "marncomm/client/MCCConnectionClass.h"
#include "marncomm/client/MCCIdentityClass.h"
#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCTypes.h"
#include "marncomm/source/MCWire.h"
#include "tools/qtx2host/GuiIdentity.h"

using Bytes = std::vector<uint8_t>;

inline Bytes wireOf(const MCPacket& pk)
{
    return Bytes(pk.getBuffer(), pk.getBuffer() + pk.getWireLength());
}

// A packet from its six header bytes and payload, check word 0.
inline Bytes makePacket(std::initializer_list<uint8_t> header, const Bytes& payload = {})
{
    Bytes out(2 + header.size() + payload.size() + 2, 0);
    putBE16(out.data(), static_cast<uint16_t>(2 + header.size() + payload.size()));
    std::copy(header.begin(), header.end(), out.begin() + 2);
    std::copy(payload.begin(), payload.end(), out.begin() + 2 + static_cast<long>(header.size()));
    return out;
}

class RawLink {
public:
    static constexpr int WAIT_MS = 10000;

    explicit RawLink(int fd, bool socket = true) : fd_(fd), socket_(socket) {}
    ~RawLink() { close(); }
    RawLink(const RawLink&) = delete;
    RawLink& operator=(const RawLink&) = delete;

    static int connectTcp(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    bool isOpen() const { return fd_ >= 0; }
    void close()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    void send(const Bytes& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = socket_ ? ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                                      : ::write(fd_, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0) << "write failed: " << std::strerror(errno);
            done += static_cast<size_t>(n);
        }
    }
    void send(const MCPacket& pk) { send(wireOf(pk)); }

    // Exactly n bytes; fewer when the peer closed first. Fails the test when nothing comes.
    Bytes read(size_t n)
    {
        Bytes out;
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            const int rc = ::poll(&p, 1, WAIT_MS);
            if (rc <= 0) {
                ADD_FAILURE() << "no data within " << WAIT_MS << " ms (" << out.size() << " of " << n
                              << " bytes)";
                return out;
            }
            uint8_t buf[4096];
            const size_t want = std::min(sizeof(buf), n - out.size());
            const ssize_t got = ::read(fd_, buf, want);
            if (got <= 0) {
                return out;  // end of stream (or a hang-up)
            }
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }

    // One packet by its length field.
    Bytes readPacket()
    {
        Bytes out = read(2);
        if (out.size() < 2) {
            return out;
        }
        const Bytes rest = read(getBE16(out.data()));
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }

    // True when the peer closed (or hung up) the link; fails the test when it stays silent.
    bool readsEnd()
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, WAIT_MS) <= 0) {
            ADD_FAILURE() << "the link stayed open";
            return false;
        }
        uint8_t b = 0;
        return ::read(fd_, &b, 1) <= 0;
    }

    Bytes transact(const Bytes& cmd)
    {
        send(cmd);
        return readPacket();
    }
    Bytes transact(const MCPacket& cmd) { return transact(wireOf(cmd)); }

    // Reads a reply into a packet for the protocol classes to decode.
    static void toPacket(const Bytes& wire, MCPacket& pk)
    {
        pk.clear();
        const size_t n = std::min(wire.size(), static_cast<size_t>(pk.getCapacity()));
        std::memcpy(pk.getBuffer(), wire.data(), n);
        ASSERT_GE(wire.size(), 10u);
        ASSERT_EQ(e_mcerrSuccess, pk.setLength(getBE16(wire.data())));
    }

    // The program's log-in: create instance, connection object, identity. Returns the connection
    // instance (0 on failure, with the test failed).
    uint8_t logIn(const MCT_Connection& params, const MCT_Identity& identity)
    {
        MCCConnectionClass conn;
        MCPacket cmd(110);
        MCPacket resp(110);
        conn.cmdCreateInst(cmd, 0, 0);
        toPacket(transact(cmd), resp);
        uint8_t inst = 0;
        EXPECT_EQ(e_mcerrSuccess, conn.respCreateInst(resp, &inst));
        if (inst == 0) {
            ADD_FAILURE() << "no connection instance";
            return 0;
        }
        conn.setInstID(inst);
        conn.setConnInst(inst);
        conn.getConnectionObj().setAttr(params);
        cmd.clear();
        EXPECT_EQ(e_mcerrSuccess, conn.cmdSetObjCopy(cmd));
        toPacket(transact(cmd), resp);
        EXPECT_EQ(e_mcerrSuccess, conn.respSetObjCopy(resp));

        MCCIdentityClass ident(2);
        ident.setConnInst(inst);
        ident.getIdentityObj().setAttr(identity);
        cmd.clear();
        EXPECT_EQ(e_mcerrSuccess, ident.cmdSetObjCopy(cmd));
        toPacket(transact(cmd), resp);
        EXPECT_EQ(e_mcerrSuccess, ident.respSetObjCopy(resp));
        return inst;
    }

    uint8_t logIn() { return logIn(MCT_Connection{26000, 1000, 0, 0, 0, 0, 0, 0}, guiIdentity()); }

    // The host's identity (identity instance 1), as the client reads it.
    MCT_Identity hostIdentity(uint8_t connInst)
    {
        MCCIdentityClass ident(1);
        ident.setConnInst(connInst);
        MCPacket cmd(20);
        MCPacket resp(110);
        EXPECT_EQ(e_mcerrSuccess, ident.cmdGetObjCopy(cmd));
        toPacket(transact(cmd), resp);
        EXPECT_EQ(e_mcerrSuccess, ident.respGetObjCopy(resp));
        return ident.getIdentityObj().getAttr();
    }

private:
    int fd_;
    bool socket_;
};
