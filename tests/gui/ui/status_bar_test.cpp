// The main frame's status bar: coloured panes, update handlers, double clicks, icons.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/source/ui/pagesdialogs/MMStatusBar.h"
#include "support/StatusBarRepaints.h"

#include <QImage>

namespace {

// Checks the status bar against a recording parent window. A position in this array is the pane's
// index, so 61247 is pane 1 and 61267 pane 4. The fixture registers the strings, creates the bar
// and then sets the indicators, in that order because the strings give the panes their text and
// width. Tests register handlers with the frame, call update() to run them, and read the result
// from the bar's panes and records.
const UINT kIndicators[] = {ID_SEPARATOR, 61247, 61252, 61249, 61267};

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStrings({{61247, "DISCONNECTED                       "},
                         {61252, "XXXXXXXXXX"},
                         {61249, "ALERT!"},
                         {61267, "ARC"},
                         {9601, "Connection state"}});
        ASSERT_TRUE(bar.Create(&frame));
        bar.widget()->setGeometry(0, 0, 700, 26);
        ASSERT_TRUE(bar.setIndicators(kIndicators, 5));
    }
    // One update pass. FALSE asks that panes without a handler are not disabled.
    void update() { bar.OnUpdateCmdUI(&frame, FALSE); }

    // Declared before the bar, so the bar is destroyed first, while its parent still exists.
    RecordingWindow frame;
    MMStatusBar bar;
};

TEST_F(StatusBarTest, PaneWidthsComeFromTheIndicatorStrings)
{
    EXPECT_EQ(5, bar.GetCount());
    EXPECT_EQ(3, bar.CommandToIndex(61249));
    RECT alert;
    RECT arc;
    bar.GetItemRect(3, &alert);
    bar.GetItemRect(4, &arc);
    EXPECT_GT(alert.Width(), arc.Width());
    // A pane is as wide as its string plus 6 pixels.
    EXPECT_EQ(bar.GetTextWidth("ALERT!") + 6, alert.Width());
    // No string is registered for 9699, so the whole call fails.
    const UINT missing[] = {ID_SEPARATOR, 9699};
    EXPECT_FALSE(bar.setIndicators(missing, 2));
}

TEST_F(StatusBarTest, ColouredPaneKeepsItsColourWhenItsTextEmpties)
{
    bool alerts = true;
    frame.onUpdate(61249, [&](CCmdUI* ui) {
        ui->SetText(alerts ? "ALERT!" : "");
        if (alerts)
            static_cast<MMStatusBar*>(ui->m_pOther)
                ->setPaneBkColor(static_cast<int>(ui->m_nIndex), RGB(255, 215, 0));
    });
    update();
    const MMStatusBar::PaneRecord* r = bar.findRecord(3);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(static_cast<LONG>(RGB(255, 215, 0)), r->bkColor);
    EXPECT_EQ("ALERT!", r->text);
    // The handler holds this flag by reference: the next pass empties the text and sets no colour,
    // so the colour checked below is the one kept in the pane's record.
    alerts = false;
    update();
    EXPECT_EQ("", bar.findRecord(3)->text);
    EXPECT_EQ(static_cast<LONG>(RGB(255, 215, 0)), bar.findRecord(3)->bkColor);
    EXPECT_TRUE(bar.GetPaneStyle(3) & SBPS_OWNERDRAW);
}

TEST_F(StatusBarTest, SameTextOnAColouredPaneCausesNoRepaint)
{
    const int before = statusbarrepaints::count();  // the bar's since it was made: none
    bar.setPaneBkColor(4, RGB(128, 0, 0));
    bar.setPaneTextColor(4, RGB(255, 255, 255));
    ASSERT_NE(nullptr, bar.findRecord(4));
    EXPECT_EQ(RGB(255, 255, 255), bar.findRecord(4)->textColor);
    frame.onUpdate(61267, [](CCmdUI* ui) { ui->SetText("ARC"); });
    bar.setPaneTextColor(4, RGB(255, 255, 255));
    update();  // "ARC" was the pane's text when coloured: unchanged
    EXPECT_EQ(0, statusbarrepaints::count() - before);
    // Going from "ARC" to an empty text costs one repaint; the second update finds the text
    // already empty and adds none.
    frame.onUpdate(61267, [](CCmdUI* ui) { ui->SetText(""); });
    update();
    update();
    EXPECT_EQ(1, statusbarrepaints::count() - before);
}

