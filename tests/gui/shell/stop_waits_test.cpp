// Every road of the user that stops a free run whose QTX2 holds its answer to the capture's last request waits for
// the stopped scan once: the message pane says what the program waits for once, the capture window's scan pane
// says STOPPING while the window waits (painted then, the window being busy), and once the wait has run out the
// pane goes on saying that the acquisition ends once the QTX2 answers. The host holds its answer until the test
// lets it go, so each wait runs out whatever the load; the waits are counted as the window paints them.
#include "DialogDriving.h"
#include "FreeRunLink.h"
#include "PanePaints.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "support/FileDialogHooks.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/qtxview/CChildFrame.h"

using namespace shell_ids;

namespace shelltest {
namespace stopwaits {
namespace {

// What the main window's message pane was painted with, in order (repeats folded), and what the capture window's
// scan pane was painted with while the message pane said that the program waits for the QTX2.
class WaitPaints : public QObject {
public:
    WaitPaints(CMainFrame* p_frame, CChildFrame* p_child)
        : p_frame_(p_frame), p_child_(p_child), childBar_(childStatusBar(p_child)->widget())
    {
        watch(mainStatusBar(p_frame)->widget());
        watch(childStatusBar(p_child)->widget());
    }
    std::vector<std::string> texts;
    std::vector<std::string> scanWhileWaiting;

    int waits() const
    {
        return static_cast<int>(std::count(texts.begin(), texts.end(), PollScanner::WAITING_TEXT));
    }

protected:
    // A bar paints only while its window lives.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const std::string text = mainStatusBar(p_frame_)->GetPaneText(0);
        if (texts.empty() || texts.back() != text)
            texts.push_back(text);
        // The capture window's bar paints while it lives (the close destroys it).
        auto* p_widget = static_cast<QWidget*>(watched);
        const bool childBar = childBar_ && (p_widget == childBar_ || childBar_->isAncestorOf(p_widget));
        if (childBar && text == PollScanner::WAITING_TEXT)
            scanWhileWaiting.push_back(childStatusBar(p_child_)->GetPaneText(1));
        return false;
    }

private:
    void watch(QWidget* p_bar)
    {
        p_bar->installEventFilter(this);
        for (QWidget* p_part : p_bar->findChildren<QWidget*>())
            p_part->installEventFilter(this);
    }

    CMainFrame* p_frame_;
    CChildFrame* p_child_;
    QPointer<QWidget> childBar_;
};

class StopWaitsTest;

struct Road {
    const char* name;
    // Before the host holds its answer (another window, say).
    std::function<void(StopWaitsTest&)> prepare;
    std::function<void(StopWaitsTest&)> take;
    // The road leaves the program connected: the pane's last word is that the acquisition ends once the QTX2
    // answers.
    bool staysConnected;
};

void PrintTo(const Road& road, std::ostream* p_os)
{
    *p_os << road.name;
}

class StopWaitsTest : public FreeRunLinkTest, public ::testing::WithParamInterface<Road> {
public:
    using ShellTest::childFrame;
    using ShellTest::command;
    using ShellTest::frame;

    // The tracking sheet's OK with the fundamental moved to 27.12 MHz.
    void applyAnotherFundamental()
    {
        CScanPropertySheet* sheet = document()->getScanSheet();
        moveFundamentalInNextSheet(sheet);
        command(ID_MODE_TRK_OPTIONS);
    }

    void recallSetup()
    {
        const std::string setup = setups_.file("setup.reg");
        Persistent::profile().exportProfile(setup);
        setFileDialogHook([setup](const FileDialogRequest&) -> std::optional<std::string> { return setup; });
        command(ID_FILE_RECALL_SETUP);
        setFileDialogHook(nullptr);
    }

    MessageBoxRecorder& boxes() { return boxes_; }

private:
    TempDir setups_;
};

TEST_P(StopWaitsTest, EachRoadWaitsOnceForTheStoppedScanAndSaysSo)
{
    const Road& road = GetParam();
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startCountedFreeRun(p_doc, 3));
    CChildFrame* p_child = childFrame();
    ASSERT_NE(nullptr, p_child);
    if (road.prepare)
        road.prepare(*this);
    ASSERT_TRUE(p_doc->isScanning());
    host_->holdNext();
    ASSERT_TRUE(waitBusy([&] { return host_->heldReplies() == 1; }));
    WaitPaints paints(frame(), p_child);
    road.take(*this);
    pumpEvents();
    EXPECT_EQ(1, paints.waits()) << ::testing::PrintToString(paints.texts);
    EXPECT_FALSE(paints.scanWhileWaiting.empty()) << "the scan pane was not painted during the wait";
    for (const std::string& scan : paints.scanWhileWaiting)
        EXPECT_EQ(CChildFrame::SCAN_STOPPING_TEXT, scan);
    if (road.staysConnected) {
        ASSERT_TRUE(QTXMngr::getInstance()->isScanning()) << "the QTX2 answered while it was to hold";
        EXPECT_EQ(PollScanner::NOT_ANSWERED_TEXT, framePane(0));
    }
    host_->releaseHeld();
    EXPECT_TRUE(waitFor([] { return !QTXMngr::getInstance()->isScanning(); }));
    if (road.staysConnected) {
        EXPECT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; })) << framePane(0);
    }
    pumpUntil([] { return false; }, 200);
}

const Road ROADS[] = {
    {"ModeStop_OverTwoWindows", [](StopWaitsTest& t) { t.command(ID_FILE_NEW_CTRL_N); },
     [](StopWaitsTest& t) { t.command(ID_MODE_STOP); }, true},
    {"FileClose", nullptr, [](StopWaitsTest& t) { t.command(ID_FILE_CLOSE); }, true},
    {"TheWindowsCloseBox", nullptr, [](StopWaitsTest& t) { t.childFrame()->SendMessage(WM_CLOSE); }, true},
    {"RecallSetup", nullptr, [](StopWaitsTest& t) { t.recallSetup(); }, true},
    {"FileOptionsOk", nullptr,
     [](StopWaitsTest& t) {
         inNextModal([](CDialog& d) { click(d, CSaveFileDlg::IDC_OK); });
         t.command(ID_FILE_OPTIONS);
     },
     true},
    {"TheTrackingSheetsOk", nullptr, [](StopWaitsTest& t) { t.applyAnotherFundamental(); }, true},
    {"StartTriggerOverTheFreeRun", nullptr,
     [](StopWaitsTest& t) {
         t.boxes().answers = {IDYES, IDYES};
         t.command(ID_MODE_START_TRIGGER);
     },
     true},
    {"SwitchToSpectralSearch", nullptr, [](StopWaitsTest& t) { t.command(ID_SWITCH_SP); }, true},
    {"ConnectionClose", nullptr, [](StopWaitsTest& t) { t.command(ID_CONNECTION_CLOSE); }, false},
    {"FileExit", nullptr, [](StopWaitsTest& t) { t.command(ID_APP_EXIT); }, false},
};

INSTANTIATE_TEST_SUITE_P(Roads, StopWaitsTest, ::testing::ValuesIn(ROADS),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace stopwaits
}  // namespace shelltest
