// Docking toolbars and status bars of the frames: the layout saved and restored by a new frame,
// the drop-down button and its popup, tracked popups through the hook, fly-by prompts, the
// child frames' progress bars, frame timers and the wait cursor. Writes review images of the
// main frame with its six toolbars and of two child frames with status bars.

#include "gui/window/ShellTestSupport.h"

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/window/CWaitCursor.h"
#include "support/PopupMenuHooks.h"
#include "support/WaitCursorHook.h"

#include <QAction>
#include <QMainWindow>
#include <QProgressBar>
#include <QToolBar>

#include <thread>
#include <vector>

namespace {

using namespace shelltest;

// Started and shown.
struct BarsShell : StartedApp {
    // The base part has started the application by the time this body runs, so frame is ready to
    // be shown.
    BarsShell() { show(frame); }
};

// Records each tracked popup and answers with `choice`.
struct PopupRecorder {
    explicit PopupRecorder(UINT c) : choice(c)
    {
        // The hook captures this, so the recorder must stay where it is while the hook is set. The
        // request is copied, which lets a test examine it after tracking has ended.
        previous = setPopupMenuHook([this](const PopupRequest& r) {
            requests.push_back(r);
            return choice;
        });
    }
    // Putting back the earlier hook lets recorders be used one after another in nested blocks.
    ~PopupRecorder() { setPopupMenuHook(previous); }
    UINT choice;
    std::vector<PopupRequest> requests;
    PopupMenuHook previous;
};

// Asks the Qt main window where the bar is docked, rather than trusting the frame's own record.
Qt::ToolBarArea areaOf(CFrameWnd* frame, CToolBar& bar)
{
    return qobject_cast<QMainWindow*>(frame->widget())->toolBarArea(qobject_cast<QToolBar*>(bar.widget()));
}

TEST(Bars, SixToolbarsDockedInOrderWithCaptions)
{
    BarsShell shell;
    TestMainFrame* f = shell.frame;
    CToolBar* bars[] = {&f->standard, &f->scan, &f->options, &f->graph, &f->cycle, &f->connect};
    // Starting at -1 lets the first bar sit at x = 0. After that each bar must lie further right
    // than the one before, which also means that all six share one row.
    int lastX = -1;
    for (CToolBar* bar : bars) {
        EXPECT_EQ(Qt::TopToolBarArea, areaOf(f, *bar));
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_GT(bar->widget()->x(), lastX);
        lastX = bar->widget()->x();
    }
    EXPECT_EQ("Scan", f->scan.GetWindowText());
    // Start, the separator and Stop: the separator counts as an item.
    EXPECT_EQ(3, f->scan.GetCount());
    EXPECT_EQ(0u, f->scan.GetItemID(1));  // the separator
    EXPECT_EQ(static_cast<UINT>(TBSTYLE_DROPDOWN), f->scan.GetButtonStyle(0));
    EXPECT_EQ(&f->scan, f->GetControlBar(ID_TOOLBAR_SCAN));
    // Update handlers run at idle time; calling them here puts the buttons and panes in their
    // final state before the picture is taken.
    AfxRunIdleUpdate();
    EXPECT_TRUE(
        f->widget()->grab().save(QString::fromStdString(reviewImagePath("window_frame_toolbars.png"))));
}

TEST(Bars, TheLayoutIsSavedAndRestoredByANewFrame)
{
    BarsShell shell;
    AppProfile& profile = shell.app.profile();
    // Section 0 is cleared so that the saved state comes from this test, and section 1 so that it
    // stands for a layout never saved.
    profile.store().deleteKey(profile.sectionKey("0\\MainBarState"));
    profile.store().deleteKey(profile.sectionKey("1\\MainBarState"));
    TestMainFrame* f = shell.frame;
    // Two changes from the default, one in visibility and one in position, so that a restored
    // layout can be told from a fresh one.
    f->ShowControlBar(&f->cycle, FALSE);
    f->DockControlBar(&f->connect, AFX_IDW_DOCKBAR_BOTTOM);
    f->SaveBarState("0\\MainBarState");
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(profile.getProfileBinary("0\\MainBarState", "Layout", saved));
    EXPECT_FALSE(saved.empty());
    // Four bytes that are no saved layout: loading them must leave the new frame as it was built.
    profile.writeProfileBinary("2\\MainBarState", "Layout", {1, 2, 3, 4});

    struct Case {
        const char* section;
        bool restored;
    };
    for (const Case c :
         {Case{"0\\MainBarState", true}, Case{"1\\MainBarState", false}, Case{"2\\MainBarState", false}}) {
        // Each case gets a new frame in the default layout, so nothing carries over from the case
        // before.
        auto* other = new TestMainFrame;
        ASSERT_TRUE(other->LoadFrame(IDR_MAINFRAME));
        show(other);
        other->LoadBarState(c.section);
        // The cycle bar is hidden only where the layout was restored. In the other two cases it
        // stays visible and the connect bar stays at the top.
        EXPECT_EQ(!c.restored, other->cycle.IsVisible() != FALSE) << c.section;
        EXPECT_EQ(c.restored ? Qt::BottomToolBarArea : Qt::TopToolBarArea, areaOf(other, other->connect))
            << c.section;
        EXPECT_TRUE(other->scan.IsVisible());
        EXPECT_EQ(Qt::TopToolBarArea, areaOf(other, other->scan));
        // Ends this frame and lets its events run before the next one is made.
        other->DestroyWindow();
        pumpEvents();
    }
}

TEST(Bars, TheDropDownArrowTracksItsPopupUnderTheButton)
{
    BarsShell shell;
    PopupRecorder popups(ID_FREE_RUN);
    CDocument* doc = shell.frame->GetActiveDocument();
    // The handler does two things: it makes the entry enabled when the popup is updated, and it
    // shows that the choice travels from the frame to the active document.
    doc->onCommand(ID_FREE_RUN, [] { log().push_back("free run"); });
    shell.frame->scan.dropDown(ID_START_DROPDOWN);
    ASSERT_EQ(1u, popups.requests.size());
    const PopupRequest& r = popups.requests[0];
    RECT button;
    // Index 0 is the start button. Its rectangle is converted to screen coordinates as the frame
    // does it, so the two can be compared edge by edge.
    shell.frame->scan.GetItemRect(0, &button);
    EXPECT_GT(button.Width(), 10);
    shell.frame->scan.ClientToScreen(&button);
    EXPECT_TRUE(r.hasExclude);
    EXPECT_EQ(button.left, r.exclude.left);
    EXPECT_EQ(button.bottom, r.exclude.bottom);
    EXPECT_EQ(button.left, r.x);
    EXPECT_EQ(button.bottom, r.y);
    EXPECT_EQ(shell.frame, r.owner);
    ASSERT_EQ(2u, r.items.size());
    EXPECT_EQ(ID_FREE_RUN, r.items[0].id);
    EXPECT_TRUE(r.items[0].enabled);
    EXPECT_FALSE(r.items[1].enabled);  // no handler for Trigger
    // Gives the chosen command the chance to arrive before the log is read.
    pumpEvents();
    EXPECT_EQ((std::vector<std::string>{"free run"}), log());
    // A click on the button itself is its command.
    shell.frame->scan.pressButton(ID_MAIN_CMD);
    pumpEvents();
    EXPECT_EQ((std::vector<std::string>{"free run", "main"}), log());
}

TEST(Bars, ContextPopupsAreUpdatedByTheirOwnerAndTheHookChooses)
{
    BarsShell shell;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_CONTEXT));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, popup);
    POINT at{20, 30};
    shell.frame->GetActiveView()->ClientToScreen(&at);
    {
        PopupRecorder popups(ID_VIEW_CMD);
        // With TPM_RETURNCMD the chosen id comes back as the result, in place of a command sent to
        // the owner.
        const BOOL chosen =
            popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, shell.frame);
        EXPECT_EQ(static_cast<BOOL>(ID_VIEW_CMD), chosen);
        ASSERT_EQ(1u, popups.requests.size());
        const std::vector<PopupItem>& items = popups.requests[0].items;
        ASSERT_EQ(3u, items.size()) << "the owner deleted the I/O point editor";
        // The active view handles the first entry. The second has no handler on the route, so it
        // is disabled.
        EXPECT_TRUE(items[0].enabled);
        EXPECT_FALSE(items[1].enabled);
        ASSERT_EQ(1u, items[2].items.size());
        EXPECT_EQ(ID_WINDOW_NEW, items[2].items[0].id);
        EXPECT_EQ(at.x, popups.requests[0].x);
        EXPECT_TRUE(log().empty()) << "a returned command is not sent";
    }
    {
        PopupRecorder popups(ID_VIEW_CMD);
        // Without TPM_RETURNCMD the result only says that tracking succeeded, and the choice
        // reaches the view as a command.
        EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, shell.frame));
        pumpEvents();
        EXPECT_EQ((std::vector<std::string>{"view"}), log());
    }
    {
        PopupRecorder popups(ID_NOBODY_CMD);  // a disabled entry cannot be chosen
        EXPECT_EQ(0, popup->TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, shell.frame));
    }
}

