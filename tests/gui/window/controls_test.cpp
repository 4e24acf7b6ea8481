// List boxes with multiple selection and tab stops, combo boxes, and the report list view.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CEdit.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/CListCtrl.h"
#include "qtx2gui/platform/window/CProgressCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>

namespace {

// Drives the list box, combo box, radio button, progress bar and report list view wrappers in a
// dialog made from IDD_TEST_CONTROLS, and checks their Win32-style return values. The fixture
// creates the dialog before each test and destroys it afterwards. Most controls are fetched with
// GetDlgItem and cast to their wrapper class, and a failed cast ends the test before the pointer
// is used. What the controls report arrives in the dialog's commands and notifies, which the tests
// read back. The last test has a dialog of its own, destroyed halfway through by a handler.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dlg.Create(IDD_TEST_CONTROLS)); }
    void TearDown() override { dlg.DestroyWindow(); }
    ControlsDialog dlg;
};

TEST_F(ControlsTest, ListBoxMultipleSelection)
{
    auto* list = dynamic_cast<CListBox*>(dlg.GetDlgItem(IDC_TEST_LIST));
    ASSERT_NE(nullptr, list);
    // SetSel and GetSelItems need a multiple-selection list, so the mode is switched on the Qt
    // widget before anything else; the same mode makes SetCurSel fail below.
    static_cast<QListWidget*>(list->widget())->setSelectionMode(QAbstractItemView::MultiSelection);
    list->ResetContent();
    for (const char* line : {"13.56\t1\t0", "27.12\t2\t0", "40.68\t3\t0", "2.00\t1\t0"})
        list->AddString(line);
    EXPECT_TRUE(list->SetTabStops(16));
    EXPECT_EQ(4, list->GetCount());
    EXPECT_EQ(0, list->SetSel(1));
    EXPECT_EQ(0, list->SetSel(3));
    EXPECT_EQ(2, list->GetSelCount());
    EXPECT_EQ((std::vector<int>{1, 3}), list->GetSelItems());
    EXPECT_EQ(LB_ERR, list->SetCurSel(0));  // single-selection only
    EXPECT_EQ(0, list->SetSel(-1, FALSE));
    EXPECT_EQ(0, list->GetSelCount());
    EXPECT_EQ("27.12\t2\t0", list->GetText(1));
    EXPECT_EQ(2, list->FindStringExact(-1, "40.68\t3\t0"));
    // A prefix is enough here: "2.0" passes over "27.12" in row 1, whose second character differs,
    // and finds "2.00" in row 3.
    EXPECT_EQ(3, list->FindString(-1, "2.0"));
    // The return value is the number of rows left, 4 - 1 = 3, so index 5 is then out of range.
    EXPECT_EQ(3, list->DeleteString(0));
    EXPECT_EQ(LB_ERR, list->DeleteString(5));
    EXPECT_TRUE(dlg.commands.empty());  // nothing from code
}

TEST_F(ControlsTest, ComboBoxFindsSelectsAndKeepsSortedItems)
{
    auto* combo = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_TEST_COMBO));
    ASSERT_NE(nullptr, combo);
    combo->ResetContent();
    // Set before the strings are added, so that they land in order: us, ms, s become ms, s, us,
    // and the indices below are sorted positions.
    combo->widget()->setProperty("sorted", true);
    for (const char* s : {"us", "ms", "s"})
        combo->AddString(s);
    EXPECT_EQ("ms", combo->GetLBText(0));
    EXPECT_EQ("s", combo->GetLBText(1));
    EXPECT_EQ("us", combo->GetLBText(2));
    EXPECT_EQ(CB_ERR, combo->GetCurSel());  // adding selects nothing
    // The prefix is matched without regard to case, and the item found is also selected.
    EXPECT_EQ(2, combo->SelectString(-1, "U"));
    EXPECT_EQ(2, combo->GetCurSel());
    EXPECT_EQ(1, combo->FindStringExact(-1, "S"));
    EXPECT_EQ(CB_ERR, combo->FindStringExact(-1, "min"));
    combo->SetItemData(1, 1000000);
    EXPECT_EQ(1000000u, combo->GetItemData(1));
    // Clearing the selection returns CB_ERR although it succeeds.
    EXPECT_EQ(CB_ERR, combo->SetCurSel(-1));
    EXPECT_EQ(CB_ERR, combo->GetCurSel());
}

