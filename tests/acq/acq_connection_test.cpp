// The connection manager's other roads: the serial line (a pseudo-terminal served by the host), the
// read-only acquisition mode, the host-level commands and the system page.

#include "acq/AcqFixture.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/comm/SerialLineSettings.h"
#include "common/comm/SerialPort.h"
#include "platform/registry/RegistryTestUtil.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "tools/qtx2host/AnotherClient.h"
#include "tools/qtx2host/RawLink.h"
#include "support/SerialPortMaker.h"

namespace acqtest {
namespace {

// The fixture runs a second host beside the one AcqTest provides. ptyHost_ serves a
// pseudo-terminal and a TCP port at once, so a test can put the program on the line with
// connectSerial() and let another client reach the same host over TCP.
class SerialConnection : public AcqTest {
protected:
    void SetUp() override
    {
        AcqTest::SetUp();
        // The line, and TCP for the other clients of a test.
        StandInHostOptions opts;
        // Port 0 lets the system pick a free port; a test that needs the number asks
        // ptyHost_->port().
        opts.port = 0;
        opts.servePty = true;
        ptyHost_ = std::make_unique<StandInHost>(opts);
        ptyHost_->start();
    }
    void TearDown() override
    {
        // The link is closed while its host still serves it, and the base class goes last because
        // mngr() comes from there.
        mngr()->disconnect();
        ptyHost_->stop();
        AcqTest::TearDown();
    }
    std::unique_ptr<StandInHost> ptyHost_;
};

TEST_F(SerialConnection, ConnectsOverTheLineWithItsMinimumDisplayRate)
{
    mngr()->connectSerial(ptyHost_->ptyPath().c_str());
    ASSERT_TRUE(mngr()->isConnected());
    EXPECT_TRUE(mngr()->isSerial());
    EXPECT_EQ(20, getReceiverLimits()->minDisplayDataRate);
    StdCfgObj cfg = freeRunConfig(10);
    // A configuration for 10 ms is below the line's 20 ms, so the check returns -1 and leaves one
    // message. The text is compared to the letter: a change of wording in the program has to be
    // made here too.
    EXPECT_EQ(-1, mngr()->checkDisplayDataRate(cfg));
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ("Display Data Rate (10 ms) is lower the the minimun display data rate(20 ms).\n",
              messages()[0]);
    // From the line to TCP: the serial pair goes with the tear-down.
    connect();
    EXPECT_TRUE(mngr()->isConnected());
    EXPECT_FALSE(mngr()->isSerial());
    // The limits follow the kind of link: 20 ms on the line becomes 2 ms over TCP on the same
    // manager.
    EXPECT_EQ(2, getReceiverLimits()->minDisplayDataRate);
}

// A second client, over TCP, sends a tracking configuration of its own and starts its own run while the
// program runs a free run on the line: the program's scanner is told, as it is over TCP, and stops with the
// reason.
TEST_F(SerialConnection, AnotherClientsChangeStopsTheFreeRunOnTheLine)
{
    mngr()->connectSerial(ptyHost_->ptyPath().c_str());
    ASSERT_TRUE(mngr()->isConnected());
    FreeRunOpts opts;
    // 20 ms is the lowest rate the line allows; the 10 ms used over TCP would fail
    // checkDisplayDataRate() here.
    opts.setDisplayDataRate(20);
    opts.setContinuousScan(true);
    ASSERT_TRUE(opts.save());
    StdCfgObj cfg = freeRunConfig(20);
    scanner()->configStdTracking(opts, cfg, &doc_);
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(waitFor([&] { return doc_.rowCount() > 5; }));

    RawLink other(RawLink::connectTcp(ptyHost_->port()));
    const uint8_t inst = other.logIn();
    ASSERT_NE(0, inst);
    // The window must differ from the running one or nothing would have changed: 3 becomes 2, and
    // whatever else it was becomes 3.
    cfg.setAvgWindow(cfg.getAvgWindow() == 3 ? 2 : 3);
    // A fatal failure inside the helper only returns from the helper; the macro makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(sendConfigAndStart(other, inst, cfg));

    EXPECT_TRUE(waitFor([&] { return !scanner()->isScanning(); })) << "the program's scan goes on";
    EXPECT_EQ(1, frame_.count(UWM_SHOW_STOPPED_MSG, PollScanner::IDS_CFG_CHANGED));
}

// A port that records the terminal settings it is asked for: a pseudo-terminal keeps no line
// discipline of stop bits or parity that a test could read back.
class RecordingSerialPort : public SerialPort {
public:
    // The port does not own p_asked: the termios belongs to the test and has to live until the
    // last open().
    RecordingSerialPort(const char* name, int rx, int tx, termios* p_asked)
        : SerialPort(name, rx, tx), p_asked_(p_asked)
    {}
    int open(int baud, int dataBits, int parity, int stopBits, int handshake) override
    {
        // The structure starts zeroed, so the flags found in it later were put there by
        // makeSerialLine() from the arguments of this call.
        termios t{};
        makeSerialLine(t, baud, dataBits, parity, stopBits, handshake);
        *p_asked_ = t;
        // The real open still runs with the same arguments, since the connection has to succeed
        // for the test to go on.
        return SerialPort::open(baud, dataBits, parity, stopBits, handshake);
    }

private:
    termios* p_asked_;
};

TEST_F(SerialConnection, OpensTheLineWithEightDataBitsOddParityAndOneStopBit)
{
    termios asked{};
    // The maker is a global hook and its lambda holds a reference to the local variable asked. It
    // is taken out right after connecting, ahead of the ASSERT, because a failed ASSERT returns at
    // once and would leave the hook pointing at a dead variable.
    serialportmaker::setMaker(
        [&](const char* name, int rx, int tx) { return new RecordingSerialPort(name, rx, tx, &asked); });
    mngr()->connectSerial(ptyHost_->ptyPath().c_str());
    serialportmaker::setMaker(nullptr);
    ASSERT_TRUE(mngr()->isConnected());
    EXPECT_EQ(0u, asked.c_cflag & CSTOPB);
    // CMSPAR is in the mask but not in the expected value: set together with PARENB and PARODD it
    // would mean mark parity instead of odd.
    EXPECT_EQ(static_cast<tcflag_t>(PARENB | PARODD), asked.c_cflag & (PARENB | PARODD | CMSPAR));
    // The data bits are a field of several bits, so the whole field under CSIZE is compared, not a
    // single flag.
    EXPECT_EQ(static_cast<tcflag_t>(CS8), asked.c_cflag & CSIZE);
    EXPECT_EQ(static_cast<tcflag_t>(0), asked.c_cflag & CRTSCTS);
    EXPECT_EQ(static_cast<speed_t>(B115200), cfgetospeed(&asked));
    EXPECT_EQ(static_cast<speed_t>(B115200), cfgetispeed(&asked));
}

TEST_F(SerialConnection, PortsThatCannotBeOpenedAreReportedAndLeaveNoLink)
{
    TempDir dir;
    // A regular file can be opened but is no terminal, which leads to the second message below.
    const std::string plainFile = dir.path() + "/not-a-port";
    ::close(::open(plainFile.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    // This port keeps the pseudo-terminal open during the loop, so the program's own attempt finds
    // it in use.
    SerialPort holder(ptyHost_->ptyPath().c_str(), 64, 64);
    ASSERT_EQ(SerialPort::OPEN_SUCCESS, holder.open(115200, 8, 1, 0, 0));
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {ptyHost_->ptyPath(), "Serial port " + ptyHost_->ptyPath() + " is already in use.\n"},
        {plainFile, "Serial port " + plainFile + " is not a valid RS232 port.\n"},
    };
    for (const Case& c : cases) {
        // Clearing first lets the comparison of the whole list prove that each attempt reports
        // exactly one message.
        messages_.clear();
        mngr()->connectSerial(c.name.c_str());
        EXPECT_FALSE(mngr()->isConnected());
        EXPECT_EQ(nullptr, mngr()->getClient());
        EXPECT_EQ(std::vector<std::string>{c.message}, messages());
    }
    holder.close();
}

TEST_F(AcqTest, ReadOnlyModeTakesTheReceiversConfigurationOver)
{
    connect();
    // A first scan leaves the configuration on the receiver.
    FreeRunOpts opts;
    opts.setDisplayDataRate(20);
    opts.setContinuousScan(true);
    ASSERT_TRUE(opts.save());
    // Kept until the end of the test, to be compared with what the read-only scan brings back.
    StdCfgObj receivers = freeRunConfig(10);
    scanner()->configStdTracking(opts, receivers, &doc_);
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > 3; }));
    ASSERT_TRUE(scanner()->stopScan(5000));

