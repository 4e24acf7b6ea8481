// A continuous sweep or time-domain capture stopped while the scanner is still handing over the segments that
// complete its next sweep or record (the receiver answered its last request late): that sweep or record is the
// stopped capture's. A road that goes on at once waits for it before the stop's save, which writes it; one that
// comes after every wait is told with its count, never dropped untold nor shown as if it were saved. The
// analyzer's hand-off of the sweep or record is held at a gate the test opens, so that it reaches the window
// before or after the road's save as the test forces it, whatever the load.
#include "CaptureRunFixture.h"
#include "DialogDriving.h"
#include "ForwardingDocument.h"
#include "ShellFixture.h"
#include "ToldLosses.h"
#include "support/FileTree.h"
#include "support/ShellPeer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "qtx/source/QTXDataPool.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace latecaptures {
namespace {

// Hands everything on; once closed, the next complete sweep or record waits at the gate (and holds the scanner,
// which hands it over, in its scan) until the gate opens.
class HeldCaptures : public ForwardingDocument {
public:
    using ForwardingDocument::ForwardingDocument;

    void storeSweep(QTXDataPool& pool) override
    {
        arrive();
        doc_.storeSweep(pool);
    }
    void storeTd(QTXDataPool& pool) override
    {
        arrive();
        doc_.storeTd(pool);
    }