TEST(Bars, FlyByPromptsShowInTheMessagePaneUntilThePointerLeaves)
{
    BarsShell shell;
    shell.frame->SetMessageText("Ready");
    auto* tb = qobject_cast<QToolBar*>(shell.frame->scan.widget());
    QAction* stop = nullptr;
    // An action can carry its id in either of two ways, so both are tried.
    for (QAction* a : tb->findChildren<QAction*>())
        if (commandIdOf(a) == ID_MAIN_CMD || a->property("ctrlId").toUInt() == ID_MAIN_CMD)
            stop = a;
    ASSERT_NE(nullptr, stop);
    EXPECT_EQ("Stop", stop->toolTip().toStdString());
    // Hovering shows the part of the string before the newline, in pane 0; the part after it is
    // the tooltip checked above.
    stop->hover();
    EXPECT_EQ("Stop the acquisition", shell.frame->status.GetPaneText(0));
    shell.frame->SetMessageText("Scanning...");  // arrives meanwhile: shown when the prompt ends
    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine
    // here.
    QCoreApplication::sendEvent(tb, &leave);
    EXPECT_EQ("Scanning...", shell.frame->status.GetPaneText(0));
}

TEST(Bars, ChildFramesHaveStatusBarsWithProgressBars)
{
    BarsShell shell;
    shell.frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    // The newest child frame is the active one; the one made at start-up is first among the
    // children.
    auto* second = static_cast<TestChildFrame*>(shell.frame->MDIGetActive());
    auto* first = static_cast<TestChildFrame*>(shell.frame->children().front());
    ASSERT_NE(first, second);
    EXPECT_FALSE(second->sweep.IsWindowVisible());
    // Values outside the expected range, so the checks pass only if GetRange has written both.
    int lower = -1;
    int upper = -1;
    second->sweep.GetRange(lower, upper);
    EXPECT_EQ(0, lower);
    EXPECT_EQ(100, upper);
    RECT r;
    second->sweep.GetWindowRect(&r);
    // The width comes from the rectangle in OnCreate: 150 - 6 = 144.
    EXPECT_EQ(144, r.Width());
    // 140 lies above the range and is cut to 100 by the frame's handler, which answers 1.
    EXPECT_EQ(1, second->SendMessage(WM_USER + 109, 1, 140));
    EXPECT_EQ(100, second->sweep.GetPos());
    EXPECT_TRUE(second->sweep.IsWindowVisible());
    EXPECT_EQ(&second->status, second->sweep.GetParent());
    // Only the first view's text is changed, so the two status bars differ in the picture.
    static_cast<TestView*>(first->GetActiveView())->scanText = "SCAN";
    shell.frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
    const QRect a = first->subWindow()->geometry();
    const QRect b = second->subWindow()->geometry();
    EXPECT_FALSE(a.intersects(b)) << "tiled side by side";
    AfxRunIdleUpdate();
    pumpEvents();
    EXPECT_TRUE(shell.frame->widget()->grab().save(
        QString::fromStdString(reviewImagePath("window_child_frames.png"))));
    // A first parameter of 0 hides the bar; the 50 is not used.
    second->SendMessage(WM_USER + 109, 0, 50);
    EXPECT_FALSE(second->sweep.IsWindowVisible());
}