TEST_F(ControlsTest, RadioButtonsAndProgressBar)
{
    // Radio buttons with the same parent exclude one another in Qt, so this widget forms the
    // group. The dialog finds them by kCtrlIdProperty, one level below its direct children.
    auto* group = new QWidget(dlg.widget());
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QStringLiteral("Unit %1").arg(i), group);
        radio->setProperty(kCtrlIdProperty, 700 + i);
    }
    auto* bar = new QProgressBar(dlg.widget());
    bar->setProperty(kCtrlIdProperty, 710);
    dlg.CheckRadioButton(700, 702, 701);
    EXPECT_EQ((std::vector<UINT>{0, 1, 0}),
              (std::vector<UINT>{dlg.IsDlgButtonChecked(700), dlg.IsDlgButtonChecked(701),
                                 dlg.IsDlgButtonChecked(702)}));
    dlg.CheckRadioButton(700, 702, 0);  // none checked: an exclusive group can be cleared from code
    EXPECT_EQ(0u, dlg.IsDlgButtonChecked(701));
    static_cast<QAbstractButton*>(dlg.GetDlgItem(702)->widget())->click();
    EXPECT_EQ(1u, dlg.IsDlgButtonChecked(702));
    EXPECT_EQ((std::pair<int, int>{702, BN_CLICKED}), dlg.commands.back());
    auto* progress = dynamic_cast<CProgressCtrl*>(dlg.GetDlgItem(710));
    ASSERT_NE(nullptr, progress);
    progress->SetRange(0, 100);
    // SetPos returns the position before the call: 0, then 40. The 150 is cut to the upper bound,
    // 100.
    EXPECT_EQ(0, progress->SetPos(40));
    EXPECT_EQ(40, progress->SetPos(150));
    EXPECT_EQ(100, progress->GetPos());  // kept within the range
}

// Orders rows by their item data, not their text. It compares instead of subtracting, as the
// difference of two LPARAM values can overflow.
int compareByData(LPARAM a, LPARAM b, LPARAM)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

TEST_F(ControlsTest, ListViewColumnsItemsSortingAndNotifications)
{
    auto* view = dynamic_cast<CListCtrl*>(dlg.GetDlgItem(IDC_TEST_LISTVIEW));
    ASSERT_NE(nullptr, view);
    static_cast<QTreeWidget*>(view->widget())->setSelectionMode(QAbstractItemView::SingleSelection);
    EXPECT_EQ(0, view->GetColumnCount());
    EXPECT_EQ(0, view->InsertColumn(0, "No.", LVCFMT_LEFT, 45));
    EXPECT_EQ(1, view->InsertColumn(1, "Type", LVCFMT_LEFT, 65));
    // This pushes "Type" from column 1 to column 2, the one filled and read below.
    EXPECT_EQ(1, view->InsertColumn(1, "Timestamp", LVCFMT_LEFT, 95));  // inserted between
    EXPECT_EQ(3, view->GetColumnCount());
    for (int i = 0; i < 3; ++i) {
        // Rows get text and data 3, 2, 1, so the ascending sort has to reverse them; row 2,
        // selected below, ends as row 0.
        const int row = view->InsertItem(view->GetItemCount(), std::to_string(3 - i));
        view->SetItemText(row, 2, i == 1 ? "Error" : "Info");
        view->SetItemData(row, static_cast<std::uintptr_t>(3 - i));
    }
    EXPECT_EQ("Error", view->GetItemText(1, 2));
    view->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(1u, dlg.notifies.size());
    EXPECT_EQ((std::pair<int, int>{IDC_TEST_LISTVIEW, LVN_ITEMCHANGED}), dlg.notifies[0]);
    EXPECT_TRUE(view->SortItems(&compareByData, 0));
    EXPECT_EQ("1", view->GetItemText(0, 0));
    EXPECT_EQ("3", view->GetItemText(2, 0));
    POSITION pos = view->GetFirstSelectedItemPosition();
    EXPECT_EQ(0, view->GetNextSelectedItem(pos));  // the selection moved with its row
    EXPECT_EQ(0u, pos);
    dlg.notifies.clear();
    static_cast<QTreeWidget*>(view->widget())->header()->sectionClicked(2);
    ASSERT_EQ(1u, dlg.notifies.size());
    EXPECT_EQ(LVN_COLUMNCLICK, dlg.notifies[0].second);
    EXPECT_TRUE(view->DeleteItem(0));
    EXPECT_EQ(2, view->GetItemCount());
    EXPECT_TRUE(view->DeleteAllItems());
    EXPECT_EQ(0, view->GetItemCount());
}

// A dialog that closes itself from an edit's change notification, inside the edit's own key handler:
// the edit's window object and widget stay until the handler has returned, then go.
TEST(WindowDestroyedInItsHandler, AnEditWhoseChangeClosesItsDialogOutlivesItsKeyHandler)
{
    ControlsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_CONTROLS));
    auto* edit = dynamic_cast<CEdit*>(dlg.GetDlgItem(IDC_TEST_EDIT));
    ASSERT_NE(nullptr, edit);
    edit->SetWindowText("12");
    // The QPointer turns null when Qt deletes the widget, which is how the test sees it go.
    QPointer<QLineEdit> line = dlg.widget()->findChild<QLineEdit*>();
    ASSERT_FALSE(line.isNull());
    // With the cursor at the end, Delete would remove nothing and no EN_CHANGE would follow.
    line->setCursorPosition(0);
    // Installed after SetWindowText, so that filling the edit cannot close the dialog.
    dlg.onCommandReceived = [&](int id, int code) {
        if (id == IDC_TEST_EDIT && code == EN_CHANGE)
            dlg.DestroyWindow();
    };
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(line.data(), &del);
    EXPECT_EQ(nullptr, dlg.GetSafeHwnd());
    pumpEvents();
    EXPECT_TRUE(line.isNull());
}

}  // namespace