    HandOffGate gate;
    // The hand-offs that reached the gate.
    std::atomic<int> arrived{0};
    // The gate closes behind the next hand-off that passes it.
    std::atomic<bool> closeBehindNext{false};

private:
    void arrive()
    {
        ++arrived;
        gate.pass();
        if (closeBehindNext.exchange(false))
            gate.close();
    }
};

struct Mode {
    const char* name;
    int mode;
    const char* folder;
    const char* column;  // heads each saved sweep or record
    LossLedger::Kind late;
};
const Mode MODES[] = {
    {"sweep", CQTXGUIDoc::e_smodeSweep, "/SP", "AttnV, AttnI, Frequency (Hz)", LossLedger::e_lateSweeps},
    {"time domain", CQTXGUIDoc::e_smodeTd, "/TD", "Time (uSecs)", LossLedger::e_lateRecords},
};

class LateCapturesTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startAutoSavingContinuous();
        // A start in the other mode clears the saved sweep or record on screen.
        boxes_.onShow = [this](const MessageBoxRequest& r) {
            if (r.text.rfind("Starting a new acquisition mode", 0) == 0)
                boxes_.answers.push_front(IDYES);
        };
    }
    void TearDown() override
    {
        // A hand-off still held would hold the scanner's thread at the disconnect.
        if (p_held_ != nullptr)
            p_held_->gate.open();
        QTXMngr::getInstance()->setWaitSink(nullptr);
        CaptureRunTest::TearDown();
    }

    // A continuous capture in the mode, auto-saved, whose first sweep or record is in its file; then the next
    // one's hand-off is held at the gate, the scanner with it.
    void nextCaptureHeld(CQTXGUIDoc* p_doc, const Mode& m)
    {
        ASSERT_NO_FATAL_FAILURE(startRun(p_doc, m.mode));
        p_held_ = std::make_unique<HeldCaptures>(*p_doc);
        // The gate closes behind the first hand-off, before the clock moves: the scanner may hand the next one
        // over before the window has saved the first, and that one is held too.
        p_held_->closeBehindNext = true;
        QTXMngr::getInstance()->getScanner()->getAnalyzer()->setDoc(p_held_.get());
        // The segments fall due as the receiver's clock moves.
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(50);
            return saved(m) == 1;
        })) << "the first capture was not saved";
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(50);
            return p_held_->gate.holds();
        })) << "no second capture was handed over";
    }

    // The held sweep or record is stored, and the one after it is held in turn, without an event handled
    // meanwhile (the clock moves, the event loop does not run): false when the next one did not come.
    bool storeHeldAndHoldNext()
    {
        const int before = p_held_->arrived.load();
        p_held_->closeBehindNext = true;
        p_held_->gate.open();
        for (int i = 0; i < 2000 && p_held_->arrived.load() < before + 1; ++i) {
            host_->advanceClock(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return p_held_->arrived.load() == before + 1;
    }

    // The sweeps or records saved in the mode's folder.
    int saved(const Mode& m) const { return savedBlocks(m.folder, m.column); }

    // Counts the waits for the scanner the window says it makes; at the nth, `atNth` runs.
    void onWait(int nth, std::function<void()> atNth)
    {
        waits_ = 0;
        QTXMngr::getInstance()->setWaitSink([this, nth, atNth](const std::string&, bool waiting) {
            if (waiting && ++waits_ == nth && atNth)
                atNth();
        });
    }

    std::unique_ptr<HeldCaptures> p_held_;
    int waits_ = 0;
};

// Mode > Stop while the scanner hands over the next sweep or record: the stop's wait runs out. The start that
// follows waits for the scanner to leave the stopped scan (its wait lets the hand-off go) before the stop's save:
// the sweep or record is in the stopped capture's file, and nothing is told late.
TEST_F(LateCapturesTest, AStartWaitsForTheSweepOrRecordTheStoppedScanCompletesBeforeTheStopsSave)
{
    for (const Mode& m : MODES) {
        SCOPED_TRACE(m.name);
        CQTXGUIDoc* p_doc = document();
        ASSERT_NO_FATAL_FAILURE(nextCaptureHeld(p_doc, m));
        // The stop's own wait is the first; the next one is the start's.
        onWait(2, [this] { p_held_->gate.open(); });
        command(ID_MODE_STOP);
        ASSERT_EQ(1, waits_) << "the stop did not wait for the scanner";
        command(ID_MODE_START);
        EXPECT_EQ(2, saved(m)) << "the stopped capture's last sweep or record";
        EXPECT_EQ(0u, mostTold(notices_, m.late));
        ASSERT_TRUE(p_doc->isScanning()) << ::testing::PrintToString(boxes_.texts());
        QTXMngr::getInstance()->setWaitSink(nullptr);
        stopRun(p_doc);
        p_held_.reset();
    }
}

// Mode > Stop just after a sweep or record completed, before the window has handled its completion (its auto-save
// still waits behind the stop), while the scanner hands over the next one: the stop writes the completed one
// before it waits, and the next one, completed during the stop's wait, is written by the stop's save. Both are in
// the file, and nothing is told replaced.
TEST_F(LateCapturesTest, AStopWritesTheCompletedSweepOrRecordBeforeTheNextOneCanReplaceIt)
{
    for (const Mode& m : MODES) {
        SCOPED_TRACE(m.name);
        CQTXGUIDoc* p_doc = document();
        ASSERT_NO_FATAL_FAILURE(nextCaptureHeld(p_doc, m));
        // No event is handled meanwhile, so the stored one's completion still waits.
        ASSERT_TRUE(storeHeldAndHoldNext()) << "the next capture was not handed over";
        EXPECT_EQ(1, saved(m)) << "the completion was handled before the stop";
        onWait(1, [this] { p_held_->gate.open(); });
        command(ID_MODE_STOP);
        ASSERT_TRUE(waitFor([&] { return !ShellPeer::isStopped(*p_doc); })) << "the stop's save did not come";
        EXPECT_EQ(3, saved(m));
        EXPECT_EQ(0u, mostTold(notices_, m.mode == CQTXGUIDoc::e_smodeSweep ? LossLedger::e_sweepsReplaced
                                                                            : LossLedger::e_recordsReplaced));
        QTXMngr::getInstance()->setWaitSink(nullptr);
        p_held_.reset();
    }
}

// The same on the sweep sheet's road: its OK posts the apply, and the sweep the scanner completes just after that
// waits behind it with its completion. The apply's stop writes that sweep before it waits; the one completed
// during the wait is written by the stop's save.
TEST_F(LateCapturesTest, TheSweepSheetsStopWritesTheCompletedSweepBeforeItWaits)
{
    const Mode& m = MODES[0];
    CQTXGUIDoc* p_doc = document();
    ASSERT_NO_FATAL_FAILURE(nextCaptureHeld(p_doc, m));
    bool heldNext = false;
    // The held sweep is stored after the apply was posted.
    changeSweepStartInNextSheet(p_doc->getSweepSheet(), [&] { heldNext = storeHeldAndHoldNext(); });
    onWait(1, [this] { p_held_->gate.open(); });
    command(ID_MODE_OPTIONS);
    ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning() && !ShellPeer::isStopped(*p_doc); }))
        << "the apply's stop and its save did not come";
    ASSERT_TRUE(heldNext) << "the next sweep was not handed over";
    EXPECT_EQ(3, saved(m));
    EXPECT_EQ(0u, mostTold(notices_, LossLedger::e_sweepsReplaced));
}