TEST(Bars, FramesGetTheirTimers)
{
    BarsShell shell;
    int ticks = 0;
    shell.frame->onMessage(WM_TIMER, [&ticks](WPARAM id, LPARAM) -> LRESULT {
        // A tick of timer 1 adds 1 and one of another timer adds 100, so a total below 100 shows
        // that no other id came in.
        ticks += id == 1 ? 1 : 100;
        return 0;
    });
    EXPECT_EQ(1u, shell.frame->SetTimer(1, 5));
    ASSERT_TRUE(pumpUntil([&] { return ticks >= 2; }));
    // The handler holds a reference to ticks, which is destroyed before shell, so the timer has to
    // be stopped before the test ends.
    EXPECT_TRUE(shell.frame->KillTimer(1));
    EXPECT_LT(ticks, 100);
}

TEST(Bars, WaitCursorsNest)
{
    std::vector<int> depths;
    {
        CWaitCursor outer;
        EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
        {
            CWaitCursor inner;
            // The plain function shares its count with the objects: the depth goes from 2 to 3 and
            // back to 2, and ending inner leaves 1.
            waitCursorScope(true);
            waitCursorScope(false);
        }
        EXPECT_NE(nullptr, QApplication::overrideCursor());
        EXPECT_EQ(1, waitCursorDepth());
    }
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_EQ(0, waitCursorDepth());
    // The hook is told the new depth at each change: 1 and 2 as the two objects begin, 1 and 0 as
    // they end. The extra end that follows adds no entry.
    WaitCursorHook previous = setWaitCursorHook([&depths](int d) { depths.push_back(d); });
    {
        CWaitCursor a;
        CWaitCursor b;
    }
    AfxEndWaitCursor();  // unbalanced: ignored
    setWaitCursorHook(previous);
    EXPECT_EQ((std::vector<int>{1, 2, 1, 0}), depths);
}

// The plain scope function that code below the window layer is given may run on a worker thread: there it leaves
// the cursor, which is the GUI thread's, alone.
TEST(Bars, AWaitCursorScopeOffTheGuiThreadDoesNothing)
{
    std::vector<int> depths;
    WaitCursorHook previous = setWaitCursorHook([&depths](int d) { depths.push_back(d); });
    // Starts at -1 so that the 0 expected below must have been written by the worker.
    int depthSeen = -1;
    std::thread worker([&depthSeen] {
        waitCursorScope(true);
        depthSeen = waitCursorDepth();
        waitCursorScope(false);
    });
    // Joining first makes it safe to read depthSeen and depths, and keeps the GUI thread's own
    // scope after the worker's.
    worker.join();
    waitCursorScope(true);
    waitCursorScope(false);
    // The hook refers to depths, so it is taken out before that vector goes.
    setWaitCursorHook(previous);
    EXPECT_EQ(0, depthSeen);
    EXPECT_EQ((std::vector<int>{1, 0}), depths) << "only the GUI thread's scope shows";
}

}  // namespace