    TestDocument readOnly;
    // No configuration is passed here, unlike in configStdTracking(); the scanner has to get it
    // from the receiver. The separate document keeps the rows of the two scans apart.
    scanner()->configFreeRun(opts, &readOnly);
    EXPECT_TRUE(scanner()->isReadOnlyScan());
    // Cleared after the first scan has stopped, so that the first recorded command belongs to the
    // read-only scan.
    host_->clearReceived();
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(runUntil([&] { return readOnly.rowCount() > 3; }));
    ASSERT_TRUE(scanner()->stopScan(5000));
    EXPECT_EQ(1, readOnly.countLine("event 32809"));
    EXPECT_TRUE(scanner()->isStdCfgRefreshed());
    StdCfgObj taken;
    scanner()->copyStdTrkCfg(taken);
    EXPECT_TRUE(taken.equals(receivers));
    EXPECT_EQ(5u, readOnly.rows()[0].keys.size());
    // The receiver's configuration was read first.
    const std::vector<std::vector<int>> cmds = commands();
    ASSERT_FALSE(cmds.empty());
    // A command is recorded with service, class and instance in front: an object copy from class
    // 53, instance 1.
    EXPECT_EQ((std::vector<int>{e_mcsvcGetObjCopy, 53, 1, 0}), cmds[0]);
}

