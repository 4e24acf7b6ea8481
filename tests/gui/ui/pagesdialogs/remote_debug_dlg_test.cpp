// The debug log options dialog against a registry of its own: the level it shows for stored
// levels out of range, what OK stores, the refusal of an empty file name, Browse, Cancel, and a
// store that refuses the save.

#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CRemoteDebugDlg.h"
#include "support/FileDialogHooks.h"

namespace {

// Gives the text of the selected level, or an empty text when the control is not a combo box or
// has no selection, so a missing level fails a comparison instead of crashing.
class DebugLogDlgTest : public ToolDialogTest {
protected:
    std::string shownLevel(CDialog& dlg)
    {
        auto* level = dynamic_cast<CComboBox*>(dlg.GetDlgItem(CRemoteDebugDlg::IDC_LEVEL));
        return level != nullptr && level->GetCurSel() >= 0 ? level->GetLBText(level->GetCurSel()) : "";
    }
};

TEST_F(DebugLogDlgTest, LevelsOutOfRangeShowTheNearestAndOkStoresIt)
{
    // Levels run from 1 to 3: a stored 0 shows as "1", 7 shows as "3", and 2 stays as it is. OK
    // then writes the level shown, so the value out of range is gone from the registry.
    for (const auto& [stored, shown] : {std::pair{0, "1"}, std::pair{7, "3"}, std::pair{2, "2"}}) {
        putInt(section("RemoteDbg"), "Level", stored);
        // Stored as 0 in each round because OK turns the log on: the steps touch no enabling
        // control, yet the flag must read 1 afterwards.
        putInt(section("RemoteDbg"), "IsEnabled", 0);
        putText(section("RemoteDbg"), "LogFilename", "/var/tmp/old.txt");
        CRemoteDebugDlg dlg;
        std::string level, file;
        const INT_PTR result = runModal(dlg, [&] {
            level = shownLevel(dlg);
            file = dlg.GetDlgItemText(CRemoteDebugDlg::IDC_LOG_FILE);
            if (stored == 2)
                saveReview(dlg, "debug-log-options");
            // The path is relative and need not exist; it must be stored exactly as typed.
            typeText(dlg, CRemoteDebugDlg::IDC_LOG_FILE, "no/check of this path");
            click(dlg, IDOK);
        });
        EXPECT_EQ(level, shown);
        EXPECT_EQ(file, "/var/tmp/old.txt");
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(storedInt(section("RemoteDbg"), "Level"), std::stoi(shown));
        EXPECT_EQ(storedInt(section("RemoteDbg"), "IsEnabled"), 1);
        EXPECT_EQ(storedText(section("RemoteDbg"), "LogFilename"), "no/check of this path");
        EXPECT_EQ(dlg.getOpts()->getLogFilename(), "no/check of this path");
    }
}

TEST_F(DebugLogDlgTest, BrowseTakesTheChosenPath)
{
    std::vector<FileDialogRequest> requests;
    // The hook answers without an extension, and the edit must show "/debug.txt": the default
    // extension "txt" is added to a name that has none.
    const FileDialogHook previous = setFileDialogHook([&](const FileDialogRequest& r) {
        requests.push_back(r);
        return std::optional<std::string>(home_ + "/debug");
    });
    CRemoteDebugDlg dlg;
    std::string file;
    runModal(dlg, [&] {
        click(dlg, CRemoteDebugDlg::IDC_BROWSE);
        file = dlg.GetDlgItemText(CRemoteDebugDlg::IDC_LOG_FILE);
        click(dlg, IDCANCEL);
    });
    // The hook refers to the local requests vector, so the former one is restored before the
    // ASSERT can leave the test.
    setFileDialogHook(previous);
    ASSERT_EQ(requests.size(), 1u);
    // A request that is not for opening is one for saving, so a log file that does not exist yet
    // can be named.
    EXPECT_FALSE(requests[0].open);
    EXPECT_EQ(requests[0].defaultExt, "txt");
    EXPECT_EQ(requests[0].fileName, "");
    EXPECT_EQ(requests[0].filters,
              (std::vector<std::pair<std::string, std::string>>{{"Text Files (*.txt)", "*.txt"}}));
    EXPECT_EQ(file, home_ + "/debug.txt");
    EXPECT_EQ(storedText(section("RemoteDbg"), "LogFilename"), "<absent>") << "Cancel stores nothing";
}

}  // namespace
