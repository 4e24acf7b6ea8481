// When controls notify their dialog: code that sets an edit's text notifies as the user's
// typing does; code that selects in a combo box or list box, or checks a button, does not.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include "qtx2gui/platform/window/CButton.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CEdit.h"
#include "qtx2gui/platform/window/CListBox.h"

#include <QKeyEvent>

namespace {

using Notes = std::vector<std::pair<int, int>>;

// QApplication::sendEvent handles each event before it returns, so the control has already reacted
// when this function ends. A line edit inserts the event's text rather than its key code, which is
// why typing passes both Qt::Key_5 and "5", while Qt::Key_Down needs no text.
void sendKey(CWnd* control, int key, const QString& text = QString())
{
    QWidget* w = control->widget();
    // Events sent directly skip the redirection that real key presses get, so a widget that
    // delegates its focus must be replaced by its proxy here or the key would miss the part that
    // handles it.
    if (w->focusProxy() != nullptr)
        w = w->focusProxy();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

struct TimingCase {
    const char* name;
    std::function<void(ControlsDialog&)> prepare;  // not recorded
    std::function<void(ControlsDialog&)> act;
    // Compared whole, so order and count both matter; an empty list demands complete silence.
    Notes expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TimingCase; failures then show the case name instead of raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotificationTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(NotificationTiming, ReachesTheDialogAsThePlatformSendsThem)
{
    const TimingCase& c = GetParam();
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_CONTROLS));
    dlg.ShowWindow(SW_SHOW);
    // Qt gives keyboard focus only inside the active window, so the focus cases depend on this and
    // on the pump that follows.
    dlg.widget()->activateWindow();
    pumpEvents();
    if (c.prepare)
        c.prepare(dlg);
    // Late notifications from showing or preparing must land before the clear, or they would count
    // against act. In "focus from edit to list" this discards the edit's EN_SETFOCUS and leaves
    // just EN_KILLFOCUS and LBN_SETFOCUS.
    pumpEvents();
    dlg.commands.clear();
    c.act(dlg);
    pumpEvents();
    EXPECT_EQ(c.expected, dlg.commands) << c.name;
    dlg.DestroyWindow();
}

// The cast gives null when the id belongs to another class, and the cases dereference the result
// unchecked, so the dialog template must keep a CEdit under this id. The three lookups below have
// the same precondition.
CEdit* edit(ControlsDialog& d)
{
    return dynamic_cast<CEdit*>(d.GetDlgItem(IDC_TEST_EDIT));
}
CComboBox* combo(ControlsDialog& d)
{
    return dynamic_cast<CComboBox*>(d.GetDlgItem(IDC_TEST_COMBO));
}
CListBox* list(ControlsDialog& d)
{
    return dynamic_cast<CListBox*>(d.GetDlgItem(IDC_TEST_LIST));
}
CButton* check(ControlsDialog& d)
{
    return dynamic_cast<CButton*>(d.GetDlgItem(IDC_TEST_CHECK));
}

const int E = IDC_TEST_EDIT;
const int C = IDC_TEST_COMBO;
const int L = IDC_TEST_LIST;

// Setting "12" twice must notify twice, although QLineEdit emits no textChanged for equal text.
// The cases with Key_Down first select row 0 by code, so the key has a next row to move to and
// causes one selection change.
INSTANTIATE_TEST_SUITE_P(
    Controls, NotificationTiming,
    ::testing::Values(
        TimingCase{"edit text set by code",
                   nullptr,
                   [](ControlsDialog& d) { edit(d)->SetWindowText("12"); },
                   {{E, EN_UPDATE}, {E, EN_CHANGE}}},
        TimingCase{"edit text set again unchanged",
                   [](ControlsDialog& d) { edit(d)->SetWindowText("12"); },
                   [](ControlsDialog& d) { edit(d)->SetWindowText("12"); },
                   {{E, EN_UPDATE}, {E, EN_CHANGE}}},
        TimingCase{"edit typed by the user",
                   [](ControlsDialog& d) { edit(d)->SetFocus(); },
                   [](ControlsDialog& d) { sendKey(edit(d), Qt::Key_5, QStringLiteral("5")); },
                   {{E, EN_UPDATE}, {E, EN_CHANGE}}},
        TimingCase{"combo selected by code", nullptr, [](ControlsDialog& d) { combo(d)->SetCurSel(1); }, {}},
        TimingCase{"combo selected by the user",
                   [](ControlsDialog& d) { combo(d)->SetCurSel(0); },
                   [](ControlsDialog& d) { sendKey(combo(d), Qt::Key_Down); },
                   {{C, CBN_SELCHANGE}}},
        TimingCase{"list selected by code", nullptr, [](ControlsDialog& d) { list(d)->SetCurSel(2); }, {}},
        TimingCase{"list selected by the user",
                   [](ControlsDialog& d) {
                       list(d)->SetFocus();
                       list(d)->SetCurSel(0);
                   },
                   [](ControlsDialog& d) { sendKey(list(d), Qt::Key_Down); },
                   {{L, LBN_SELCHANGE}}},
        TimingCase{
            "check box set by code", nullptr, [](ControlsDialog& d) { check(d)->SetCheck(BST_CHECKED); }, {}},
        TimingCase{"check box clicked",
                   nullptr,
                   [](ControlsDialog& d) { static_cast<QAbstractButton*>(check(d)->widget())->click(); },
                   {{IDC_TEST_CHECK, BN_CLICKED}}},
        TimingCase{"focus from edit to list",
                   [](ControlsDialog& d) { edit(d)->SetFocus(); },
                   [](ControlsDialog& d) { list(d)->SetFocus(); },
                   {{E, EN_KILLFOCUS}, {L, LBN_SETFOCUS}}},
        TimingCase{"focus from list to edit",
                   [](ControlsDialog& d) { list(d)->SetFocus(); },
                   [](ControlsDialog& d) { edit(d)->SetFocus(); },
                   {{L, LBN_KILLFOCUS}, {E, EN_SETFOCUS}}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here, so "combo selected by
        // code" becomes combo_selected_by_code; names must still differ after that. The cast keeps
        // negative char values out of std::isalnum, where they are undefined.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Nothing pumps events between the actions and the checks, so both handlers must run before
// click() and SetDlgItemText return. The edit's EN_UPDATE does not raise the count, since the
// handler is registered for EN_CHANGE alone.
TEST(ControlNotifications, ReachTheHandlerRegisteredForTheControl)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_CONTROLS));
    int clicks = 0;
    int changes = 0;
    dlg.onCommand(IDC_TEST_BUTTON, [&] { ++clicks; });
    dlg.onControl(IDC_TEST_EDIT, EN_CHANGE, [&] { ++changes; });
    static_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_TEST_BUTTON)->widget())->click();
    dlg.SetDlgItemText(IDC_TEST_EDIT, "x");
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(1, changes);
    dlg.DestroyWindow();
}

TEST(ControlNotifications, SubclassedControlKeepsNotifyingItsDialog)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_CONTROLS));
    CEdit mine;
    ASSERT_TRUE(mine.SubclassDlgItem(IDC_TEST_EDIT, &dlg));
    // The dialog's lookup must now yield the test's own object in place of the one it had for this
    // id.
    EXPECT_EQ(&mine, dlg.GetDlgItem(IDC_TEST_EDIT));
    dlg.commands.clear();
    mine.SetWindowText("7");
    EXPECT_EQ((Notes{{E, EN_UPDATE}, {E, EN_CHANGE}}), dlg.commands);
    dlg.DestroyWindow();
    // The test owns this object, so it outlives its window; destroying the dialog must clear its
    // handle.
    EXPECT_EQ(nullptr, mine.GetSafeHwnd());
}

}  // namespace
