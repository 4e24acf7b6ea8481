// Windows that show and hide by themselves while the user works (status windows): shown, brought to the front
// or given the focus, they leave the user's open menu open and the active window active.

#include "gui/window/ShellTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include <QApplication>
#include <QMenu>

#include <functional>
#include <string>

namespace {

using namespace shelltest;

TEST(StatusWindows, ShowingOrFocusingOneLeavesAnOpenMenuOpen)
{
    const struct {
        const char* name;
        DWORD style;
    } styles[] = {{"tool window taking no focus", WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE},
                  {"tool window", WS_EX_TOOLWINDOW}};
    for (const auto& style : styles) {
        StartedApp shell;
        QWidget* main = shell.frame->widget();
        main->show();
        main->activateWindow();
        pumpEvents();
        ControlsDialog status(shell.frame);
        ASSERT_TRUE(status.Create(IDD_TEST_CONTROLS, shell.frame));
        ASSERT_TRUE(status.ModifyStyleEx(0, style.style));
        EXPECT_EQ(style.style, status.GetExStyle());
        EXPECT_FALSE(status.IsWindowVisible()) << style.name;

        QMenu* menu = shell.frame->GetFrameMenu()->GetSubMenu(1)->menu();
        menu->popup(main->mapToGlobal(QPoint(20, 20)));
        pumpEvents();
        ASSERT_TRUE(menu->isVisible());
        const struct {
            const char* what;
            std::function<void()> act;
            bool shown;
        } steps[] = {
            {"shown", [&] { status.ShowWindow(SW_SHOWNA); }, true},
            {"brought to the front", [&] { status.ShowWindow(SW_SHOWNA); }, true},
            {"hidden", [&] { status.ShowWindow(SW_HIDE); }, false},
            {"shown again", [&] { status.ShowWindow(SW_SHOWNOACTIVATE); }, true},
            {"focused", [&] { status.SetFocus(); }, true},
        };
        for (const auto& step : steps) {
            if (std::string(step.what) == "focused" && (style.style & WS_EX_NOACTIVATE) == 0)
                continue;  // a window that takes the focus may take it when asked
            step.act();
            pumpEvents();
            EXPECT_EQ(step.shown, status.IsWindowVisible() != FALSE) << style.name << ", " << step.what;
            EXPECT_TRUE(menu->isVisible()) << style.name << ", " << step.what;
            EXPECT_EQ(main, QApplication::activeWindow()) << style.name << ", " << step.what;
        }
        menu->hide();
        status.DestroyWindow();
    }
}

}  // namespace
