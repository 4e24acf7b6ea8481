// The heartbeat thread: beats at the period of the connection parameters, closes the link after
// the allowed number of unanswered beats, and stays idle while disabled.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qtx/client/HeartbeatThread.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/io/link_test_support.h"

using linktest::eventually;

namespace {

const std::vector<uint8_t> kBeatOf5 = {0x00, 0x08, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

MCT_Connection beating(uint16_t periodMs, uint8_t allowed)
{
    MCT_Connection s{};
    s.attr3 = 1;
    s.attr6 = 1;
    s.attr7 = periodMs;
    s.attr8 = allowed;
    return s;
}

class HeartbeatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        linktest::g_disconnects = 0;
        rsc_ = std::make_unique<SocketCommRsc>(pair_.socket(), 256, "ClientSock", &linktest::countDisconnect);
        link_ = std::make_unique<QTXCInt>(rsc_.get());
        link_->open();
        beat_ = std::make_unique<HeartbeatThread>(link_.get());
    }
    void TearDown() override
    {
        beat_->shutdown();
        link_->close();
    }

    linktest::SocketPair pair_;
    std::unique_ptr<SocketCommRsc> rsc_;
    std::unique_ptr<QTXCInt> link_;
    std::unique_ptr<HeartbeatThread> beat_;
};

TEST_F(HeartbeatTest, UnansweredBeatsCloseTheLinkAfterTheAllowedCount)
{
    EXPECT_EQ(0, std::string(beat_->getName()).rfind("Heartbeat", 0));
    beat_->setConnInstance(5);
    beat_->setSettings(beating(20, 3));
    beat_->start();
    std::vector<uint8_t> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), kBeatOf5.begin(), kBeatOf5.end());
    EXPECT_EQ(expected, pair_.receive(30));
    ASSERT_TRUE(eventually([this] { return !link_->isOpen(); }));
    EXPECT_EQ(3, beat_->getUnanswered());
    // Nothing beyond the three beats, and a close of our own is no lost link.
    EXPECT_TRUE(pair_.receive(1, 100).empty());
    EXPECT_EQ(0, linktest::g_disconnects.load());
}

TEST_F(HeartbeatTest, AnsweredBeatsKeepTheLinkUp)
{
    beat_->setConnInstance(5);
    beat_->setSettings(beating(60, 3));
    beat_->start();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kBeatOf5, pair_.receive(10));
        beat_->resetUnanswered();
    }
    EXPECT_TRUE(link_->isOpen());
}

TEST_F(HeartbeatTest, DisabledThreadSendsNothingUntilEnabled)
{
    struct Case {
        const char* what;
        MCT_Connection settings;
        uint8_t connInst;
    };
    MCT_Connection noSixth = beating(10, 3);
    noSixth.attr6 = 0;
    const Case cases[] = {
        {"new connection object", MCConnectionObj().getAttr(), 5},
        {"sixth field 0", noSixth, 5},
        {"no connection instance", beating(10, 3), 0},
    };
    beat_->start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(HeartbeatThread::isEnabled(c.settings, c.connInst));
        beat_->setConnInstance(c.connInst);
        beat_->setSettings(c.settings);
        beat_->wake();
        EXPECT_TRUE(pair_.receive(1, 100).empty());
        EXPECT_EQ(0, beat_->getUnanswered());
    }
    beat_->setConnInstance(5);
    // Enough unanswered beats allowed that a loaded machine's delay before the check below never lets the
    // thread give the link up first.
    beat_->setSettings(beating(10, 200));
    EXPECT_EQ(kBeatOf5, pair_.receive(10));
    EXPECT_TRUE(beat_->isRunning());
    beat_->shutdown();
    EXPECT_FALSE(beat_->isAlive());
}

}  // namespace
