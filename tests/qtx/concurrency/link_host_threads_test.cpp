// Several threads on one link to the stand-in host: transactions under a shared lock while the
// heartbeat thread writes between them, and a host that drops the link under them.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/net/InetAddress.h"
#include "support/ReachabilityCheck.h"
#include "common/net/Socket.h"
#include "common/sys/CriticalSection.h"
#include "marncomm/client/MCCIdentityClass.h"
#include "marncomm/source/MCPacket.h"
#include "qtx/client/HeartbeatThread.h"
#include "qtx/client/QTXClient.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/io/link_test_support.h"
#include "qtx2host/lib/StandInHost.h"

using linktest::eventually;
using linktest::g_disconnects;

namespace {

// Runs a client against a StandInHost on the loopback address and lets several threads send the
// same identity query through it. SetUp starts the host, stacks socket, comm resource, link and
// client on it, and connects. Each probe() holds transactionLock_ for one transaction, whereas the
// heartbeat thread writes to the link without that lock. The function here is installed as the
// reachability check while a test runs and returns 0 whatever it is asked.
int hostAnswers(const char*)
{
    return 0;
}

class LinkThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousCheck_ = setReachabilityCheck(&hostAnswers);
        g_disconnects = 0;
        StandInHostOptions options;
        // Port 0 leaves the choice of a free port to the system, so the host has to be started
        // before host_->port() can tell the socket where to connect.
        options.port = 0;
        host_ = std::make_unique<StandInHost>(options);
        host_->start();
        socket_ = std::make_unique<Socket>(InetAddress::getByName("127.0.0.1"), host_->port());
        rsc_ =
            std::make_unique<SocketCommRsc>(socket_.get(), 26124, "ClientSock", &linktest::countDisconnect);
        link_ = std::make_unique<QTXCInt>(rsc_.get());
        link_->open();
        client_ = std::make_unique<QTXClient>(link_.get());
        MCT_Identity id{};
        id.idWord1 = 1;
        id.idWord2 = 1;
        std::strcpy(id.name, "QTX2 GUI");
        id.idByte7 = 2;
        client_->setIdentity(id);
        MCT_Connection params{};
        ASSERT_EQ(1, client_->connect(params));
    }
    void TearDown() override
    {
        // The link is closed while everything beneath it still exists. The objects then go from
        // the top down, because each was built on a raw pointer to the next, and the host stops
        // after its client is gone.
        link_->close();
        client_.reset();
        link_.reset();
        rsc_.reset();
        socket_.reset();
        host_->stop();
        setReachabilityCheck(previousCheck_);
    }

    // One transaction under the shared lock, as a class client runs it.
    uint8_t probe(int timeoutMs, uint8_t* nakCode)
    {
        MCCIdentityClass host(QTXClient::HOST_IDENTITY_INST);
        uint8_t cmdBuf[20] = {};
        uint8_t respBuf[40] = {};
        MCPacket cmd(cmdBuf, sizeof cmdBuf);
        MCPacket resp(respBuf, sizeof respBuf);
        host.cmdGetAttrib(cmd, e_mcidentBuild, true);
        // The command and both buffers belong to the calling thread, so the lock is needed only
        // from here. It is held until the reply is in, which keeps one thread from reading
        // another's answer.
        CriticalSectionGuard guard(transactionLock_);
        return client_->transact(cmd, resp, timeoutMs, nakCode);
    }

    ReachabilityCheck previousCheck_ = nullptr;
    std::unique_ptr<StandInHost> host_;
    std::unique_ptr<Socket> socket_;
    std::unique_ptr<SocketCommRsc> rsc_;
    std::unique_ptr<QTXCInt> link_;
    std::unique_ptr<QTXClient> client_;
    CriticalSection transactionLock_;
};

// Heartbeats share the link lock with the commands, so none lands inside a command on the wire:
// the host reads every packet whole and answers every command.
TEST_F(LinkThreadsTest, HeartbeatsNeverInterleaveWithCommands)
{
    HeartbeatThread beat(link_.get());
    MCT_Connection settings{};
    settings.attr3 = 1;
    settings.attr6 = 1;
    settings.attr7 = 2;
    // attr7 is the beat period in milliseconds and attr8 the number of unanswered beats allowed.
    // At 2 ms, 255 beats give about half a second between resets before the thread would close the
    // link.
    settings.attr8 = 255;
    beat.setConnInstance(client_->getConnInstance());
    beat.setSettings(settings);
    beat.start();

    constexpr int kThreads = 3;
    constexpr int kEach = 60;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, &ok, &beat] {
            for (int i = 0; i < kEach; ++i) {
                uint8_t nakCode = 0;
                if (probe(5000, &nakCode) == 1 && nakCode == 1)
                    ++ok;
                beat.resetUnanswered();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    beat.shutdown();
    EXPECT_EQ(kThreads * kEach, ok.load());
    EXPECT_TRUE(link_->isOpen());
    EXPECT_EQ(0, g_disconnects.load());
}

TEST_F(LinkThreadsTest, DroppedLinkEndsEveryWaitingTransaction)
{
    host_->stallNext(1000);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([this, &failed] {
            // Starts at 9 so that a 0 afterwards shows that transact wrote it.
            uint8_t nakCode = 9;
            if (probe(60000, &nakCode) == 0 && nakCode == 0)
                ++failed;
        });
    }
    // The shared lock lets only one of the three transactions be reading at this point. The other
    // two get their turn on a link that is already gone, and they too must return 0.
    ASSERT_TRUE(eventually([this] { return rsc_->isBusy(); }));
    host_->dropNow();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(3, failed.load());
    // Three transactions fail, but the lost link is reported once.
    ASSERT_TRUE(eventually([] { return g_disconnects.load() == 1; }));
    host_->clearCues();
    EXPECT_FALSE(client_->isConnected());
}

}  // namespace
