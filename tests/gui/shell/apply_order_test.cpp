// The tracking sheet's OK on a free run whose data no save wrote, its question answered No: the apply stops the
// capture, and the No lets the run go before the stop's save waits for the scanner, so that what the stop's last
// hand-off brings goes with the run, untold. The hand-off is held at a gate the test opens once the stop's save
// waits for the scanner, and the window's pool has no room left by then, so that the hand-off pushes datasets out
// of it while the save waits, whatever the load.
#include "ClockedHost.h"
#include "ForwardingDocument.h"
#include "ShellFixture.h"
#include "gui/pagesdialogs/PageControls.h"

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "qtx/source/StdDataset.h"
#include "support/ShellPeer.h"
#include "support/TrackingContents.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace applyorder {
namespace {

// A pool with room for every dataset until the test takes the room away: from then on each dataset that enters it
// pushes the oldest out, as a full pool does (with no room at all, the one that entered). Counts what it pushed
// out.
class RoomedContents : public StdDocContents {
public:
    void putToPool(const StdDataset& ds) override
    {
        StdDocContents::putToPool(ds);
        const int room = room_.load();
        uint64_t front = 0;
        int count = 0;
        StdDocContents::getPoolRange(front, count);
        if (count <= room)
            return;
        StdDocContents::dropPooledThrough(front + static_cast<uint64_t>(count - room) - 1);
        dropped_ += count - room;
    }

    void setRoom(int room) { room_.store(room); }
    int dropped() const { return dropped_.load(); }

private:
    std::atomic<int> room_{INT_MAX};
    std::atomic<int> dropped_{0};
};

class ApplyOrderTest : public ClockedHostTest {
protected:
    void TearDown() override
    {
        // A hand-off still held would hold the scanner's thread at the disconnect.
        if (p_held_ != nullptr) {
            p_held_->gate.open();
            if (p_doc_ != nullptr)
                QTXMngr::getInstance()->getScanner()->getAnalyzer()->setDoc(p_doc_);
        }
        QTXMngr::getInstance()->setWaitSink(nullptr);
        ClockedHostTest::TearDown();
        p_held_.reset();
    }

    // Mode > Options: on the Trigger page the voltage threshold lowered to 150 V (an acquisition page changed),
    // OK; a sheet left open is cancelled.
    void applyTrackingSheet()
    {
        CScanPropertySheet* sheet = p_doc_->getScanSheet();
        QTimer::singleShot(0, [sheet] {
            pumpEvents();
            sheet->activateSlot(CScanPropertySheet::e_pageTrigger);
            pumpEvents();
            pagectl::type(sheet->getPage(CScanPropertySheet::e_pageTrigger), CTriggerPage::IDC_VOLT_LEVEL,
                          "150");
            sheet->PressButton(PSBTN_OK);
            if (sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible())
                sheet->PressButton(PSBTN_CANCEL);
        });
        command(ID_MODE_TRK_OPTIONS);
    }

    CQTXGUIDoc* p_doc_ = nullptr;
    std::unique_ptr<HeldDatasets> p_held_;
};

// A free run without auto-save holds datasets no save wrote; the analyzer's next hand-off waits at the gate. The
// tracking sheet's OK asks once, and No: the apply stops the capture, and its stop's save waits for the scanner,
// which waits for the hand-off; the gate opens then, and the hand-off pushes datasets out of the full pool. The No
// let the run go before that save: nothing of the run is told, neither those datasets nor any other, and nothing
// of it stays in the window.
TEST_F(ApplyOrderTest, ANoLetsTheRunGoBeforeTheStopsSaveTellsWhatItsLastHandOffPushedOut)
{
    ASSERT_TRUE(saveContinuousFreeRun());
    RoomedContents* p_pool = nullptr;
    trackingcontents::setMaker([&p_pool] {
        auto p_contents = std::make_unique<RoomedContents>();
        p_pool = p_contents.get();
        return p_contents;
    });
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc_));
    ASSERT_EQ(static_cast<StdDocContents*>(p_pool), p_doc_->getStdContents());
    setFileOptions(captures_.path(), false);
    command(ID_SCAN_FREE_RUN);
    ASSERT_TRUE(waitFor([&] {
        if (p_doc_->isScanning() && p_doc_->getStdContents()->getNumPooled() >= 3)
            return true;
        host_->advanceClock(rateMs_);
        return false;
    }));
    p_held_ = std::make_unique<HeldDatasets>(*p_doc_);
    QTXMngr::getInstance()->getScanner()->getAnalyzer()->setDoc(p_held_.get());
    p_held_->gate.close();
    ASSERT_TRUE(waitFor([&] {
        host_->advanceClock(rateMs_);
        return p_held_->gate.holds();
    })) << "no dataset was handed over";

    // The first wait of the road is the stop's save's, for the scanner: the pool is full by then, and the
    // hand-off goes on.
    bool opened = false;
    QTXMngr::getInstance()->setWaitSink([&](const std::string&, bool waiting) {
        if (!waiting || opened)
            return;
        opened = true;
        p_pool->setRoom(0);
        p_held_->gate.open();
    });
    const size_t toldBefore = notices_.told.size();
    boxes_.requests.clear();
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind(SAVE_QUESTION, 0) == 0)
            boxes_.answers.push_front(IDNO);
    };
    applyTrackingSheet();
    boxes_.onShow = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return !QTXMngr::getInstance()->isScanning() && !ShellPeer::isStopped(*p_doc_); }));
    QTXMngr::getInstance()->getScanner()->getAnalyzer()->setDoc(p_doc_);
    pumpEvents();

    int asked = 0;
    for (const std::string& text : boxes_.texts())
        asked += text.rfind(SAVE_QUESTION, 0) == 0 ? 1 : 0;
    ASSERT_EQ(1, asked) << ::testing::PrintToString(boxes_.texts());
    ASSERT_TRUE(opened) << "the stop's save did not wait for the scanner";
    ASSERT_FALSE(p_doc_->isScanning()) << "the apply did not stop the capture";
    ASSERT_GT(p_pool->dropped(), 0) << "the stop's last hand-off pushed nothing out of the pool";
    for (size_t i = toldBefore; i < notices_.told.size(); ++i)
        ADD_FAILURE() << "told after the No: " << notices_.told[i].second;
    EXPECT_EQ(0, p_doc_->getStdContents()->getNumPooled()) << "datasets the No let go stay in the window";
}

}  // namespace
}  // namespace applyorder
}  // namespace shelltest
