// The datasets the receiver drops before the program reads them (its queue overflows while the program
// stalls): the main frame's status bar shows the count in a pane of its own while the capture runs, as it
// grows, and after the stop, whatever the message pane says then; the next capture starts from none.
#include "ShellFixture.h"
#include "support/TriggerPlans.h"

#include <QGuiApplication>
#include <QScreen>

#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "support/CommPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

class ReceiverDropsE2eTest : public ShellTest {
protected:
    // The program's link to the host.
    uint32_t programLink()
    {
        for (const HostSessionInfo& s : host_->sessions())
            if (s.connInst != 0 && !s.pty)
                return s.link;
        ADD_FAILURE() << "the program is not logged in";
        return 0;
    }
};

TEST_F(ReceiverDropsE2eTest, TheCountStaysInItsPaneWhileTheCaptureRunsAndAfterItsStop)
{
    FreeRunOpts free;
    free.load();
    free.setContinuousScan(true);
    ASSERT_TRUE(free.save());
    host_->useManualClock();
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    const int pane = frameStatusBar()->CommandToIndex(ID_INDICATOR_DROPPED);
    ASSERT_GT(pane, 0) << "no pane for the receiver's drops";

    command(ID_MODE_START);
    auto* p_scanner = dynamic_cast<PollScanner*>(QTXMngr::getInstance()->getScanner());
    ASSERT_NE(nullptr, p_scanner);
    // The receiver measures while the program polls, until the program has counted at least `least` drops; the
    // pane then shows the count.
    auto countedWhileMeasured = [&](uint64_t least) {
        return waitFor([&] {
            host_->advanceClock(static_cast<uint32_t>(free.getDisplayDataRate()));
            return CommPeer::droppedDatasets(*p_scanner) >= least &&
                   framePane(pane) == "DROPPED " + std::to_string(CommPeer::droppedDatasets(*p_scanner));
        });
    };
    // The program stalls for longer than the receiver's queue lasts: what the receiver drops meanwhile.
    auto stall = [&] {
        const uint64_t before = host_->production().droppedTracking;
        host_->advanceClock(250000);
        return host_->production().droppedTracking - before;
    };
    ASSERT_TRUE(waitFor([&] {
        host_->advanceClock(static_cast<uint32_t>(free.getDisplayDataRate()));
        return p_doc->getStdContents()->getNumSamples() >= 20;
    }));
    EXPECT_EQ("", framePane(pane));

    const uint64_t first = stall();
    ASSERT_GT(first, 0u);
    EXPECT_TRUE(countedWhileMeasured(first)) << framePane(pane);
    EXPECT_TRUE(p_doc->isScanning());
    const uint64_t shown = CommPeer::droppedDatasets(*p_scanner);
    const uint64_t second = stall();
    EXPECT_TRUE(countedWhileMeasured(shown + second)) << "the count does not grow: " << framePane(pane);
    const uint64_t total = CommPeer::droppedDatasets(*p_scanner);
    EXPECT_EQ(host_->droppedFor(programLink()), total) << "the host's count of the program's losses";

    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !QTXMngr::getInstance()->isScanning(); }));
    EXPECT_EQ("DROPPED " + std::to_string(total), framePane(pane)) << "the stop wiped the count";
    const MMStatusBar::PaneRecord* p_record = frameStatusBar()->findRecord(pane);
    ASSERT_NE(nullptr, p_record);
    EXPECT_NE(MMStatusBar::TRANSPARENT_BK, p_record->bkColor) << "the count stands out";
    grabMain("receiver_drops_after_stop.png");
    // On a window system, also what the screen shows of the frame.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        pumpEvents();
        QScreen* p_screen = frame()->widget()->screen();
        ASSERT_NE(nullptr, p_screen);
        EXPECT_TRUE(
            p_screen->grabWindow(frame()->widget()->winId())
                .save(QString::fromStdString(reviewImagePath("receiver_drops_after_stop_screen.png"))));
    }

    // The next capture starts from none.
    command(ID_MODE_START);
    EXPECT_TRUE(waitFor([&] {
        host_->advanceClock(static_cast<uint32_t>(free.getDisplayDataRate()));
        return p_doc->getStdContents()->getNumSamples() >= 5 && framePane(pane).empty();
    }));
    EXPECT_TRUE(p_doc->isScanning());
    command(ID_MODE_STOP);
}

// A trigger capture waits for its event while the receiver's tracking queue, which it does not read, fills and
// overflows: none of the capture's datasets were dropped, and neither the pane nor the stop says otherwise.
TEST_F(ReceiverDropsE2eTest, AQueueTheTriggerCaptureDoesNotReadChargesItWithNothing)
{
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));  // re-arms; waits while the output stays low
    host_->useManualClock();
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    const int pane = frameStatusBar()->CommandToIndex(ID_INDICATOR_DROPPED);
    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && QTXMngr::getInstance()->isScanning(); }));
    auto* p_scanner = dynamic_cast<PollScanner*>(QTXMngr::getInstance()->getScanner());
    ASSERT_NE(nullptr, p_scanner);
    const uint64_t before = host_->production().droppedTracking;
    // The receiver's run starts once the scanner's start reaches it: the clock moves on until the queue the
    // capture does not read has overflowed.
    ASSERT_TRUE(waitFor([&] {
        host_->advanceClock(250000);
        return host_->production().droppedTracking > before;
    })) << "the tracking queue did not overflow";
    // The capture reads the warning word as it ends.
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !QTXMngr::getInstance()->isScanning() && !p_doc->isScanning(); }));
    EXPECT_EQ(0u, host_->droppedFor(programLink()));
    EXPECT_EQ(0u, CommPeer::droppedDatasets(*p_scanner));
    EXPECT_EQ("", framePane(pane));
    EXPECT_EQ(std::string::npos, framePane(0).find("dropped")) << framePane(0);
}

}  // namespace
}  // namespace shelltest
