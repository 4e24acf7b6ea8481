// Transactions per second between the client and the stand-in host over loopback TCP, beside a
// bare socket ping-pong of the same bytes in the same run. Two exchanges: a get-attribute (10-byte
// command, 14-byte reply) and a get-object-copy of a standard tracking configuration (10-byte
// command, 470-byte reply: the object's 460-byte packet form). Counters: link_tps, raw_tps and
// raw_over_link (how many bare ping-pongs take the time of one transaction).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/net/InetAddress.h"
#include "support/ReachabilityCheck.h"
#include "common/net/Socket.h"
#include "marncomm/client/MCCConfigClass.h"
#include "marncomm/client/MCCIdentityClass.h"
#include "marncomm/source/MCPacket.h"
#include "qtx/client/QTXClient.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2host/lib/HostCall.h"
#include "qtx2host/lib/HostClass.h"
#include "qtx2host/lib/StandInHost.h"

namespace {

using Clock = std::chrono::steady_clock;

// The host registers its handler under this class number and the client addresses its request to
// it, so both sides must use the same one.
constexpr uint8_t kStdCfgClass = 53;
constexpr int kStdCfgInst = 1;

// Answers 0 for every address without touching the network; LinkRig installs it before opening its
// socket.
int reachable(const char*)
{
    return 0;
}

// Serves get object copy of one standard tracking configuration.
class StdCfgHostClass : public HostClass {
public:
    StdCfgHostClass() : HostClass(kStdCfgClass) {}
    // The object is never changed after construction, so every reply carries the same contents.
    uint8_t getObjCopy(HostCall& call) override { return call.reply.putObject(obj_); }

private:
    StdCfgObj obj_;
};

// The host with the extra class, and one logged-in client over the program's own link.
struct LinkRig {
    // Port 0 lets the system pick a free port, so the bench can't collide with a running host. The
    // real number is read from host.port() after start.
    StandInHost host{[] {
        StandInHostOptions o;
        o.port = 0;
        return o;
    }()};
    // Each of these is built on a raw pointer to the one declared before it. Members are destroyed
    // in reverse order, so the client goes first and the socket last; keep this order when adding
    // a layer.
    std::unique_ptr<Socket> socket;
    std::unique_ptr<SocketCommRsc> rsc;
    std::unique_ptr<QTXCInt> link;
    std::unique_ptr<QTXClient> client;

    LinkRig()
    {
        setReachabilityCheck(&reachable);
        // The class is registered before the host starts, so it is in place before a client can
        // connect.
        host.classes().add(std::make_unique<StdCfgHostClass>());
        host.start();
        socket = std::make_unique<Socket>(InetAddress::getByName("127.0.0.1"), host.port());
        rsc = std::make_unique<SocketCommRsc>(socket.get(), 26124, "ClientSock", nullptr);
        link = std::make_unique<QTXCInt>(rsc.get());
        link->open();
        client = std::make_unique<QTXClient>(link.get());
        MCT_Identity id{};
        id.idWord1 = 1;
        id.idWord2 = 1;
        std::strcpy(id.name, "QTX2 GUI");
        id.idByte7 = 2;
        // The identity is set before connect, which performs the log-in; any result but 1 stops
        // the bench with an exception.
        client->setIdentity(id);
        MCT_Connection params{};
        params.attr1 = 26000;
        params.attr2 = 1000;
        if (client->connect(params) != 1)
            throw std::runtime_error("log-in failed");
    }
    ~LinkRig()
    {
        // The link is closed while the host is still running, and the members are destroyed only
        // after both calls.
        link->close();
        host.stop();
    }
};

// A loopback server that answers every request of reqSize bytes with respSize bytes.
class RawPingPong {
public:
    // The fill bytes 2 and 3 are arbitrary: neither side looks at the contents, only the sizes
    // matter.
    RawPingPong(int reqSize, int respSize)
        : req_(static_cast<size_t>(reqSize), 2), resp_(static_cast<size_t>(respSize), 3)
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(listener, 1);
        // The address was bound with port 0, so getsockname is needed to learn which port the
        // client must connect to.
        socklen_t len = sizeof sa;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
        // Connecting and accepting on one thread doesn't deadlock: the kernel completes the
        // handshake for a listening socket, and accept4 then picks up the waiting connection.
        client_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(client_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        server_ = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        // Without TCP_NODELAY on both ends, small messages could be held back to be merged, and
        // the baseline would measure that delay.
        const int on = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(server_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Started last, once both sockets and buffers are ready. The loop ends when readAll fails,
        // which is how the destructor stops it.
        thread_ = std::thread([this] {
            std::vector<uint8_t> in(req_.size());
            while (readAll(server_, in.data(), in.size()))
                ::send(server_, resp_.data(), resp_.size(), MSG_NOSIGNAL);
        });
    }
    // The shutdown makes the server's blocked recv return, so the join can finish. The descriptors
    // are closed only after that, when the thread no longer uses them.
    ~RawPingPong()
    {
        ::shutdown(client_, SHUT_RDWR);
        thread_.join();
        ::close(client_);
        ::close(server_);
    }
    void exchange()
    {
        ::send(client_, req_.data(), req_.size(), MSG_NOSIGNAL);
        std::vector<uint8_t> in(resp_.size());
        readAll(client_, in.data(), in.size());
    }

private:
    // TCP keeps no message boundaries, so a 470-byte reply may arrive as 300 and then 170 bytes;
    // the loop goes on until n bytes are in. A closed connection or an error gives false.
    static bool readAll(int fd, uint8_t* buf, size_t n)
    {
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::recv(fd, buf + got, n - got, 0);
            if (r <= 0)
                return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }

    std::vector<uint8_t> req_;
    std::vector<uint8_t> resp_;
    int client_ = -1;
    int server_ = -1;
    std::thread thread_;
};

// Times the transaction over the link first, then repeats the bare exchange as many times as the
// benchmark chose to iterate. The transaction must return 1 for success; any other result ends the
// run before the counters are set.
template <class Transaction>
void measure(benchmark::State& state, int replyBytes, Transaction transaction)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (transaction() != 1) {
            state.SkipWithError("transaction failed");
            return;
        }
    }
    const double linkS = std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t n = state.iterations();

