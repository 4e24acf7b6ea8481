// Update-UI: menu items just before their popup opens, tool buttons and status panes in the
// idle pass, each along its frame's route. Without any handler a menu item or button is
// disabled and a pane is left as it is.

#include "gui/window/ShellTestSupport.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

using namespace shelltest;

struct UpdateUiShell : StartedApp {
    // The popup `index` of the frame's menu, updated as when it opens.
    QMenu* openPopup(int index) const
    {
        QMenu* popup = frame->GetFrameMenu()->GetSubMenu(index)->menu();
        initMenuPopup(popup);
        return popup;
    }
};

QAction* entry(QMenu* popup, UINT id)
{
    for (QAction* a : popup->actions())
        if (commandIdOf(a) == id)
            return a;
    return nullptr;
}

TEST(UpdateUI, MenuItemsFollowTheRouteWhenTheirPopupOpens)
{
    UpdateUiShell shell;
    TestView* view = shell.activeView();
    view->onUpdate(ID_SHARED_CMD, [](CCmdUI* ui) {
        ui->Enable(FALSE);
        ui->SetText("Time &Plot (TRK)");
    });
    shell.frame->onCommand(ID_SHARED_CMD, [] {});
    view->onUpdate(ID_CHILD_CMD, [](CCmdUI* ui) { ui->SetRadio(TRUE); });
    struct Row {
        UINT id;
        bool enabled;
        bool checked;
        const char* text;
    };
    const Row rows[] = {
        {ID_VIEW_CMD, true, false, "&Table (TRK)"},  // a command handler and no update handler
        {ID_SHARED_CMD, false, false, "Time &Plot (TRK)"},  // the view's update handler wins over the frame
        {ID_NOBODY_CMD, false, false, "&Smith Chart"},  // no handler at all
        {ID_DOC_CMD, true, true, "&Options..."},  // the update only checks: enabled by its handler
        {ID_CHILD_CMD, true, true, "C&hild"},  // radio mark from the view, command from the frame
    };
    QMenu* mode = shell.openPopup(1);
    EXPECT_NE(nullptr, entry(mode, ID_CHILD_CMD)->actionGroup());  // drawn as a radio item
    for (const Row& r : rows) {
        QAction* a = entry(mode, r.id);
        ASSERT_NE(nullptr, a) << r.id;
        EXPECT_EQ(r.enabled, a->isEnabled()) << r.id;
        EXPECT_EQ(r.checked, a->isChecked()) << r.id;
        EXPECT_EQ(r.text, a->text().toStdString()) << r.id;
    }
    // The Window menu: its commands need an active child, and it lists the windows.
    QMenu* window = shell.openPopup(2);
    EXPECT_TRUE(entry(window, ID_WINDOW_NEW)->isEnabled());
    QAction* listed = entry(window, AFX_IDM_FIRST_MDICHILD);
    ASSERT_NE(nullptr, listed);
    EXPECT_EQ("&1 Capture CSV1", listed->text().toStdString());
    EXPECT_TRUE(listed->isChecked());
    shell.openPopup(2);
    EXPECT_EQ(window->actions().size(), 5) << "the list is rebuilt, not appended again";
}

TEST(UpdateUI, TheFramesInitMenuPopupMayDeleteItemsAfterTheUpdate)
{
    UpdateUiShell shell;
    shell.frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    pumpEvents();
    QMenu* tools = shell.openPopup(2);  // menu 128: Tools
    EXPECT_EQ(nullptr, entry(tools, ID_IO_EDITOR));
    ASSERT_NE(nullptr, entry(tools, ID_MAIN_CMD));
    EXPECT_TRUE(entry(tools, ID_MAIN_CMD)->isEnabled());
    // A bar's id as a command shows and hides the bar, with its check.
    QMenu* viewMenu = shell.openPopup(1);
    QAction* toolbar = entry(viewMenu, AFX_IDW_TOOLBAR);
    EXPECT_TRUE(toolbar->isChecked());
    shell.frame->SendMessage(WM_COMMAND, AFX_IDW_TOOLBAR);
    EXPECT_FALSE(shell.frame->standard.IsVisible());
    shell.openPopup(1);
    EXPECT_FALSE(toolbar->isChecked());
    EXPECT_TRUE(toolbar->isEnabled());
    shell.frame->SendMessage(WM_COMMAND, AFX_IDW_TOOLBAR);
    EXPECT_TRUE(shell.frame->standard.IsVisible());
}

TEST(UpdateUI, ButtonsAreUpdatedWhenIdle)
{
    UpdateUiShell shell;
    TestView* view = shell.activeView();
    view->onUpdate(ID_SHARED_CMD, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetRadio(TRUE);
    });
    AfxRunIdleUpdate();
    struct Row {
        CToolBar* bar;
        UINT id;
        UINT state;
    };
    const Row open[] = {
        {&shell.frame->graph, ID_VIEW_CMD, 0},
        {&shell.frame->graph, ID_SHARED_CMD, TBBS_CHECKED},
        {&shell.frame->graph, ID_NOBODY_CMD, TBBS_DISABLED},
        {&shell.frame->options, ID_DOC_CMD, TBBS_CHECKED},
        {&shell.frame->options, 1388, TBBS_DISABLED},
        {&shell.frame->scan, ID_MAIN_CMD, 0},
        {&shell.frame->standard, ID_NEW_CTRL_N, 0},
    };
    for (const Row& r : open)
        EXPECT_EQ(r.state, r.bar->GetButtonState(r.id)) << r.id;
    // With no document window the view's and document's buttons have no handler any more.
    shell.frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    pumpEvents();
    AfxRunIdleUpdate();
    EXPECT_EQ(TBBS_DISABLED, shell.frame->graph.GetButtonState(ID_VIEW_CMD));
    EXPECT_EQ(TBBS_DISABLED | TBBS_CHECKED, shell.frame->options.GetButtonState(ID_DOC_CMD));
    EXPECT_EQ(0u, shell.frame->scan.GetButtonState(ID_MAIN_CMD));
}

TEST(UpdateUI, EachChildFramesPanesFollowItsOwnView)
{
    UpdateUiShell shell;
    TestView* first = shell.activeView();
    shell.frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    TestView* second = shell.activeView();
    first->scanText = "SCAN";
    second->scanText = "IDLE";
    auto* firstFrame = static_cast<TestChildFrame*>(first->GetParentFrame());
    auto* secondFrame = static_cast<TestChildFrame*>(second->GetParentFrame());
    firstFrame->status.SetPaneText(2, "left alone");
    AfxRunIdleUpdate();
    EXPECT_EQ("SCAN", firstFrame->status.GetPaneText(1));
    EXPECT_EQ("IDLE", secondFrame->status.GetPaneText(1));
    EXPECT_EQ("left alone", firstFrame->status.GetPaneText(2));  // no handler: unchanged
    EXPECT_EQ("DISCONNECTED", shell.frame->status.GetPaneText(1));
    shell.frame->connected = true;
    second->onUpdate(ID_INDICATOR_SCAN, [](CCmdUI* ui) { ui->Enable(FALSE); });
    AfxRunIdleUpdate();
    EXPECT_EQ("CONNECTED(host)", shell.frame->status.GetPaneText(1));
    EXPECT_TRUE(secondFrame->status.GetPaneStyle(1) & SBPS_DISABLED);
    EXPECT_FALSE(firstFrame->status.GetPaneStyle(1) & SBPS_DISABLED);
}

}  // namespace
