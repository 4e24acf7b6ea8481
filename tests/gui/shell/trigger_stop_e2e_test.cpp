// A re-arming triggered capture stopped by the user: the events the workers posted for the trigger event
// that just ended reach the document after the stop, and the document stays stopped.
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "support/FileTree.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/qtxview/CChildFrame.h"
#include "support/TriggerPlans.h"

using namespace shell_ids;

namespace shelltest {
namespace {

class TriggerStopE2eTest : public ShellTest {};

// The trigger event ends while the window is busy, and the user's Mode > Stop comes before the end's events
// (saved data, re-armed, waiting for the next event) are handled: once they are, the document is idle, the
// child frame shows "IDLE" and the main frame "Connected to the QTX2.", the ended event's data stay,
// nothing more is captured, and Start Trigger starts a new capture.
TEST_F(TriggerStopE2eTest, StoppingRightAfterAnEventEndsLeavesTheDocumentIdle)
{
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));  // re-arms after each event, never ends alone
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));

    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && QTXMngr::getInstance()->isScanning(); }));
    ASSERT_EQ(CQTXGUIDoc::e_smodeTrigger, p_doc->getScanMode());
    // A first event, its end handled while the capture runs: the capture re-arms, its contents are cleared
    // for the next event, and it keeps scanning.
    host_->setOutputLevel(10.0);
    ASSERT_TRUE(waitFor([&] { return p_doc->getTriggerState() == 1; }));
    ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() > 0; }));
    host_->setOutputLevel(1.0);
    ASSERT_TRUE(waitFor([&] { return p_doc->getTriggerState() == 2 && p_doc->getStdContents()->isEmpty(); }));
    EXPECT_TRUE(p_doc->isScanning());
    EXPECT_EQ("SCAN", childPane(1));
    // A second event ends while the window is busy; the user stops the capture before its end is handled.
    host_->setOutputLevel(10.0);
    ASSERT_TRUE(waitFor([&] { return p_doc->getTriggerState() == 1; }));
    ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() > 0; }));
    host_->setOutputLevel(1.0);
    ASSERT_TRUE(waitBusy([&] { return p_doc->getTriggerState() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    command(ID_MODE_STOP);
    pumpUntil([] { return false; }, 500);

    EXPECT_FALSE(p_doc->isScanning());
    EXPECT_FALSE(QTXMngr::getInstance()->isScanning());
    EXPECT_EQ("IDLE", childPane(1));
    EXPECT_EQ("Connected to the QTX2.", framePane(0));
    // The ended event's data stay on show.
    const unsigned samples = p_doc->getStdContents()->getNumSamples();
    EXPECT_GT(samples, 0u);
    host_->setOutputLevel(10.0);  // a trigger condition after the stop captures nothing
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(samples, p_doc->getStdContents()->getNumSamples());
    EXPECT_FALSE(p_doc->isScanning());
    EXPECT_EQ("IDLE", childPane(1));
    host_->setOutputLevel(1.0);

    // Start Trigger starts a new capture; the stopped capture's data, which no save wrote, are let go.
    boxes_.answers = {IDNO};
    command(ID_MODE_START_TRIGGER);
    EXPECT_TRUE(waitFor([&] { return QTXMngr::getInstance()->isScanning(); }));
    EXPECT_TRUE(p_doc->isScanning());
    EXPECT_EQ("SCAN", childPane(1));
    command(ID_MODE_STOP);
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning() && !QTXMngr::getInstance()->isScanning(); }));
}