TEST_F(AcqTest, HostCommandsAndTheSystemPage)
{
    connect();
    EXPECT_EQ(1, mngr()->setFpgaMode(2));
    mngr()->disconnect();
    connect();
    // The limits show mode 2 after a new connection, so the setting outlasts the link it was made
    // on.
    EXPECT_EQ(2, getReceiverLimits()->fpgaMode);

    AttnCfgObj attn;
    attn.setAuto(0);
    attn.setVoltage(18);
    attn.setCurrent(6);
    mngr()->setAttnCfg(attn);
    // A fresh object, so the values checked below can only come from getAttnCfg().
    AttnCfgObj back;
    mngr()->getAttnCfg(back);
    EXPECT_EQ(18, back.getVoltage());
    EXPECT_EQ(6, back.getCurrent());
    EXPECT_FALSE(back.isAuto());

    int made = 0;
    int destroyed = 0;
    static int page = 7;
    // The factory makes a page for one index and returns null for others; the manager hands out
    // the very pointer it was given. The counters show one call to make it and one to destroy it.
    mngr()->setSysPageFactory({[&](int index) {
                                   ++made;
                                   return index == QTXMngr::e_syspageArcDetect ? &page : nullptr;
                               },
                               [&](int, void* p) { destroyed += p == &page ? 1 : 0; }});
    mngr()->createSysPropPages();
    EXPECT_EQ(&page, mngr()->getSysPropPage(0));
    EXPECT_EQ(nullptr, mngr()->getSysPropPage(1));
    mngr()->destroySysPropPages();
    EXPECT_EQ(nullptr, mngr()->getSysPropPage(0));
    EXPECT_EQ(1, made);
    EXPECT_EQ(1, destroyed);
    // The factory's lambdas refer to the test's local counters, so it is emptied before they go
    // out of scope.
    mngr()->setSysPageFactory({});
}

}  // namespace
}  // namespace acqtest