    // The sockets and the server thread are set up before the raw clock starts, so only the
    // exchanges are timed.
    RawPingPong raw(10, replyBytes);
    const Clock::time_point rawStart = Clock::now();
    for (int64_t i = 0; i < n; ++i)
        raw.exchange();
    const double rawS = std::chrono::duration<double>(Clock::now() - rawStart).count();

    state.counters["link_tps"] = static_cast<double>(n) / linkS;
    state.counters["raw_tps"] = static_cast<double>(n) / rawS;
    // Both times are for n exchanges, so n cancels out: 2 s over the link against 0.5 s raw gives
    // 4.
    state.counters["raw_over_link"] = linkS / rawS;
    state.SetBytesProcessed(n * (10 + replyBytes));
}

void BM_GetAttribute(benchmark::State& state)
{
    // Building the rig includes the log-in, which is therefore over before measure starts its
    // clock.
    LinkRig rig;
    MCCIdentityClass identity(QTXClient::HOST_IDENTITY_INST);
    uint8_t cmdBuf[20] = {};
    uint8_t respBuf[20] = {};
    MCPacket cmd(cmdBuf, sizeof cmdBuf);
    MCPacket resp(respBuf, sizeof respBuf);
    uint32_t build = 0;
    // Building the command and decoding the reply are part of each timed transaction. A transport
    // result or nak other than 1 returns 0, which measure treats as a failure.
    measure(state, 14, [&] {
        identity.cmdGetAttrib(cmd, e_mcidentBuild, true);
        uint8_t nak = 0;
        const uint8_t result = rig.client->transact(cmd, resp, 5000, &nak);
        if (result != 1 || nak != 1)
            return 0;
        return static_cast<int>(identity.respGetAttrib(resp, e_mcidentBuild, &build, sizeof build));
    });
}
// Much of each exchange is spent waiting for another thread to answer, so wall time is used; this
// thread's CPU time would leave the waiting out.
BENCHMARK(BM_GetAttribute)->UseRealTime();

void BM_GetObjCopyStdCfg(benchmark::State& state)
{
    LinkRig rig;
    StdCfgObj obj;
    MCCConfigClass cls(kStdCfgClass, &obj, kStdCfgInst);
    uint8_t cmdBuf[20] = {};
    // The reply buffer holds the object's packet form plus 10 bytes around it, 460 + 10 = 470, the
    // same size the raw server is told to send.
    std::vector<uint8_t> respBuf(StdCfgObj::PACKET_SIZE + 10);
    MCPacket cmd(cmdBuf, sizeof cmdBuf);
    MCPacket resp(respBuf.data(), static_cast<int>(respBuf.size()));
    measure(state, StdCfgObj::PACKET_SIZE + 10, [&] {
        cls.cmdGetObjCopy(cmd);
        uint8_t nak = 0;
        const uint8_t result = rig.client->transact(cmd, resp, 5000, &nak);
        if (result != 1 || nak != 1)
            return 0;
        return static_cast<int>(cls.respGetObjCopy(resp));
    });
}
BENCHMARK(BM_GetObjCopyStdCfg)->UseRealTime();

}  // namespace
