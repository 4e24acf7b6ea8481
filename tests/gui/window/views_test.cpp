// The view's window events (size, key, wheel with the Ctrl flag, context menu), the scroll
// view's sizes and wheel scrolling, painting through OnDraw, the frame's accelerators and the
// application's event loop ending with its main window.

#include "gui/window/ShellTestSupport.h"
#include "support/PlatformPeer.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

namespace {

using namespace shelltest;

// Feeds a document view real Qt events and Windows-style messages, and checks what the view, its
// frame and the application do with them. ViewsShell brings up the application and opens a
// document whose view is an EventView; that view appends one Event for each override called, and
// ofKind later picks one field of one message kind out of the list. The meaning of the two number
// fields depends on the message, so the packing in the overrides and the expected values in the
// tests must change together. The last test uses LoopApp instead, because it needs the
// application's own event loop and its exit code.
struct Event {
    UINT message;
    UINT a;
    int b;
};

class EventView : public TestView {
public:
    std::vector<Event> events;
    BOOL wheelResult = TRUE;

protected:
    // Both sides go into one int, so 321 by 123 becomes 3210123; this stays unambiguous while the
    // height is below 10000.
    void OnSize(UINT type, int cx, int cy) override { events.push_back({WM_SIZE, type, cx * 10000 + cy}); }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override
    {
        // Adds 1000 to the repeat count when bit 14 of the flags is set: a first press gives 1, an
        // auto-repeated one 1001.
        events.push_back({WM_KEYDOWN, key, static_cast<int>(repeat + ((flags >> 14) & 1) * 1000)});
    }
    BOOL OnMouseWheel(UINT flags, short delta, POINT pt) override
    {
        events.push_back({WM_MOUSEWHEEL, flags, delta});
        (void)pt;
        // With TRUE the wheel stops here and nothing scrolls; with FALSE the base class handles
        // it, which the scrolling test needs.
        return wheelResult ? TRUE : TestView::OnMouseWheel(flags, delta, pt);
    }
    void OnContextMenu(CWnd* wnd, POINT pt) override
    {
        events.push_back({WM_CONTEXTMENU, wnd == this ? 1u : 0u, pt.x});
    }
};

struct ViewsShell {
    TestApp app;
    TestMainFrame* frame = nullptr;
    EventView* view = nullptr;
    ViewsShell()
    {
        EXPECT_TRUE(app.InitInstance());
        frame = app.frame();
        // A second template whose view records its events.
        auto* t = CMultiDocTemplate::create<TestDoc, TestChildFrame, EventView>(IDR_DOCTYPE);
        app.AddDocTemplate(t);
        t->OpenDocumentFile(std::string());
        // The cast is unchecked and relies on the document opened just above having made its
        // EventView the active view.
        view = static_cast<EventView*>(frame->GetActiveView());
        show(frame);
    }
};

// The member pointer selects which field to collect; order of arrival is kept, so a comparison
// also checks sequence and count.
template <typename T>
std::vector<T> ofKind(const std::vector<Event>& events, UINT message, T Event::*field)
{
    std::vector<T> out;
    for (const Event& e : events)
        if (e.message == message)
            out.push_back(e.*field);
    return out;
}

TEST(Views, WidgetEventsBecomeTheViewsMessages)
{
    ViewsShell shell;
    QWidget* w = shell.view->widget();
    // Setting up and showing the window may already have recorded events; clearing them lets the
    // checks below expect exact lists.
    shell.view->events.clear();
    w->resize(321, 123);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &key);
    // The last argument marks the key as auto-repeated, which has to arrive as bit 14 of the
    // flags.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(w, &repeated);
    const QPoint centre(50, 40);
    // An angle delta of 120 is one wheel notch, and the negative sign turns it towards the user;
    // the message must carry the same number.
    QWheelEvent ctrlWheel(centre, w->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &ctrlWheel);
    QWheelEvent plainWheel(centre, w->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &plainWheel);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, centre, w->mapToGlobal(centre));
    QCoreApplication::sendEvent(w, &menu);

    const std::vector<Event>& e = shell.view->events;
    EXPECT_EQ((std::vector<int>{321 * 10000 + 123}), ofKind(e, WM_SIZE, &Event::b));
    EXPECT_EQ((std::vector<UINT>{'E', VK_LEFT}), ofKind(e, WM_KEYDOWN, &Event::a));
    EXPECT_EQ((std::vector<int>{1, 1001}), ofKind(e, WM_KEYDOWN, &Event::b));  // bit 14: repeated
    EXPECT_EQ((std::vector<UINT>{MK_CONTROL, 0}), ofKind(e, WM_MOUSEWHEEL, &Event::a));
    EXPECT_EQ((std::vector<int>{-120, 120}), ofKind(e, WM_MOUSEWHEEL, &Event::b));
    EXPECT_EQ((std::vector<UINT>{1}), ofKind(e, WM_CONTEXTMENU, &Event::a));
    // The menu position arrives in screen coordinates, so the expected x is the mapped one and not
    // 50.
    EXPECT_EQ((std::vector<int>{w->mapToGlobal(centre).x()}), ofKind(e, WM_CONTEXTMENU, &Event::b));
}