// The sweep sheet's OK after a Stop whose wait ran out, auto-save off and the sweep on screen saved, so that
// nothing is asked: the road settles the stop before it applies, and the sweep the stopped scan completes during
// that wait, which the apply then clears, is told with its count, never cleared untold.
TEST_F(LateCapturesTest, TheSweepSheetTellsTheSweepItsLateStopCompletedAndItsApplyClears)
{
    const Mode& m = MODES[0];
    CQTXGUIDoc* p_doc = document();
    ASSERT_NO_FATAL_FAILURE(nextCaptureHeld(p_doc, m));
    setFileOptions(captures_.path(), false);
    // The stop's own wait is the first; the sheet's road's is the second.
    onWait(2, [this] { p_held_->gate.open(); });
    command(ID_MODE_STOP);
    ASSERT_EQ(1, waits_) << "the stop did not wait for the scanner";
    boxes_.requests.clear();
    changeSweepStartInNextSheet(p_doc->getSweepSheet());
    command(ID_MODE_OPTIONS);
    p_held_->gate.open();
    ASSERT_TRUE(
        waitFor([&] { return !QTXMngr::getInstance()->isScanning() && !ShellPeer::isStopped(*p_doc); }));
    pumpEvents();
    EXPECT_EQ(2, waits_) << "the sheet's road did not wait for the stopped scan";
    EXPECT_EQ(1, saved(m));
    EXPECT_EQ(std::vector<std::string>{LossLedger::text(LossLedger::e_sweepsCleared, 1)},
              notices_.texts(QTXMngr::NOTICE_DATA_CLEARED))
        << ::testing::PrintToString(boxes_.texts());
}

// The sweep or record comes only after the start's wait has run out too: the start is refused before it saves,
// asks or lets anything go, and says why it cannot start. The stopped capture is still the window's: the sweep
// or record its scan then hands over goes into its file with the one before, nothing is told late, and the
// window keeps the saved one.
TEST_F(LateCapturesTest, ASweepOrRecordAfterARefusedStartIsSavedWithItsCapture)
{
    for (const Mode& m : MODES) {
        SCOPED_TRACE(m.name);
        CQTXGUIDoc* p_doc = document();
        ASSERT_NO_FATAL_FAILURE(nextCaptureHeld(p_doc, m));
        boxes_.requests.clear();
        command(ID_MODE_STOP);
        command(ID_MODE_START);
        EXPECT_FALSE(p_doc->isScanning());
        EXPECT_TRUE(contains(boxes_.texts(), std::string("Unable to start the data acquisition!\n") +
                                                 CQTXGUIDoc::SCANNER_BUSY_TEXT))
            << ::testing::PrintToString(boxes_.texts());
        EXPECT_EQ(1, saved(m)) << "the refused start saved the stopped capture";
        p_held_->gate.open();
        ASSERT_TRUE(waitFor([] { return !QTXMngr::getInstance()->isScanning(); }));
        EXPECT_TRUE(waitFor([&] { return saved(m) == 2; })) << "the late sweep or record is not in its file";
        pumpEvents();
        EXPECT_EQ(2, saved(m));
        EXPECT_EQ(0u, mostTold(notices_, m.late));
        // The window still shows the saved one: File > Save has nothing to write.
        boxes_.requests.clear();
        command(ID_FILE_SAVE);
        EXPECT_EQ(2, saved(m));
        ASSERT_EQ(1u, boxes_.texts().size());
        EXPECT_EQ(0u, boxes_.texts()[0].find("Nothing was saved: the")) << boxes_.texts()[0];
        p_held_.reset();
    }
}

}  // namespace
}  // namespace latecaptures
}  // namespace shelltest
