// Two capture windows of one program on one receiver: a start in the second window while the first window's
// capture runs asks before it aborts that capture, whatever the mode started, and the capture it aborts stops in
// its own window as that window's Stop would stop it: its pane idle, its flags clear and its stop's save written.
#include "ShellFixture.h"

#include <filesystem>

#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace shelltest {
namespace {

constexpr const char* ABORT_QUESTION = "Abort the currently running data acquisition?";

class TwoWindowsTest : public ShellTest {
protected:
    // Sweeps and time-domain captures that repeat until Stop, as their pages save it: a single one ends at
    // its own completion, which a loaded machine may reach before the capture is looked at.
    static bool saveContinuousSweepAndTd()
    {
        SweepCfgOpts sweep;
        sweep.load();
        sweep.getSweepCfg().setCont(1);
        TdCfgOpts td;
        td.load();
        td.getTdCfgObj().setCont(1);
        return sweep.save() && td.save();
    }

    // The SCAN or IDLE pane of the document's window.
    static std::string scanPane(CQTXGUIDoc* p_doc)
    {
        AfxRunIdleUpdate();
        auto* p_frame = dynamic_cast<CChildFrame*>(p_doc->GetViews().front()->GetParentFrame());
        return p_frame != nullptr ? childStatusBar(p_frame)->GetPaneText(1) : std::string("no window");
    }

    // A second window, opened by File > New, while the first window's free run, started as its Start starts
    // it, takes datasets; auto-save on into `folder`, so that a stop's save writes the rest.
    void secondWindowWhileTheFirstRuns(CQTXGUIDoc* p_first, const std::string& folder, CQTXGUIDoc*& p_second)
    {
        std::filesystem::create_directories(folder);
        setFileOptions(folder, true);
        command(ID_FILE_NEW_CTRL_N);
        p_second = dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments().back());
        ASSERT_NE(p_first, p_second);
        p_first->startFreeRun();
        ASSERT_TRUE(waitFor(
            [&] { return p_first->isScanning() && p_first->getStdContents()->getNumSamples() >= 5; }));
    }

    // The first window's capture stopped as its Stop stops it: its pane idle, and its stop's save written.
    void expectStoppedInItsWindow(CQTXGUIDoc* p_first, const std::string& folder, const std::string& title)
    {
        EXPECT_FALSE(p_first->isScanning());
        EXPECT_EQ("IDLE", scanPane(p_first));
        expectStopsSaveWritten(p_first, folder, title);
    }
};

TEST_F(TwoWindowsTest, AStartInAnotherWindowAsksAndStopsTheRunningCaptureThroughItsWindow)
{
    ASSERT_TRUE(saveContinuousFreeRun());
    ASSERT_TRUE(saveContinuousSweepAndTd());
    CQTXGUIDoc* p_first = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_first));
    ASSERT_NE(0, QTXMngr::getInstance()->getReceiverLimits()->tdMode) << "the host offers time domain";
    struct Case {
        const char* name;
        UINT start;  // in a new second window
        int answer;
    };
    const Case cases[] = {
        {"free run, No", ID_SCAN_FREE_RUN, IDNO}, {"free run, Yes", ID_SCAN_FREE_RUN, IDYES},
        {"sweep, No", ID_SCAN_SWEEP, IDNO},       {"sweep, Yes", ID_SCAN_SWEEP, IDYES},
        {"time domain, Yes", ID_SCAN_TD, IDYES},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's files in a folder of their own.
        const std::string folder = captures_.path() + "/case" + std::to_string(++n);
        CQTXGUIDoc* p_second = nullptr;
        ASSERT_NO_FATAL_FAILURE(secondWindowWhileTheFirstRuns(p_first, folder, p_second));
        const std::string title = p_first->GetTitle();

        boxes_.requests.clear();
        boxes_.answers = {c.answer};
        command(c.start);
        EXPECT_EQ(std::vector<std::string>{ABORT_QUESTION}, boxes_.texts());
        if (c.answer == IDNO) {
            EXPECT_TRUE(p_first->isScanning());
            EXPECT_FALSE(p_second->isScanning());
            EXPECT_EQ("SCAN", scanPane(p_first));
            const uint32_t before = p_first->getStdContents()->getNumSamples();
            EXPECT_TRUE(waitFor([&] { return p_first->getStdContents()->getNumSamples() > before + 2; }))
                << "the first window's capture does not run on";
        } else {
            expectStoppedInItsWindow(p_first, folder, title);
            EXPECT_TRUE(waitFor([&] { return p_second->isScanning(); }))
                << "boxes after the answer: " << ::testing::PrintToString(boxes_.texts())
                << "; the frame's message pane: " << frameStatusBar()->GetPaneText(0);
            EXPECT_EQ("SCAN", scanPane(p_second));
        }
        command(ID_MODE_STOP);
        EXPECT_FALSE(p_first->isScanning());
        EXPECT_FALSE(p_second->isScanning());
    }
}

// A switch of mode in the second window stops the receiver's scan, as a switch does: the first window's capture
// that it stops ends in its own window, as that window's Stop would end it, with its stop's save written.
TEST_F(TwoWindowsTest, ASwitchOfModeInAnotherWindowStopsTheRunningCaptureThroughItsWindow)
{
    ASSERT_TRUE(saveContinuousFreeRun());
    CQTXGUIDoc* p_first = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_first));
    for (const UINT to : {ID_SWITCH_SP, ID_SWITCH_TD}) {
        SCOPED_TRACE(to == ID_SWITCH_SP ? "to sweep" : "to time domain");
        const std::string folder = captures_.path() + "/switch" + std::to_string(to);
        CQTXGUIDoc* p_second = nullptr;
        ASSERT_NO_FATAL_FAILURE(secondWindowWhileTheFirstRuns(p_first, folder, p_second));
        const std::string title = p_first->GetTitle();
        command(to);
        expectStoppedInItsWindow(p_first, folder, title);
        // The first window's Start starts again at once.
        p_first->startFreeRun();
        EXPECT_TRUE(waitFor([&] { return p_first->isScanning(); }));
        command(ID_MODE_STOP);
        EXPECT_FALSE(p_first->isScanning());
    }
}

}  // namespace
}  // namespace shelltest
