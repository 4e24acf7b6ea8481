// The marker dialog and the alerts window, driven through their controls.

#include "support/TestLocale.h"
#include "support/DialogPeer.h"
#include "support/FileDialogHooks.h"
#include "gui/ui/ViewOptsTestSupport.h"

#include "qtx2gui/platform/window/CListCtrl.h"
#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CMarkerDlg.h"

#include <QDir>

#include <cstdio>
#include <unistd.h>

namespace {

// These numbers have to match the ids the dialog gives its controls, because GetDlgItem and the
// WM_COMMAND messages find a control by id alone.
constexpr int IDC_ENABLE_MK1 = 1083;
constexpr int IDC_ENABLE_MK2 = 1084;
constexpr int IDC_X_MK1 = 1085;
constexpr int IDC_X_MK2 = 1086;

// Only the position and the enabled state vary between tests. The other constructor arguments are
// fixed, and the enabled state is set afterwards through its own setter.
PEMarker marker(float x, float y, bool enabled)
{
    PEMarker m(x, y, "MK", 0x0000FF, true);
    m.setEnabled(enabled);
    return m;
}

// Runs the dialog with `script` once it shows; the script ends it.
INT_PTR runDialog(CDialog& dialog, const std::function<void()>& script)
{
    // The timer is queued before DoModal because DoModal blocks until the dialog ends, so the
    // script can only run from inside the modal loop. Unlike runSheet there is no fallback cancel:
    // a script that does not click IDOK or IDCANCEL leaves the test hanging.
    QTimer::singleShot(0, [&] {
        pumpEvents();
        script();
    });
    return dialog.DoModal();
}

// The round trip runs once with a decimal point and once with a decimal comma, so both formatting
// and parsing must follow the current locale. 13.56f is really about 13.5600004, which six
// decimals show as 13.560000. Only X can be typed, so the Y values 4 and 7 must come back
// untouched.
TEST(MarkerDlg, ShowsPositionsAndTakesThemBackOnOk)
{
    struct Case {
        const char* locale;
        const char* shown;
        const char* typed;
    };
    for (const Case& c : {Case{"C", "13.560000", "-2.5"}, Case{"de_DE.UTF-8", "13,560000", "-2,5"}}) {
        TestLocale locale(c.locale);
        CMarkerDlg dialog;
        // Markers go in before the dialog runs, index 0 for MK1 and index 1 for MK2, so that the
        // edits already hold their positions when the script reads them.
        dialog.setMarker(marker(13.56f, 4.0f, true), 0);
        dialog.setMarker(marker(2.0f, 7.0f, false), 1);
        std::vector<std::string> seen;
        BOOL mk2Enabled = TRUE;
        const INT_PTR result = runDialog(dialog, [&] {
            // The control states are copied out while the dialog is open and compared after
            // DoModal has returned.
            seen = {dialog.GetDlgItemText(IDC_X_MK1), dialog.GetDlgItemText(IDC_X_MK2)};
            mk2Enabled = dialog.GetDlgItem(IDC_X_MK2)->IsWindowEnabled();
            type(&dialog, IDC_X_MK1, c.typed);
            type(&dialog, IDC_X_MK2, "3");  // disabled, yet written back
            click(&dialog, IDOK);
        });
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(c.shown, seen[0]) << c.locale;
        EXPECT_EQ(FALSE, mk2Enabled);
        // The typed values -2.5 and 3 are exact in binary floating point, so comparing points does
        // not depend on rounding.
        EXPECT_EQ(PEPoint(-2.5f, 4.0f), dialog.getMarker(0)->getPos()) << c.locale;
        EXPECT_EQ(PEPoint(3.0f, 7.0f), dialog.getMarker(1)->getPos()) << c.locale;
        EXPECT_FALSE(dialog.getMarker(1)->isEnabled());
    }
}

TEST(MarkerDlg, CheckBoxesSwitchMarkersAndCancelLeavesTheGraphs)
{
    const PEMarker graphMk2 = marker(5.0f, 1.0f, false);
    CMarkerDlg dialog;
    dialog.setMarker(marker(1.0f, 1.0f, true), 0);
    dialog.setMarker(graphMk2, 1);
    BOOL editEnabled = FALSE;
    const INT_PTR result = runDialog(dialog, [&] {
        // CheckDlgButton only changes the check mark and sends no notification. The click that
        // follows delivers BN_CLICKED, which is what makes the dialog enable or disable the
        // marker's edit.
        dialog.CheckDlgButton(IDC_ENABLE_MK2, BST_CHECKED);
        click(&dialog, IDC_ENABLE_MK2);
        editEnabled = dialog.GetDlgItem(IDC_X_MK2)->IsWindowEnabled();
        dialog.CheckDlgButton(IDC_ENABLE_MK1, BST_UNCHECKED);
        click(&dialog, IDC_ENABLE_MK1);
        click(&dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(editEnabled);
    EXPECT_FALSE(graphMk2.isEnabled());  // the view copies back only on OK
    // Valid indexes are 0 and 1. Outside them getMarker returns null and setMarker is ignored, so
    // marker 1 still sits at (5, 1) after the call with index 2.
    EXPECT_EQ(nullptr, dialog.getMarker(2));
    EXPECT_EQ(nullptr, dialog.getMarker(-1));
    dialog.setMarker(marker(9.0f, 9.0f, true), 2);  // nothing
    EXPECT_EQ(PEPoint(5.0f, 1.0f), dialog.getMarker(1)->getPos());
}

TEST(MarkerDlg, ReviewImage)
{
    CMarkerDlg dialog;
    dialog.setMarker(marker(13.56f, 0.0f, true), 0);
    dialog.setMarker(marker(-2.5f, 0.0f, false), 1);
    runDialog(dialog, [&] {
        // Both markers' rows: MK1 on at 13.56, MK2 off with its position greyed.
        for (int id : {IDC_ENABLE_MK1, IDC_ENABLE_MK2, IDC_X_MK1, IDC_X_MK2, IDOK, IDCANCEL})
            EXPECT_TRUE(shown(&dialog, id)) << id;
        EXPECT_EQ(BST_CHECKED, static_cast<int>(dialog.IsDlgButtonChecked(IDC_ENABLE_MK1)));
        EXPECT_EQ(BST_UNCHECKED, static_cast<int>(dialog.IsDlgButtonChecked(IDC_ENABLE_MK2)));
        // A find result of 0 means the text starts with 13.56, whatever number of decimals
        // follows.
        EXPECT_EQ(0u, dialog.GetDlgItemText(IDC_X_MK1).find("13.56")) << dialog.GetDlgItemText(IDC_X_MK1);
        EXPECT_FALSE(dialog.GetDlgItem(IDC_X_MK2)->IsWindowEnabled());
        grabReview(&dialog, "marker-dlg.png");
        click(&dialog, IDCANCEL);
    });
}

// The time is read as decimal digits hhmmss and the subsecond part is cut to three digits, not
// rounded: 140327 with 45123 shows as 14:03:27:045, and 999999 shows as 999. The date is fixed
// because the list shows only the time.
MCT_Timestamp stamp(uint32_t time, uint32_t subsecond)
{
    return MCT_Timestamp{20261212, time, subsecond};
}

// The alerts window is created modeless, so a test can call it directly and look at its controls
// without a modal loop. Members are destroyed after the destructor body, so the window is
// destroyed while its owner and the message box recorder still exist.
class AlertsDlgTest : public ::testing::Test {
protected:
    AlertsDlgTest() { dialog.create(&owner); }
    ~AlertsDlgTest() override { dialog.DestroyWindow(); }

    CListCtrl* list() { return dynamic_cast<CListCtrl*>(dialog.GetDlgItem(1289)); }
    // The columns are number, type, timestamp and description, in that order.
    std::vector<std::string> row(int index)
    {
        std::vector<std::string> out;
        for (int c = 0; c < 4; ++c)
            out.push_back(list()->GetItemText(index, c));
        return out;
    }
    std::vector<int> counts()
    {
        return {dialog.getNumAlerts(0), dialog.getNumAlerts(1), dialog.getNumAlerts(2)};
    }
    // The events are pumped so that the selection change is handled before the test reads the
    // detail text or clicks Clear.
    void selectRow(int index)
    {
        list()->SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
        pumpEvents();
    }
    std::string tempPath(const std::string& name) { return QDir::tempPath().toStdString() + "/" + name; }

    RecordingWindow owner;
    MessageBoxRecorder boxes;
    CAlertsDlg dialog;
};

// An alert is raised when its bit goes from 0 to 1, not while it stays set. The steps share one
// dialog, so their order matters: the first word with three bits gives 3 rows, repeating it adds
// none, 0 removes none but rearms the bits, and the same word then gives 6.
TEST_F(AlertsDlgTest, StatusWordsRaiseAlertsInTableOrder)
{
    struct Step {
        uint32_t word;
        int rows;
    };
    const uint32_t bits1_5_24 = (1u << 1) | (1u << 5) | (1u << 24);
    // These bits raise no alert: 0, 9 to 14, 22, 23 and 25 to 31. Setting them together with the
    // three held bits must leave the row count at 3.
    uint32_t ignored = 1u << 0 | 1u << 22 | 1u << 23;
    for (int b = 9; b <= 14; ++b)
        ignored |= 1u << b;
    for (int b = 25; b <= 31; ++b)
        ignored |= 1u << b;
    const Step steps[] = {
        {0, 0}, {bits1_5_24, 3}, {bits1_5_24, 3}, {bits1_5_24 | ignored, 3}, {0, 3}, {bits1_5_24, 6},
    };
    for (const Step& s : steps) {
        dialog.setStatus(stamp(140327, 45123), s.word);
        EXPECT_EQ(s.rows, list()->GetItemCount()) << s.word;
    }
    EXPECT_EQ((std::vector<std::string>{"1", "Info", "14:03:27:045", "Data averaging enabled."}), row(0));
    EXPECT_EQ((std::vector<std::string>{"2", "Warning", "14:03:27:045", "Incompatible probe detected."}),
              row(1));
    EXPECT_EQ((std::vector<std::string>{"3", "Error", "14:03:27:045", "DSP initialization failure."}),
              row(2));
    // The three bits have one type each and were raised twice, hence 2 per type. Types outside 0
    // to 2 count as 0.
    EXPECT_EQ((std::vector<int>{2, 2, 2}), counts());
    EXPECT_EQ(0, dialog.getNumAlerts(3));
    EXPECT_EQ(0, dialog.getNumAlerts(-1));
}

TEST_F(AlertsDlgTest, ClearingAnAlertStillReportedRaisesItAgain)
{
    dialog.setStatus(stamp(0, 0), 1u << 15);
    selectRow(0);
    // Bit 15 belongs to entry 8 of the table, so a bit number cannot be used as an index into
    // ALERT_DEFS.
    EXPECT_EQ(std::string(ALERT_DEFS[8].text) + "\r\n" + ALERT_DEFS[8].advice, dialog.GetDlgItemText(1290));
    click(&dialog, 3);  // Clear
    EXPECT_EQ(0, list()->GetItemCount());
    EXPECT_EQ("", dialog.GetDlgItemText(1290));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), counts());
    // Clearing the alert also forgot its bit, so bit 15 counts as newly set although no word
    // without it came between. Bit 3 comes first in the table and takes number 2; bit 15 takes
    // number 3 in the second row, since number 1 is not reused.
    dialog.setStatus(stamp(0, 0), (1u << 15) | (1u << 3));
    ASSERT_EQ(2, list()->GetItemCount());
    EXPECT_EQ("Low voltage signal.", row(1)[3]);
    EXPECT_EQ("3", row(1)[0]);
    // Clear with nothing selected; Clear All keeps the numbering.
    list()->SetItemState(0, 0, LVIS_SELECTED);
    // State 0 under the LVIS_SELECTED mask takes the selection off the row.
    list()->SetItemState(1, 0, LVIS_SELECTED);
    click(&dialog, 3);
    EXPECT_EQ((std::vector<std::string>{"There are no alerts to clear."}), boxes.texts());
    click(&dialog, 4);  // Clear All
    EXPECT_EQ(0, list()->GetItemCount());
    EXPECT_EQ((std::vector<int>{0, 0, 0}), counts());
    EXPECT_EQ(0u, dialog.getStatus());
    dialog.setStatus(stamp(0, 0), 1u << 24);
    EXPECT_EQ("4", row(0)[0]);
}

// The list holds at most 2000 alerts. The second pass repeats the check with the rows sorted,
// where the oldest alert can no longer be found by its row position.
TEST_F(AlertsDlgTest, TheOldestAlertGivesWayAtTwoThousandRowsSortedOrNot)
{
    for (bool sorted : {false, true}) {
        click(&dialog, 4);
        for (int i = 0; i < 1000; ++i) {
            dialog.setStatus(stamp(0, 0), (1u << 1) | (1u << 24));
            // The zero word lets both bits rise again in the next round. Each round therefore adds
            // two alerts, and 1000 rounds fill the list exactly.
            dialog.setStatus(stamp(0, 0), 0);
        }
        ASSERT_EQ(2000, list()->GetItemCount());
        // The number is read, not assumed, because Clear All keeps the numbering: the first pass
        // uses 1 to 2001, so the second starts at 2002.
        const uint32_t oldest = DialogPeer::getAlerts(dialog).front()->number;
        if (sorted) {
            NMLISTVIEW column;
            column.hdr.code = LVN_COLUMNCLICK;
            column.hdr.idFrom = 1289;
            column.iSubItem = 1;  // Type: the Info rows first, the oldest alert stays first
            dialog.SendMessage(WM_NOTIFY, 1289, reinterpret_cast<LPARAM>(&column));
            column.iSubItem = 3;  // Description: "DSP ..." first, the oldest alert is no longer first
            dialog.SendMessage(WM_NOTIFY, 1289, reinterpret_cast<LPARAM>(&column));
            ASSERT_NE(std::to_string(oldest), row(0)[0]);
        }
        dialog.setStatus(stamp(0, 0), 1u << 2);  // the 2001st
        ASSERT_EQ(2000, list()->GetItemCount());
        EXPECT_EQ(oldest + 1, DialogPeer::getAlerts(dialog).front()->number) << sorted;
        EXPECT_EQ("De-embedding enabled.", row(1999)[3]) << sorted;  // appended at the bottom
        std::string error;
        const std::string path = tempPath("alerts-cap.csv");
        ASSERT_TRUE(dialog.saveAlerts(path, error)) << error;
        const std::string bytes = fileBytes(path);
        EXPECT_EQ(0u, bytes.find("No.,Type,Timestamp,Description\r\n" + std::to_string(oldest + 1) + ","))
            << sorted;
        std::remove(path.c_str());
        // The dropped alert and the new one are of the same type, so the counts stay at 1000, 0
        // and 1000.
        EXPECT_EQ((std::vector<int>{1000, 0, 1000}), counts()) << sorted;
    }
}

TEST_F(AlertsDlgTest, SaveWritesTheRaisingOrderAndReportsFailures)
{
    std::vector<FileDialogRequest> requests;
    std::string answer;
    // The hook stands in for the file dialog. It captures the answer by reference, so each save
    // gets the path set just before the click.
    const FileDialogHook previous =
        setFileDialogHook([&](const FileDialogRequest& r) -> std::optional<std::string> {
            requests.push_back(r);
            return answer;
        });
    click(&dialog, 5);  // no alerts: a message, no dialog
    EXPECT_EQ((std::vector<std::string>{"There are no alerts to save."}), boxes.texts());
    EXPECT_TRUE(requests.empty());

    dialog.setStatus(stamp(140327, 45000), (1u << 1) | (1u << 5) | (1u << 24));
    // Three of the bits were already set, so only bit 21 raises an alert, the fourth.
    dialog.setStatus(stamp(235959, 999999), (1u << 1) | (1u << 5) | (1u << 24) | (1u << 21));
    NMLISTVIEW column;
    column.hdr.code = LVN_COLUMNCLICK;
    column.hdr.idFrom = 1289;
    column.iSubItem = 1;
    // Sorting by type orders the rows 1, 2, 4, 3, while the saved file must still list 1, 2, 3, 4.
    dialog.SendMessage(WM_NOTIFY, 1289, reinterpret_cast<LPARAM>(&column));
    EXPECT_EQ("3", row(3)[0]);  // Error sorts last
    answer = tempPath("alerts-golden.csv");
    // The earlier message is dropped so that the later check for no boxes covers this save alone.
    boxes.requests.clear();
    click(&dialog, 5);
    ASSERT_EQ(1u, requests.size());
    EXPECT_FALSE(requests[0].open);
    EXPECT_EQ("csv", requests[0].defaultExt);
    EXPECT_EQ("", requests[0].fileName);
    ASSERT_EQ(1u, requests[0].filters.size());
    EXPECT_EQ("Alert Files (*.csv)", requests[0].filters[0].first);
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_EQ("No.,Type,Timestamp,Description\r\n"
              "1,Info,14:03:27:045,Data averaging enabled.\r\n"
              "2,Warning,14:03:27:045,Incompatible probe detected.\r\n"
              "3,Error,14:03:27:045,DSP initialization failure.\r\n"
              "4,Warning,23:59:59:999,Transient detected.\r\n",
              fileBytes(answer));
    std::remove(answer.c_str());

    // A missing folder through the dialog; a full disk (the dialog would add ".csv" to /dev/full).
    boxes.requests.clear();
    answer = tempPath("no-such-folder-viewopts/a.csv");
    click(&dialog, 5);
    ASSERT_EQ(1u, boxes.requests.size());
    EXPECT_EQ(0u, boxes.requests[0].text.find("Failed to save alerts file!\n" + answer + ": "));
    EXPECT_EQ(MB_OK | MB_ICONWARNING, boxes.requests[0].type);
    std::string error;
    // Writes to /dev/full fail with "no space" although the device can be opened, so this checks
    // that a failed write is reported, not just a failed open. Systems without the device skip it.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(dialog.saveAlerts("/dev/full", error));
        EXPECT_EQ("/dev/full: No space left on device", error);
    }
    EXPECT_FALSE(dialog.saveAlerts("", error));
    EXPECT_FALSE(error.empty());
    setFileDialogHook(previous);
}

TEST_F(AlertsDlgTest, CloseHidesAndKeepsTheAlerts)
{
    dialog.setStatus(stamp(0, 0), 1u << 19);
    dialog.ShowWindow(SW_SHOW);
    click(&dialog, IDOK);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(1, list()->GetItemCount());
    // Resetting forgets the last status word but keeps the rows. Without it the repeated word
    // would raise nothing and the count would stay at 1.
    dialog.resetStatus();
    dialog.setStatus(stamp(0, 0), 1u << 19);
    EXPECT_EQ(2, list()->GetItemCount());  // still reported after a restart: raised again
}

TEST_F(AlertsDlgTest, ReviewImage)
{
    dialog.setStatus(stamp(140327, 45000), (1u << 1) | (1u << 5) | (1u << 24));
    dialog.ShowWindow(SW_SHOW);
    selectRow(1);
    pumpEvents();
    // The three raised alerts are listed, the list is shown and the second row is the selected one.
    EXPECT_TRUE(shown(&dialog, 1289));
    ASSERT_EQ(3, list()->GetItemCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(row(i)[0].empty()) << i;
    // Starting from -1 searches from the first row, so the result is the lowest selected index.
    EXPECT_EQ(1, list()->GetNextItem(-1, LVNI_SELECTED));
    grabReview(&dialog, "alerts-dlg.png");
    dialog.ShowWindow(SW_HIDE);
}

}  // namespace
