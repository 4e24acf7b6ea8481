// The push-mode scanner against the host's push mode: the datasets arrive unasked, each is
// acknowledged, the replies of the transactions reach the asynchronous client through the scanner's
// receive loop, and heartbeats are answered after a log-in that asked for a period.

#include "acq/AcqFixture.h"

#include <atomic>
#include <thread>

#include "common/io/IOExc.h"
#include "common/net/InetAddress.h"
#include "common/net/Socket.h"
#include "qtx/client/QTXAsyncClient.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx2gui/qtxcomm/AsyncScanner.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "tools/qtx2host/GuiIdentity.h"

namespace acqtest {
namespace {

struct Link {
    static void noCallback() {}
    explicit Link(int port)
        : socket(InetAddress::getByName("127.0.0.1"), port),
          rsc(&socket, QTXMngr::FIFO_SIZE, "ClientSock", &Link::noCallback),
          link(&rsc)
    {
        link.open();
    }
    ~Link() { link.close(); }
    Socket socket;
    SocketCommRsc rsc;
    QTXCInt link;
};

// Closes the link and ends the scanner's receive loop when a test leaves early, before the scanner and the
// link go: the loop blocks on the link's reads until the link closes.
struct LoopEnd {
    Link& link;
    AsyncScanner& scanner;
    ~LoopEnd()
    {
        link.link.close();
        scanner.Thread::stop();
    }
};

class PushScan : public AcqTest {
protected:
    // The acknowledgements of pushed datasets the host received.
    uint64_t pushAcks() const
    {
        uint64_t acks = 0;
        for (const HostPacketRecord& r : host_->received()) {
            acks += r.bytes.size() >= 8 && r.bytes[2] == e_mcpktACK && r.bytes[5] == 54 ? 1 : 0;
        }
        return acks;
    }

    // The scanner's receive loop started, logged in, and a free run of 10 records started in push mode.
    void startPushRun(QTXAsyncClient& client, AsyncScanner& scanner)
    {
        scanner.start();
        MCT_Connection params{};
        scanner.getConnParams(params);
        ASSERT_EQ(e_mcerrSuccess, client.connect(params));
        ASSERT_TRUE(scanner.init());
        FreeRunOpts opts;
        opts.setContinuousScan(true);
        scanner.configStdTracking(opts, freeRunConfig(10), &doc_);
        ASSERT_TRUE(scanner.startScan(e_smodeFree));
    }
};

TEST_F(PushScan, DatasetsArriveUnaskedInOrderAndEachIsAcknowledged)
{
    Link link(host_->port());
    QTXAsyncClient client(&link.link, guiIdentity());
    CriticalSection lock;
    AsyncScanner scanner(&client, &lock);
    LoopEnd loopEnd{link, scanner};
    scanner.start();  // the link's only reader, from the log-in on
    MCT_Connection params{};
    scanner.getConnParams(params);
    EXPECT_EQ(10000, params.attr7);
    ASSERT_EQ(e_mcerrSuccess, client.connect(params));
    ASSERT_TRUE(scanner.init());

    FreeRunOpts opts;
    opts.setContinuousScan(true);
    scanner.configStdTracking(opts, freeRunConfig(10), &doc_);
    host_->clearReceived();
    ASSERT_TRUE(scanner.startScan(e_smodeFree));
    EXPECT_EQ(AsyncScanner::PUSH_METHOD, scanner.getDAQ()->getMethod());
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() >= 100; }, 10));
    ASSERT_TRUE(scanner.stopScan(0));
    const uint64_t pushed = host_->pushedCount();
    // Every pushed dataset is acknowledged once, and reaches the document in order.
    ASSERT_TRUE(waitFor([&] { return pushAcks() == pushed; })) << pushAcks() << " acknowledged of " << pushed;
    ASSERT_TRUE(waitFor([&] { return doc_.rowCount() == pushed; }));
    const std::vector<TrkRow> rows = doc_.rows();
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i - 1].seq + 1, rows[i].seq) << i;
    }
    // Stopped: nothing more is pushed.
    host_->advanceClock(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pushed, host_->pushedCount());

    scanner.shutdown();
    link.link.close();
    scanner.Thread::stop();
}

TEST_F(PushScan, TheHostPushesAtThePeriodItIsGiven)
{
    host_->setPushPeriodUs(100);  // ten datasets a millisecond, whatever the configured rate
    Link link(host_->port());
    QTXAsyncClient client(&link.link, guiIdentity());
    CriticalSection lock;
    AsyncScanner scanner(&client, &lock);
    LoopEnd loopEnd{link, scanner};
    ASSERT_NO_FATAL_FAILURE(startPushRun(client, scanner));
    host_->advanceClock(20);
    EXPECT_TRUE(waitFor([&] { return doc_.rowCount() >= 200; }));
    EXPECT_EQ(200u, host_->pushedCount());
    ASSERT_TRUE(scanner.stopScan(0));
    scanner.shutdown();
    link.link.close();
    scanner.Thread::stop();
}

TEST_F(PushScan, AShutdownWhileDatasetsAreStillArrivingIsAnsweredWithoutATimeOut)
{
    host_->setPushPeriodUs(100);
    Link link(host_->port());
    QTXAsyncClient client(&link.link, guiIdentity());
    CriticalSection lock;
    AsyncScanner scanner(&client, &lock);
    LoopEnd loopEnd{link, scanner};
    ASSERT_NO_FATAL_FAILURE(startPushRun(client, scanner));
    host_->advanceClock(300);  // three thousand datasets on their way
    ASSERT_TRUE(waitFor([&] { return doc_.rowCount() > 0; }));
    // The stop request's reply comes behind the datasets still on the link, and the receive loop is the
    // only reader: it is still reading when the reply comes, so the shutdown ends without waiting for the
    // request's time-out (100 s).
    std::atomic<bool> shutDown{false};
    std::thread closer([&] {
        scanner.shutdown();
        shutDown = true;
    });
    EXPECT_TRUE(waitFor([&] { return shutDown.load(); }));
    closer.join();
    EXPECT_EQ(0, scanner.getDAQ()->getMethod());
    link.link.close();
    scanner.Thread::stop();
}

TEST_F(PushScan, HeartbeatsAreAnsweredOnlyAfterALogInWithAPeriod)
{
    for (const uint16_t period : {uint16_t(0), uint16_t(10000)}) {
        Link link(host_->port());
        QTXClient client(&link.link, guiIdentity());
        ASSERT_EQ(e_mcerrSuccess, client.connect(MCT_Connection{26000, 1000, 0, 0, 0, 0, period, 3}));
        ASSERT_GT(link.link.sendHeartbeat(client.getConnInstance(), 2000), 0);
        uint8_t buf[64];
        MCPacket reply(buf, sizeof(buf));
        bool answered = false;
        try {
            answered = link.link.receivePacket(reply, 300) > 0 && buf[2] == e_mcpktHeartbeat;
        } catch (const TimeoutIOExc&) {
            answered = false;
        }
        EXPECT_EQ(period != 0, answered) << period;
    }
}

}  // namespace
}  // namespace acqtest