TEST_F(StatusBarTest, PanesWithoutAHandlerStayAsTheyAre)
{
    // Enable(FALSE) shows up as the disabled style and SetCheck(1) as the popped-out one.
    frame.onUpdate(61247, [](CCmdUI* ui) {
        ui->SetText("CONNECTED(127.0.0.1)");
        ui->Enable(FALSE);
        ui->SetCheck(1);
    });
    update();
    EXPECT_EQ("CONNECTED(127.0.0.1)", bar.GetPaneText(1));
    EXPECT_TRUE(bar.GetPaneStyle(1) & SBPS_DISABLED);
    EXPECT_TRUE(bar.GetPaneStyle(1) & SBPS_POPOUT);
    EXPECT_EQ("XXXXXXXXXX", bar.GetPaneText(2));
    EXPECT_FALSE(bar.GetPaneStyle(2) & SBPS_DISABLED);
}

TEST_F(StatusBarTest, DoubleClickSendsThePanesCommandToTheParent)
{
    RECT r;
    bar.GetItemRect(2, &r);
    bar.doubleClickAt(r.left + 3, r.top + 3);
    ASSERT_EQ(1u, frame.received.size());
    // The command carries the pane's own id, 61252 for pane 2, and no further parameter.
    EXPECT_EQ((Received{WM_COMMAND, 61252, 0}), frame.received[0]);
    bar.doubleClickAt(-50, -50);  // outside every pane
    EXPECT_EQ(1u, frame.received.size());
}

TEST_F(StatusBarTest, TooltipsIconsAndWidths)
{
    const std::string png = reviewImagePath("pane-icon.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    const HICON icon = LoadIconFromFile(png);
    ASSERT_NE(nullptr, icon);
    const UINT tips[] = {0, 9601, 0, 0, 0};
    const HICON icons[] = {nullptr, nullptr, icon, nullptr, nullptr};
    // Replaces the fixture's indicators. The tip and icon arrays run parallel to the ids, so pane
    // 1 gets string 9601 as its tip and pane 2 the icon.
    ASSERT_TRUE(bar.setIndicators(kIndicators, 5, tips, icons));
    RECT pane;
    bar.GetItemRect(1, &pane);
    EXPECT_EQ("Connection state", bar.tipAt(pane.left + 2, pane.top + 2));
    RECT withIcon;
    bar.GetItemRect(2, &withIcon);
    EXPECT_EQ(bar.GetTextWidth("XXXXXXXXXX") + 6 + SMALL_ICON_WIDTH, withIcon.Width());
    frame.onUpdate(61267, [&](CCmdUI* ui) {
        // The cast relies on the bar passing its own MMStatusCmdUI to handlers; icon and tip are
        // not part of plain CCmdUI.
        auto* pane = static_cast<MMStatusCmdUI*>(ui);
        pane->setIcon(icon);
        pane->setTipText("Transient");
    });
    update();
    RECT arc;
    bar.GetItemRect(4, &arc);
    // An icon set by a handler resizes the pane to text plus icon, without the 6 pixels that
    // setIndicators adds above.
    EXPECT_EQ(bar.GetTextWidth("ARC") + SMALL_ICON_WIDTH, arc.Width());
    EXPECT_EQ("Transient", bar.GetPaneTipText(4));
    EXPECT_EQ(nullptr, LoadIconFromFile("/nonexistent/icon.png"));
}

}  // namespace
