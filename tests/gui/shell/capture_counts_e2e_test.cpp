// The numbers a capture window shows while it runs, checked against what the stand-in host made and what the
// files hold: the table's "Dataset" cell of a re-arming trigger capture auto-saved without a file for each
// event, and the sweep table's "Sweep" count.
#include "ClockedHost.h"
#include "ReArmingCapture.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "support/FileTree.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"
#include "qtx2gui/source/ui/qtxview/SweepPeakTableView.h"

using namespace shell_ids;

namespace shelltest {
namespace capturecounts {
namespace {

class CaptureCountsTest : public ReArmingCaptureTest {
protected:
    // The value the table shows under "Dataset" now, as the window paints it.
    int shownDatasetNumber()
    {
        pumpEvents();
        return datasetNumberIn(tableTexts(view()));
    }

    // The window has taken every dataset the host sent and has refreshed its views after the newest. The
    // display refreshes at most every 100 ms, when a dataset arrives: once that time is up the clock moves
    // on, and the refresh the next dataset posts is handled only when all the host sent is in.
    void refreshed(CQTXGUIDoc* p_doc)
    {
        standsStill(p_doc);
        pumpUntil([] { return false; }, 150);
        const uint64_t before = poolEnd(p_doc);
        host_->advanceClock(rateMs_);
        ASSERT_TRUE(waitBusy([&] {
            return poolEnd(p_doc) > before &&
                   poolEnd(p_doc) - takenAtStart_ == host_->production().triggered - sentAtStart_;
        })) << poolEnd(p_doc) - takenAtStart_
            << " of " << host_->production().triggered - sentAtStart_;
        pumpEvents();
    }

    // Every row of every capture file.
    size_t rowsInFiles() const
    {
        size_t rows = 0;
        for (const std::string& path : testfiles::filesBelow(captures_.path(), ".csv"))
            rows += readTrk(path).rows().size();
        return rows;
    }

    uint64_t sentAtStart_ = 0;
    uint64_t takenAtStart_ = 0;
};

// The "Dataset" cell numbers the datasets of the trigger event on show from 0: each re-arm starts the window
// afresh, while auto-save appends every event to the capture's file. At every point of every event the number
// is that of the newest dataset the host made for the event; the files hold every dataset of every event.
TEST_F(CaptureCountsTest, TheTablesDatasetIsTheNewestOfTheEventOnShowAndTheFileHoldsEveryEvent)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), true, false);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    sentAtStart_ = host_->production().triggered;
    takenAtStart_ = poolEnd(p_doc);

    const int sizes[] = {6, 11, 4, 9};
    uint64_t sentInEvents = 0;
    int lastShown = -1;
    for (int n : sizes) {
        SCOPED_TRACE(n);
        const uint64_t sentBefore = host_->production().triggered;
        ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, n));
        // Twice within the event: the number follows it.
        for (int part = 0; part < 2; ++part) {
            ASSERT_NO_FATAL_FAILURE(refreshed(p_doc));
            const uint64_t sent = host_->production().triggered - sentBefore;
            lastShown = shownDatasetNumber();
            EXPECT_EQ(static_cast<int>(sent) - 1, lastShown)
                << "the table's number is not the newest of the " << sent
                << " datasets the host sent for the event";
            EXPECT_EQ(static_cast<int>(p_doc->getStdContents()->getNumSamples()) - 1, lastShown);
            for (int i = 0; i < 3; ++i)
                host_->advanceClock(rateMs_);
        }
        ASSERT_NO_FATAL_FAILURE(eventEnds(p_doc));
        sentInEvents += host_->production().triggered - sentBefore;
    }
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
    pumpUntil([] { return false; }, 200);

    const uint64_t sent = host_->production().triggered - sentAtStart_;
    EXPECT_EQ(sent, sentInEvents) << "datasets outside the events";
    EXPECT_EQ(sent, poolEnd(p_doc) - takenAtStart_) << "the window did not take every dataset the host sent";
    EXPECT_EQ(sent, rowsInFiles()) << "the file does not hold every dataset of the capture";
    EXPECT_LT(static_cast<uint64_t>(lastShown) + 1, sent) << "the last event's number counts one event only";
}

// The sweep table's "Sweep" cell counts the sweeps of the capture on show as the host completed them, and a new
// capture counts from the start again.
TEST_F(CaptureCountsTest, TheSweepTablesCountIsTheSweepsTheHostCompletedInThisCapture)
{
    startApp();
    connect();
    auto* p_page =
        static_cast<CSweepScanPage*>(document()->getSweepSheet()->getPage(CSweepPropertySheet::e_pageSweep));
    SweepCfgObj& cfg = p_page->getSweepCfgOpts()->getSweepCfg();
    cfg.setStartFreq(1000000);
    cfg.setStopFreq(2000000);
    cfg.setStepFreq(10000);
    cfg.setStepMode(e_qtxStepModeLinear);
    cfg.setCont(1);
    const uint64_t perSweep = static_cast<uint64_t>(cfg.getNumSegments());
    ASSERT_GT(perSweep, 0u);
    command(ID_SWITCH_SP);
    CQTXGUIDoc* p_doc = document();

    for (int sweeps : {3, 2}) {
        SCOPED_TRACE(sweeps);
        const uint64_t segmentsBefore = host_->production().sweep;
        command(ID_MODE_START);
        ASSERT_TRUE(waitFor([&] { return p_doc->isScanning(); }));
        command(ID_VIEW_TABLE_TRK);  // the sweep's peaks as a table
        ASSERT_TRUE(clockUntil([&] { return p_doc->getSweepCount() >= sweeps; }));
        // The clock stands: what the host completed comes in, a part of the next sweep counts for nothing.
        const uint64_t completed = (host_->production().sweep - segmentsBefore) / perSweep;
        EXPECT_TRUE(waitFor([&] { return static_cast<uint64_t>(p_doc->getSweepCount()) == completed; }))
            << p_doc->getSweepCount() << " sweeps counted of " << completed << " the host completed";
        pumpEvents();
        ASSERT_EQ(CQTXGUIView::e_graphTable, shownGraph());
        const std::vector<std::string> texts = tableTexts(view());
        const auto header = std::find(texts.begin(), texts.end(), "Sweep");
        ASSERT_NE(texts.end(), header) << ::testing::PrintToString(texts);
        const size_t cell = static_cast<size_t>(header - texts.begin()) + SweepPeakTableView::NUM_COLS;
        ASSERT_LT(cell, texts.size()) << ::testing::PrintToString(texts);
        EXPECT_EQ(std::to_string(completed), texts[cell]) << ::testing::PrintToString(texts);
        command(ID_MODE_STOP);
        ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
    }
}

}  // namespace
}  // namespace capturecounts
}  // namespace shelltest
