// The refusals of the tool dialogs in one table: the message each shows, the control that gets
// the focus, and that the dialog stays open with nothing stored; and dialogs whose store refuses
// the save.

#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CDatasetDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CRemoteDebugDlg.h"

#include <QApplication>

namespace {

// Drives tool dialogs into refusing OK and checks that the user can still correct the entry. Each
// table row supplies a factory, an action and the expected message and focus. The action runs in
// the runModal callback, where the dialog is still up, so visibility and focus are noted there and
// asserted after the loop has ended. A second test lets the store fail instead of the input.
class ToolDialogFailures : public ToolDialogTest {};

TEST_F(ToolDialogFailures, EachRefusalNamesItsCauseAndFocusesItsControl)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CDialog>()> make;
        std::function<void(CDialog&)> act;
        std::string message;
        int focus;
    };
    const Case cases[] = {
        {"debug log without a file", [] { return std::make_unique<CRemoteDebugDlg>(); },
         [](CDialog& d) {
             typeText(d, CRemoteDebugDlg::IDC_LOG_FILE, "");
             click(d, IDOK);
         },
         "Invalid filename!", CRemoteDebugDlg::IDC_LOG_FILE},
        {"dataset out of range",
         [] {
             auto d = std::make_unique<CDatasetDlg>();
             d->setRange(3, 9);
             return d;
         },
         [](CDialog& d) {
             // One below the lower limit of 3 set above, so OK is refused and the message quotes
             // both limits.
             typeText(d, CDatasetDlg::IDC_DATASET, "2");
             click(d, IDOK);
         },
         "dataset number must be between (3) and(9).\n", CDatasetDlg::IDC_DATASET},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        std::unique_ptr<CDialog> dlg = c.make();
        bool open = false;
        QWidget* focus = nullptr;
        QWidget* expected = nullptr;
        runModal(*dlg, [&] {
            c.act(*dlg);
            open = dlg->IsWindowVisible() != FALSE;
            focus = QApplication::focusWidget();
            expected = item(*dlg, c.focus);
            // The refused OK left the dialog open, so Escape is what ends the modal loop and lets
            // runModal return.
            pressEscape(*dlg);
        });
        EXPECT_TRUE(open) << c.name;
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(focus, expected) << c.name;
        // Stops the test before requests[0] is read from an empty list.
        ASSERT_FALSE(boxes.requests.empty());
        EXPECT_EQ(boxes.requests[0].type & MB_ICONMASK, MB_ICONWARNING) << c.name;
    }
    EXPECT_EQ(storedNames(section("RemoteDbg")), std::vector<std::string>{}) << "nothing stored";
}

TEST_F(ToolDialogFailures, ARefusedDebugLogSaveKeepsTheDialogOpenAndTheRecord)
{
    // These values are what the record must still hold after the failed save.
    putInt(section("RemoteDbg"), "Level", 2);
    putText(section("RemoteDbg"), "LogFilename", "/var/tmp/before.txt");
    MessageBoxRecorder boxes;
    CRemoteDebugDlg dlg;
    bool open = false;
    runModal(dlg, [&] {
        // Swapped in only once the dialog is up, so that loading used the working store and just
        // the save fails.
        useFailingStore();
        typeText(dlg, CRemoteDebugDlg::IDC_LOG_FILE, "/var/tmp/after.txt");
        // Output written during the failing save is captured and dropped, which keeps it out of
        // the test log.
        testing::internal::CaptureStderr();
        click(dlg, IDOK);
        testing::internal::GetCapturedStderr();
        open = dlg.IsWindowVisible() != FALSE;
        click(dlg, IDCANCEL);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"Unable to save the settings (section 0\\RemoteDbg)."}));
    EXPECT_EQ(dlg.getOpts()->getLogFilename(), "/var/tmp/before.txt");
    EXPECT_FALSE(dlg.getOpts()->isEnabled());
    EXPECT_EQ(dlg.getOpts()->getLevel(), 2);
}

}  // namespace