// The user stops while the scanner is still busy (a host reply that comes late keeps it longer than the stop
// waits for it). Trigger information the workers post after the stop, as a re-arm does, belongs to the
// stopped capture: the document stays idle, and once the scanner has stopped Start Trigger starts anew.
TEST_F(TriggerStopE2eTest, TriggerInfoAfterAStopThatOutlastedItsWaitLeavesTheDocumentIdle)
{
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    QTXMngr* p_mngr = QTXMngr::getInstance();

    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && p_mngr->isScanning(); }));
    host_->setOutputLevel(10.0);
    ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() > 0; }));
    host_->lateNext(3000);
    ASSERT_TRUE(waitBusy([&] { return host_->pendingCues() == 0; }));  // the late request is on its way

    const unsigned run = p_doc->getLiveRun();
    command(ID_MODE_STOP);
    ASSERT_TRUE(p_mngr->isScanning());  // the stop gave up waiting: the scanner is still at work
    p_doc->postTriggerInfo(run);  // what the analyzer posts when the trigger re-arms
    pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(p_doc->isScanning());
    EXPECT_NE("SCAN", childPane(1));

    ASSERT_TRUE(waitFor([&] { return !p_mngr->isScanning(); }));
    pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(p_doc->isScanning());
    EXPECT_EQ("IDLE", childPane(1));
    host_->setOutputLevel(1.0);

    boxes_.answers = {IDNO};  // the stopped capture's data, which no save wrote, are let go
    command(ID_MODE_START_TRIGGER);
    EXPECT_TRUE(waitFor([&] { return p_mngr->isScanning(); }));
    EXPECT_TRUE(p_doc->isScanning());
    command(ID_MODE_STOP);
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning() && !p_mngr->isScanning(); }));
}

// The host stops answering during a triggered capture (a request's reply comes seconds late) and the user
// stops: Start Trigger, while the scanner still waits for that reply, asks nothing about aborting a capture
// that no longer runs. When the host answers within the start's wait, the start reaches the scanner once it
// has left the stopped scan, and the new capture acquires; when it answers later, the start says why it could
// not start and leaves the document idle, and the next start runs. Trigger information of the stopped
// capture's scan, handled after the new start, changes nothing.
TEST_F(TriggerStopE2eTest, AStartAfterAStalledHostRunsOrSaysWhyItCannot)
{
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));
    setFileOptions(captures_.path(), true, true);  // saved by the stop: no question about unsaved data
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    QTXMngr* p_mngr = QTXMngr::getInstance();
    const std::string abortQuestion = "Abort the currently running data acquisition?";
    const std::string refusal =
        std::string("Unable to start the data acquisition!\n") + CQTXGUIDoc::SCANNER_BUSY_TEXT;

    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && p_mngr->isScanning(); }));
    // Acquiring an event; the host stalls; the user stops, and the stop's wait runs out.
    auto stallAndStop = [&](int lateMs) {
        host_->setOutputLevel(10.0);
        ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() > 0; }));
        host_->lateNext(lateMs);
        ASSERT_TRUE(waitBusy([&] { return host_->pendingCues() == 0; }));
        command(ID_MODE_STOP);
        ASSERT_TRUE(p_mngr->isScanning());
        // Not idle while the scanner is still in the stopped scan.
        EXPECT_EQ(CChildFrame::SCAN_STOPPING_TEXT, childPane(1));
        host_->setOutputLevel(1.0);
    };

    stallAndStop(5000);
    boxes_.requests.clear();
    boxes_.answers = {IDYES};  // what the user answers to a question about aborting
    command(ID_MODE_START_TRIGGER);
    EXPECT_FALSE(contains(boxes_.texts(), abortQuestion));
    boxes_.answers.clear();
    EXPECT_FALSE(contains(boxes_.texts(), refusal)) << "the host answered within the start's wait";
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && p_mngr->isScanning(); }, 8000))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ("SCAN", childPane(1));
    host_->setOutputLevel(10.0);
    EXPECT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() > 0; }, 8000))
        << "the new capture acquires";
    host_->setOutputLevel(1.0);

    // The host answers only after the start's wait.
    stallAndStop(2000 + CQTXGUIDoc::START_WAIT_MS + 2000);
    boxes_.requests.clear();
    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return contains(boxes_.texts(), refusal); }))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_FALSE(contains(boxes_.texts(), abortQuestion));
    EXPECT_FALSE(p_doc->isScanning());
    EXPECT_EQ(CChildFrame::SCAN_STOPPING_TEXT, childPane(1));
    ASSERT_TRUE(waitFor([&] { return !p_mngr->isScanning(); }));
    EXPECT_EQ("IDLE", childPane(1));

    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && p_mngr->isScanning(); }));
    // Information a stopped capture's scan posts on its way out names that capture's run, not this one.
    const unsigned live = p_doc->getLiveRun();
    ASSERT_NE(0u, live);
    host_->setOutputLevel(10.0);
    ASSERT_TRUE(waitFor([&] { return p_doc->getTriggerState() == 1; }));
    host_->setOutputLevel(1.0);
    ASSERT_TRUE(waitFor([&] { return p_doc->getTriggerState() == 2 && p_doc->getStdContents()->isEmpty(); }));
    const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.5f);
    p_doc->addTrkDataset(live, *p_ds, 0, 0);
    p_doc->postTriggerInfo(live == 1 ? 0xFFFF : live - 1);
    pumpEvents();
    EXPECT_EQ(1u, p_doc->getStdContents()->getNumSamples()) << "cleared by another run's information";
    command(ID_MODE_STOP);
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning() && !p_mngr->isScanning(); }));
}