TEST(Views, TheScrollViewScrollsItsTotalSizeWithTheWheel)
{
    ViewsShell shell;
    EventView* view = shell.view;
    view->widget()->resize(300, 200);
    // The last size is the line step, 20 pixels down, on which the wheel distance below depends.
    view->SetScrollSizes(MM_TEXT, SIZE{1000, 2000}, SIZE{}, SIZE{0, 20});
    EXPECT_EQ(1000, view->GetTotalSize().cx);
    view->wheelResult = FALSE;  // the scroll view's own wheel handling
    // The delta travels as the high word of the parameter; the cast keeps the 16-bit pattern of
    // -120 so that it reads back as negative.
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<std::uint16_t>(-120)), 0);
    EXPECT_EQ(60, view->GetScrollPosition().y);  // three lines
    view->ScrollToPosition(POINT{0, 5000});
    // A target past the end is clamped to the total height minus the visible height. For a view
    // 200 high that is about 1800, and the two bounds leave room for scroll bars and borders.
    EXPECT_GT(view->GetScrollPosition().y, 1700);
    EXPECT_LE(view->GetScrollPosition().y, 2000 - 150);
    // Drawing follows the scroll position.
    view->ScrollToPosition(POINT{0, 0});
    const int before = view->draws;
    // repaint() draws before it returns, unlike update(), so the counter can be compared at once.
    view->widget()->repaint();
    EXPECT_GT(view->draws, before);
    view->SetScaleToFitSize(SIZE{300, 200});
    EXPECT_TRUE(PlatformPeer::isScaleToFit(*view));
    EXPECT_EQ(0, view->GetScrollPosition().y);
    // The same notch that moved the view by 60 above must do nothing once the content is scaled to
    // fit.
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<std::uint16_t>(-120)), 0);
    EXPECT_EQ(0, view->GetScrollPosition().y);
}

TEST(Views, TheFramesAcceleratorsSendTheirCommands)
{
    ViewsShell shell;
    std::vector<std::string> keys;
    const QList<QShortcut*> shortcuts = shell.frame->widget()->findChildren<QShortcut*>();
    for (QShortcut* s : shortcuts)
        keys.push_back(s->key().toString().toStdString());
    // The order matters as well: the indexes used below take 0 as Ctrl+N and 1 as Ctrl+T.
    EXPECT_EQ((std::vector<std::string>{"Ctrl+N", "Ctrl+T", "Ctrl+R"}), keys);
    log().clear();
    shell.frame->onCommand(ID_SAVE_SETUP, [] { log().push_back("save setup"); });
    ASSERT_EQ(3, shortcuts.size());
    emit shortcuts[1]->activated();
    emit shortcuts[0]->activated();
    pumpEvents();
    EXPECT_EQ((std::vector<std::string>{"save setup"}), log());
    // One document comes from InitInstance, one from ViewsShell and one from the Ctrl+N shortcut.
    EXPECT_EQ(3u, shell.app.GetDocuments().size());  // Ctrl+N made one more
}

class LoopApp : public TestApp {
public:
    int ExitInstance() override
    {
        exited = true;
        return 7;
    }
    bool exited = false;
};

TEST(Views, TheEventLoopRunsUntilTheMainWindowCloses)
{
    MessageBoxRecorder boxes;
    LoopApp app;
    ASSERT_TRUE(app.InitInstance());
    app.GetDocuments().front()->SetModifiedFlag();
    // The first close is answered with Cancel and the second with No, which discards the change
    // and lets the window go.
    boxes.answers = {IDCANCEL, IDNO};
    app.m_pMainWnd->PostMessage(WM_CLOSE);  // cancelled: the program goes on
    // The second close waits until the loop has handled the first. The null check keeps a wrongly
    // accepted first close from crashing here, so the checks below can report it.
    QTimer::singleShot(50, [&app] {
        if (app.m_pMainWnd != nullptr)
            app.m_pMainWnd->PostMessage(WM_CLOSE);
    });
    // Run blocks until the main window is gone and passes on the 7 from ExitInstance.
    EXPECT_EQ(7, app.Run());
    EXPECT_TRUE(app.exited);
    EXPECT_EQ(2u, boxes.requests.size());
    EXPECT_EQ(nullptr, app.m_pMainWnd);
    EXPECT_EQ(0, TestDoc::alive);
    EXPECT_EQ(0, TestMainFrame::alive);
}

}  // namespace
