// Command routing: a command reaching the main frame runs the first handler on the route
// active view, its document, its child frame, the main frame, the application; OnCommand
// overrides see commands first; posts take the same route; a command posted to a view starts
// at the view; a dialog without a parent and a dialog's menu bar reach the main frame's route.

#include "gui/window/ShellTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include <QMenuBar>

namespace {

using namespace shelltest;

enum Level { View = 1, Doc = 2, Child = 4, Main = 8, App = 16 };

struct RoutingShell : StartedApp {
    CMDIChildWnd* child = nullptr;
    TestView* view = nullptr;
    CDocument* doc = nullptr;
    RoutingShell()
    {
        child = frame->MDIGetActive();
        view = static_cast<TestView*>(child->GetActiveView());
        doc = view->GetDocument();
    }
    void handleAt(int levels, UINT id)
    {
        auto add = [id](CCmdTarget* t, const char* name) {
            t->onCommand(id, [name] { log().push_back(name); });
        };
        if (levels & View)
            add(view, "view");
        if (levels & Doc)
            add(doc, "doc");
        if (levels & Child)
            add(child, "child");
        if (levels & Main)
            add(frame, "main");
        if (levels & App)
            add(&app, "app");
    }
};

TEST(Routing, TheFirstHandlerOnTheRouteRunsTheCommand)
{
    struct Case {
        int levels;
        const char* runs;
    };
    const Case cases[] = {
        {View | Doc | Child | Main | App, "view"},
        {Doc | Child | Main | App, "doc"},
        {Child | Main | App, "child"},
        {Main | App, "main"},
        {App, "app"},
        {Doc | App, "doc"},
        {View | Main, "view"},
        {Child | App, "child"},
        {0, ""},
    };
    for (const Case& c : cases) {
        RoutingShell shell;
        shell.handleAt(c.levels, ID_SHARED_CMD);
        shell.frame->SendMessage(WM_COMMAND, ID_SHARED_CMD);
        EXPECT_EQ(c.runs, log().empty() ? std::string() : log().front()) << "levels " << c.levels;
        EXPECT_LE(log().size(), 1u);
    }
}

TEST(Routing, PostedCommandsTakeTheWholeRoute)
{
    RoutingShell shell;
    // As the program posts them to its main frame: the document's own commands reach it.
    shell.frame->PostMessage(WM_COMMAND, ID_DOC_CMD);
    shell.frame->PostMessage(WM_COMMAND, ID_APP_CMD);
    shell.frame->PostMessage(WM_COMMAND, ID_CHILD_CMD);
    pumpEvents();
    EXPECT_EQ((std::vector<std::string>{"doc", "app", "child"}), log());
}

TEST(Routing, WithoutADocumentWindowOnlyTheFrameAndApplicationHandle)
{
    RoutingShell shell;
    shell.handleAt(View | Doc | Child | Main | App, ID_SHARED_CMD);
    shell.doc->OnCloseDocument();
    pumpEvents();
    ASSERT_EQ(nullptr, shell.frame->MDIGetActive());
    shell.frame->SendMessage(WM_COMMAND, ID_DOC_CMD);
    shell.frame->SendMessage(WM_COMMAND, ID_SHARED_CMD);
    shell.frame->SendMessage(WM_COMMAND, ID_APP_CMD);
    EXPECT_EQ((std::vector<std::string>{"main", "app"}), log());
}

// A main frame whose OnCommand takes commands with code 7 (as a router of events would).
class RouterFrame : public TestMainFrame {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(LOWORD(wParam));
        if (HIWORD(wParam) == 7) {
            log().push_back("router");
            return TRUE;
        }
        return TestMainFrame::OnCommand(wParam, lParam);
    }
    std::vector<UINT> seen;
};

TEST(Routing, OnCommandOverridesSeeEverythingFirst)
{
    TestApp app;
    log().clear();
    auto* frame = new RouterFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    app.m_pMainWnd = frame;
    app.AddDocTemplate(CMultiDocTemplate::create<TestDoc, TestChildFrame, TestView>(IDR_DOCTYPE));
    app.OnFileNew();
    auto* view = static_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(nullptr, view);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DOC_CMD, 7));  // an id with a handler, taken first
    frame->SendMessage(WM_COMMAND, ID_DOC_CMD);
    EXPECT_EQ((std::vector<std::string>{"router", "doc"}), log());
    EXPECT_EQ((std::vector<UINT>{ID_DOC_CMD, ID_DOC_CMD}), frame->seen);
    // A command sent to the view enters its OnCommand, then the view and its document.
    log().clear();
    view->SendMessage(WM_COMMAND, ID_VIEW_CMD);
    view->PostMessage(WM_COMMAND, ID_DOC_CMD);
    view->PostMessage(WM_COMMAND, ID_MAIN_CMD);  // starts at the view: the frame's handler is not on it
    pumpEvents();
    EXPECT_EQ((std::vector<std::string>{"view", "doc"}), log());
    EXPECT_EQ((std::vector<UINT>{ID_VIEW_CMD, ID_DOC_CMD, ID_MAIN_CMD}), view->seen);
}

TEST(Routing, ADialogWithoutParentPostsToTheMainFrameRoute)
{
    RoutingShell shell;
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_TEST_CONTROLS));
    ASSERT_EQ(shell.frame, dialog.GetParent());
    dialog.GetParent()->PostMessage(WM_COMMAND, ID_DOC_CMD);  // a sheet's apply command
    pumpEvents();
    EXPECT_EQ((std::vector<std::string>{"doc"}), log());
    dialog.DestroyWindow();
}

TEST(Routing, ADialogsMenuBarSendsToTheDialogThenToTheMainFrame)
{
    RoutingShell shell;
    RegisterMenuResource(181, {MenuItemDef::popup("&File", {MenuItemDef::command(57601, "&Open..."),
                                                            MenuItemDef::command(ID_DOC_CMD, "&Options")})});
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_TEST_CONTROLS));
    dialog.onCommand(57601, [] { log().push_back("dialog"); });
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(181));
    ASSERT_TRUE(dialog.SetMenu(&menu));
    auto* bar = dialog.widget()->findChild<QMenuBar*>();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(1, bar->actions().size());
    QMenu* file = bar->actions().front()->menu();
    file->actions().at(0)->trigger();
    file->actions().at(1)->trigger();
    pumpEvents();
    EXPECT_EQ((std::vector<std::string>{"dialog", "doc"}), log());
    dialog.SetMenu(nullptr);
    dialog.DestroyWindow();
}

}  // namespace