// The user's Mode > Stop comes while the program waits for the answer to a batch request the receiver has
// served, in a free run and in a trigger event: those datasets are the capture's, and the stop's save writes
// them with the rest. Every dataset the receiver measured for the capture (the program has read them all) is in
// the files, none pooled.
TEST_F(TriggerStopE2eTest, ACaptureStoppedWhileABatchIsOnItsWayWritesThatBatchToo)
{
    FreeRunOpts free;
    free.load();
    free.setContinuousScan(true);
    ASSERT_TRUE(free.save());
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));
    host_->useManualClock();
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    QTXMngr* p_mngr = QTXMngr::getInstance();
    const auto rate = static_cast<uint32_t>(free.getDisplayDataRate());
    for (const bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger" : "free run");
        TempDir folder;
        setFileOptions(folder.path(), true);
        const auto measured = [&] {
            return trigger ? host_->production().triggered : host_->production().tracking;
        };
        host_->setOutputLevel(trigger ? 10.0 : 1.0);
        boxes_.answers = {IDYES};
        command(trigger ? ID_MODE_START_TRIGGER : ID_MODE_START);
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(rate);
            return p_doc->getStdContents()->getNumSamples() >= 10;
        }));
        // Everything queued read: the document's count stands still while the receiver measures nothing.
        uint64_t held = 0;
        do {
            held = p_doc->getStdContents()->getNumSamples();
            pumpUntil([] { return false; }, 200);
        } while (held != p_doc->getStdContents()->getNumSamples());
        // Five more measured, and the program's next request, which takes them, answered late. In a trigger
        // capture that request can be the poll of the trigger's state the scanner makes after idle polls:
        // the five are then read after its answer, and the test tries again.
        uint64_t late = 0;
        for (int attempt = 0; late == 0; ++attempt) {
            ASSERT_LT(attempt, 10) << "no batch request was the late one";
            const uint64_t measuredBefore = measured();
            host_->clearReceived();
            host_->advanceClock(5 * rate);
            host_->lateNext(1000);
            ASSERT_TRUE(
                waitBusy([&] { return host_->pendingCues() == 0; }));  // the late request is on its way
            if (lastCommandClass() == e_qtxclsStdDAQ) {
                late = measured() - measuredBefore;
                ASSERT_GT(late, 0u);
                break;
            }
            const uint64_t expected = held + (measured() - measuredBefore);
            ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() == expected; }));
            held = expected;
        }
        command(ID_MODE_STOP);
        ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning() && !p_mngr->isScanning(); }));
        pumpUntil([] { return false; }, 300);
        EXPECT_EQ(held + late, p_doc->getStdContents()->getNumSamples()) << "the late batch is the capture's";
        int rows = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
            rows +=
                entry.is_regular_file() ? static_cast<int>(readTrk(entry.path().string()).rows().size()) : 0;
        EXPECT_EQ(static_cast<int>(held + late), rows);
        EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
    }
    host_->setOutputLevel(1.0);
}

}  // namespace
}  // namespace shelltest
