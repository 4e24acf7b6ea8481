// Documents and views: hints to every view but the sender, activation of the views with their
// child frames, window numbers in captions, closing (asking first when modified, the last view
// closing the document), views and frames closed from inside their own handlers, and posts to
// windows that are gone.

#include "gui/window/ShellTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

namespace {

using namespace shelltest;

// Runs documents, views and child frames inside a StartedApp, which begins with one of each. The
// tests send commands and closes through the frames, then read the result from the hints the views
// recorded, the captions, and the alive counts of documents, views and child frames. Closing has
// two stages: the objects outlive the handler that closes them and are gone after pumpEvents, so a
// count of zero is checked only after that call. Where a modified document is closed, a
// MessageBoxRecorder gives the answer and keeps the question.
TEST(Documents, NewWindowAddsAViewThatGetsEveryHintButItsOwn)
{
    StartedApp shell;
    TestView* first = shell.activeView();
    CDocument* doc = first->GetDocument();
    ASSERT_EQ(1u, first->hints.size());  // the initial update: hint 0 from nobody
    EXPECT_EQ(nullptr, first->hints[0].sender);
    EXPECT_EQ(0, first->hints[0].hint);
    shell.frame->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    TestView* second = shell.activeView();
    ASSERT_NE(first, second);
    EXPECT_EQ(doc, second->GetDocument());
    EXPECT_EQ(2u, doc->GetViews().size());
    // The numbers appear once the document has two windows, so the first frame's caption changes
    // as well.
    EXPECT_EQ("Capture CSV1:1", first->GetParentFrame()->GetWindowText());
    EXPECT_EQ("Capture CSV1:2", second->GetParentFrame()->GetWindowText());
    // Emptied so that the updates from creating the views do not count.
    first->hints.clear();
    second->hints.clear();
    // The sender is passed over: 14 reaches the second view alone, 2 has no sender and reaches
    // both. That makes one hint in the first view and two in the second, in call order.
    doc->UpdateAllViews(first, 14);
    doc->UpdateAllViews(nullptr, 2);
    EXPECT_EQ(1u, first->hints.size());
    ASSERT_EQ(2u, second->hints.size());
    EXPECT_EQ(first, second->hints[0].sender);
    EXPECT_EQ(14, second->hints[0].hint);
    EXPECT_EQ(2, second->hints[1].hint);
}

TEST(Documents, ActiveFlagsFollowTheActiveChildFrame)
{
    StartedApp shell;
    TestView* first = shell.activeView();
    EXPECT_TRUE(first->active);
    shell.frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    TestView* second = shell.activeView();
    EXPECT_TRUE(second->active);
    EXPECT_FALSE(first->active);
    // Activating the frame must by itself move the view flags, the active document and the main
    // caption.
    static_cast<CMDIChildWnd*>(first->GetParentFrame())->MDIActivate();
    EXPECT_TRUE(first->active);
    EXPECT_FALSE(second->active);
    EXPECT_EQ(first->GetDocument(), shell.frame->GetActiveDocument());
    EXPECT_EQ("QTX2_GUI - Capture CSV1", shell.frame->GetWindowText());
    // The application losing the focus deactivates nothing.
    shell.frame->ShowWindow(SW_SHOW);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    pumpEvents();
    EXPECT_TRUE(first->active);
    EXPECT_EQ(first, shell.frame->GetActiveView());
}

TEST(Documents, ClosingAModifiedDocumentAsksFirst)
{
    struct Case {
        int answer;
        bool closed;
    };
    // Each answer gets a new shell, so the alive counts start at 1 again. Only IDCANCEL leaves
    // them there; IDNO and IDYES both bring them to 0.
    for (const Case c : {Case{IDCANCEL, false}, Case{IDNO, true}, Case{IDYES, true}}) {
        StartedApp shell;
        MessageBoxRecorder boxes;
        boxes.answers.push_back(c.answer);
        CDocument* doc = shell.activeView()->GetDocument();
        doc->SetModifiedFlag();
        shell.frame->MDIGetActive()->SendMessage(WM_CLOSE);  // the child's close box
        pumpEvents();
        ASSERT_EQ(1u, boxes.requests.size());
        EXPECT_EQ("Save changes to Capture CSV1?", boxes.requests[0].text);
        // The mask drops the icon bits, so only the set of buttons is compared.
        EXPECT_EQ(MB_YESNOCANCEL, boxes.requests[0].type & MB_TYPEMASK);
        EXPECT_EQ(c.closed ? 0 : 1, TestDoc::alive) << c.answer;
        EXPECT_EQ(c.closed ? 0 : 1, TestView::alive);
        EXPECT_EQ(c.closed ? 0 : 1, TestChildFrame::alive);
    }
}

TEST(Documents, TheLastViewClosingClosesTheDocument)
{
    StartedApp shell;
    MessageBoxRecorder boxes;
    shell.frame->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    CDocument* doc = shell.activeView()->GetDocument();
    // Marked as modified before the first close, so the absence of a question there comes from the
    // other window and not from an unchanged document.
    doc->SetModifiedFlag();
    // Another window still shows the document: no question, the document stays.
    shell.frame->MDIGetActive()->SendMessage(WM_CLOSE);
    pumpEvents();
    EXPECT_TRUE(boxes.requests.empty());
    ASSERT_EQ(1, TestDoc::alive);
    // With one window left, the caption loses its number.
    EXPECT_EQ("Capture CSV1", shell.frame->MDIGetActive()->GetWindowText());
    boxes.answers.push_back(IDNO);
    shell.frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    pumpEvents();
    EXPECT_EQ(1u, boxes.requests.size());
    EXPECT_EQ(0, TestDoc::alive);
    EXPECT_EQ(0, TestView::alive);
    EXPECT_EQ(nullptr, shell.frame->MDIGetActive());
}

TEST(Documents, AChildFrameClosedFromItsOwnViewsHandlerGoesAfterTheHandler)
{
    StartedApp shell;
    TestView* view = shell.activeView();
    bool stillThere = false;
    view->onCommand(ID_VIEW_CMD, [view, &stillThere] {
        view->GetParentFrame()->SendMessage(WM_CLOSE);
        // The view, its frame and its document are all still objects here.
        view->scanText = "closing";
        stillThere = view->GetParentFrame() != nullptr && TestView::alive == 1 && TestDoc::alive == 1;
    });
    // Sent to the main frame, the command is routed to the active view, whose handler closes its
    // own frame.
    shell.frame->SendMessage(WM_COMMAND, ID_VIEW_CMD);
    EXPECT_TRUE(stillThere);
    pumpEvents();
    EXPECT_EQ(0, TestView::alive);
    EXPECT_EQ(0, TestChildFrame::alive);
    EXPECT_EQ(0, TestDoc::alive);
    // A document closing itself from its own handler.
    shell.frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    CDocument* second = shell.frame->GetActiveDocument();
    ASSERT_NE(nullptr, second);
    second->onCommand(ID_SHARED_CMD, [second] {
        second->OnCloseDocument();
        second->SetModifiedFlag(FALSE);  // the document itself is still an object
    });
    shell.frame->SendMessage(WM_COMMAND, ID_SHARED_CMD);
    // Still 1 although the handler has returned: the deletion waits for pumpEvents.
    EXPECT_EQ(1, TestDoc::alive);
    pumpEvents();
    EXPECT_EQ(0, TestDoc::alive);
}

TEST(Documents, PostsToAClosedViewOrDialogAreDropped)
{
    StartedApp shell;
    TestView* view = shell.activeView();
    // Copied while the view exists, since view must not be used after the events have run.
    const HWND handle = view->GetSafeHwnd();
    bool ran = false;
    view->onCommand(32803, [&ran] { ran = true; });
    // The post is accepted and queued; the close comes before the queue is run, so the handler
    // must not be called.
    EXPECT_TRUE(view->PostMessage(WM_COMMAND, 32803));
    view->GetDocument()->OnCloseDocument();
    pumpEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(::PostMessage(handle, WM_COMMAND, 32803));

    ControlsDialog page;
    ASSERT_TRUE(page.Create(IDD_TEST_CONTROLS));
    page.onCommand(57601, [&ran] { ran = true; });
    EXPECT_TRUE(page.PostMessage(WM_COMMAND, 57601));
    // Unlike the view, page is still an object after this; losing its window is enough to drop the
    // post.
    page.DestroyWindow();
    pumpEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
