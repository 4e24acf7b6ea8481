// The connection dialog: the interval's range, the link type always TCP/IP, Cancel leaving the registry.
#include "ShellFixture.h"

#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"

namespace shelltest {
namespace {

// Drives the modal connection dialog from inside its own event loop, then checks what reached the
// registry. Input is queued before DoModal() blocks, and the queued steps also end the dialog, so
// a test does not wait for a user. The tests load the dialog's record before opening it. What was
// stored is read back through a fresh ConnectionOpts or by comparing the registry file's text.
class ConnectionDialogTest : public ShellTest {
protected:
    // Runs the dialog: types the address and interval, then presses OK (and Cancel when OK was refused).
    INT_PTR run(CConnectionDlg& dlg, const std::string& address, const std::string& interval,
                bool cancel = false)
    {
        // The zero timer fires once DoModal() runs its event loop, when the controls exist.
        // Capturing locals by reference holds because run() returns only after the dialog has
        // ended.
        QTimer::singleShot(0, [&] {
            dlg.SetDlgItemText(CConnectionDlg::IDC_ADDRESS, address);
            dlg.SetDlgItemText(CConnectionDlg::IDC_INTERVAL, interval);
            portShown = dlg.GetDlgItemText(CConnectionDlg::IDC_PORT);
            portEnabled = dlg.GetDlgItem(CConnectionDlg::IDC_PORT)->IsWindowEnabled() != FALSE;
            // A refused OK shows up as one more recorded box. The dialog is then still open and
            // needs the Cancel below, or DoModal() would not return.
            const size_t boxes = boxes_.requests.size();
            if (!cancel)
                dlg.SendMessage(WM_COMMAND, IDOK, 0);
            if (cancel || boxes_.requests.size() != boxes)
                dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        return dlg.DoModal();
    }
    std::string portShown;
    bool portEnabled = true;
};

TEST_F(ConnectionDialogTest, IntervalMustLieBetweenOneAnd3600)
{
    struct Case {
        const char* interval;
        bool accepted;
    };
    // Both ends of the range and their nearest neighbours outside it, plus text that is no number.
    // For "3601" the OK raises one box, the count goes from 0 to 1, Cancel follows and the result
    // is IDCANCEL.
    const Case cases[] = {{"0", false}, {"1", true}, {"3600", true}, {"3601", false}, {"x", false}};
    for (const Case& c : cases) {
        boxes_.requests.clear();
        const std::string before = readText(registryPath());
        CConnectionDlg dlg;
        dlg.getOpts()->load();
        const INT_PTR result = run(dlg, "10.1.2.3", c.interval);
        EXPECT_EQ(c.accepted ? IDOK : IDCANCEL, result) << c.interval;
        ConnectionOpts stored;
        stored.load();
        if (c.accepted) {
            EXPECT_TRUE(boxes_.requests.empty()) << c.interval;
            EXPECT_EQ(std::atoi(c.interval), stored.getTimeInterval());
            EXPECT_EQ("10.1.2.3", stored.getTCPIPHost());
        } else {
            ASSERT_EQ(1u, boxes_.requests.size()) << c.interval;
            // For "x" only the number of boxes is checked, not the wording.
            if (std::string(c.interval) != "x") {
                EXPECT_EQ("Please enter an integer between 1 and 3600.", boxes_.requests[0].text);
            }
            EXPECT_EQ(before, readText(registryPath())) << "nothing stored for " << c.interval;
        }
    }
}

TEST_F(ConnectionDialogTest, SerialRecordIsSavedAsTcpWithThePortUnchanged)
{
    ConnectionOpts serial;
    serial.load();
    // Type 1 is stored first so that the 0 read back at the end can only come from the dialog's
    // OK.
    serial.setConnType(1);
    ASSERT_TRUE(serial.save());
    CConnectionDlg dlg;
    dlg.getOpts()->load();
    ASSERT_EQ(IDOK, run(dlg, "127.0.0.1", "7"));
    EXPECT_FALSE(portEnabled);
    EXPECT_EQ(std::to_string(host_->port()), portShown);
    ConnectionOpts stored;
    stored.load();
    EXPECT_EQ(0, stored.getConnType());
    EXPECT_EQ(host_->port(), stored.getTCPIPPort());
    EXPECT_TRUE(dlg.isReconnect());
    EXPECT_EQ(7u, dlg.getTimeInterval());
}

TEST_F(ConnectionDialogTest, ARefusedSaveIsShownAndKeepsTheDialogOpenForAnotherOk)
{
    const std::string lock = registryPath() + ".lock";
    CConnectionDlg dlg;
    dlg.getOpts()->load();
    bool openAfterRefusal = false;
    std::string hostAfterRefusal;
    std::vector<std::string> texts;
    QTimer::singleShot(0, [&] {
        dlg.SetDlgItemText(CConnectionDlg::IDC_ADDRESS, "10.9.8.7");
        dlg.SetDlgItemText(CConnectionDlg::IDC_INTERVAL, "12");
        // A lock file left by an earlier access would make mkdir fail.
        std::remove(lock.c_str());
        ASSERT_EQ(0, ::mkdir(lock.c_str(), 0700));  // the store cannot take its lock: every save is refused
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        ::rmdir(lock.c_str());
        // Taken before the second OK, whose successful save would change the record and close the
        // dialog.
        texts = boxes_.texts();
        hostAfterRefusal = dlg.getOpts()->getTCPIPHost();
        openAfterRefusal = dlg.GetSafeHwnd() != nullptr && dlg.widget()->isVisible();
        if (openAfterRefusal)
            dlg.SendMessage(WM_COMMAND, IDOK, 0);  // the next OK saves
        // If the second OK is refused too, this ends the dialog and the test fails on the result
        // instead of hanging.
        if (dlg.GetSafeHwnd() != nullptr && dlg.widget()->isVisible())
            dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ("127.0.0.1", hostAfterRefusal) << "a refused save leaves the record as it was";
    EXPECT_EQ(std::vector<std::string>{"Unable to save the settings (section 0\\ConnOpts)."}, texts);
    ConnectionOpts stored;
    stored.load();
    EXPECT_EQ("10.9.8.7", stored.getTCPIPHost());
    EXPECT_EQ(12, stored.getTimeInterval());
}

TEST_F(ConnectionDialogTest, CancelKeepsTheRegistryAndTheRecord)
{
    const std::string before = readText(registryPath());
    CConnectionDlg dlg;
    dlg.getOpts()->load();
    // Both values would be accepted by OK, so only the Cancel keeps them out of the registry and
    // the record.
    EXPECT_EQ(IDCANCEL, run(dlg, "192.0.2.1", "9", true));
    EXPECT_EQ(before, readText(registryPath()));
    EXPECT_EQ("127.0.0.1", dlg.getOpts()->getTCPIPHost());
}

}  // namespace
}  // namespace shelltest
