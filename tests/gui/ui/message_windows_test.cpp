// The status windows: a captioned text window and the reconnection status box.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CStaticMsgBoxDlg.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

// Both windows are created hidden with frame as owner, and the tests read their text, visibility
// and button state directly. What the status box reports ends up in frame.received. The notifier
// is shared by the process, so TearDown takes frame out again while it still exists: the fixture's
// members are destroyed after TearDown.
class MessageWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerNotifierStrings();
        getNotifier().setFrame(&frame);
    }
    void TearDown() override { getNotifier().setFrame(nullptr); }
    void click(CDialog& dlg, int id)
    {
        // The cast is unchecked, so id must name a button. click() runs the handler at once, but a
        // message it posts to the frame arrives with pumpEvents().
        static_cast<QAbstractButton*>(dlg.GetDlgItem(id)->widget())->click();
        pumpEvents();
    }
    RecordingWindow frame;
};

TEST_F(MessageWindowsTest, TextWindowShowsTextsAndStringsAndIgnoresNull)
{
    CMsgBoxDlg box(&frame);
    ASSERT_TRUE(box.Create(CMsgBoxDlg::IDD, &frame));
    EXPECT_FALSE(box.IsWindowVisible());  // created hidden
    box.SetWindowText("QTX2 Trigger Status");
    box.setText("Waiting for trigger event...");
    // The cast picks the text overload; null must leave the earlier text in place, which the next
    // read shows.
    box.setText(static_cast<const char*>(nullptr));
    std::string text;
    box.getText(text);
    EXPECT_EQ("Waiting for trigger event...", text);
    // The U suffix picks the overload that takes a string id and loads the text from the string
    // table.
    box.setText(61266U);
    box.getText(text);
    EXPECT_EQ("Trigger event detected - collecting data...", text);
    // No string is registered under id 1, so the fallback text appears instead of the previous
    // message.
    box.setText(1U);
    box.getText(text);
    EXPECT_EQ("Error - Unable to load message string!", text);
    EXPECT_EQ("QTX2 Trigger Status", box.GetWindowText());
}

TEST_F(MessageWindowsTest, EscapeHidesTheTextWindowWhichComesBack)
{
    CMsgBoxDlg box(&frame);
    ASSERT_TRUE(box.Create(CMsgBoxDlg::IDD, &frame));
    box.ShowWindow(SW_SHOW);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box.widget(), &escape);
    EXPECT_FALSE(box.IsWindowVisible());
    // Escape hides the window but keeps its handle, so the same object can be shown again without
    // a second Create().
    EXPECT_NE(nullptr, box.GetSafeHwnd());
    box.ShowWindow(SW_SHOW);
    EXPECT_TRUE(box.IsWindowVisible());
}

TEST_F(MessageWindowsTest, StatusBoxReportsOkAndCancelAndHides)
{
    CStaticMsgBoxDlg status(&frame);
    ASSERT_TRUE(status.Create(CStaticMsgBoxDlg::IDD, &frame));
    EXPECT_EQ("Dialog", status.GetWindowText());
    status.SetWindowText("QTX2_GUI");
    status.setTexts("Reconnecting to the QTX2 receiver...", "(Retry in 5 sec)");
    EXPECT_EQ("(Retry in 5 sec)", status.GetDlgItemText(CStaticMsgBoxDlg::IDC_SECOND_LINE));

    status.ShowWindow(SW_SHOW);
    click(status, IDOK);
    EXPECT_FALSE(status.IsWindowVisible());
    status.setTexts("Reconnecting to the QTX2 receiver...", "(Retry in 4 sec)");  // texts keep changing
    EXPECT_EQ("(Retry in 4 sec)", status.GetDlgItemText(CStaticMsgBoxDlg::IDC_SECOND_LINE));
    status.ShowWindow(SW_SHOW);
    click(status, IDCANCEL);
    EXPECT_FALSE(status.IsWindowVisible());
    status.ShowWindow(SW_SHOW);
    // Closing hides the box and posts nothing, so the list below must still hold just the two
    // button reports.
    EXPECT_TRUE(status.close());
    pumpEvents();
    EXPECT_FALSE(status.IsWindowVisible());
    // OK arrives as wParam 1, lParam 0, and Cancel as 0, 1, in the order of the clicks.
    const std::vector<Received> expected{{UWM_STATUS_BOX_CLOSED, 1, 0}, {UWM_STATUS_BOX_CLOSED, 0, 1}};
    EXPECT_EQ(expected, frame.received);  // close() reported nothing
}

TEST_F(MessageWindowsTest, StatusBoxButtonsFollowTheConnectionAttempt)
{
    CStaticMsgBoxDlg status(&frame);
    ASSERT_TRUE(status.Create(CStaticMsgBoxDlg::IDD, &frame));
    status.setButtonsEnabled(FALSE);
    EXPECT_FALSE(status.GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_FALSE(status.GetDlgItem(IDCANCEL)->IsWindowEnabled());
    status.setButtonsEnabled(TRUE);
    EXPECT_TRUE(status.GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_TRUE(status.GetDlgItem(IDCANCEL)->IsWindowEnabled());
}

}  // namespace
