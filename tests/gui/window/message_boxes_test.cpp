// Message boxes, beeps and file dialogs go through one hook each; the string table gives
// numbered texts with a fallback; data exchange refuses bad values with the platform's texts.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include "qtx2gui/platform/window/CFileDialog.h"
#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "support/FileDialogHooks.h"

#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Checks what the platform layer asks of the user without opening real boxes: recorders and a file
// dialog hook keep each request and hand back queued answers. A file dialog that refuses a choice
// calls its hook again, so the number of requests shows how often it asked. The data exchange
// tests tie one edit to one integer through RangeDialog, where DoDataExchange fills the edit when
// the dialog is created and UpdateData(TRUE) or the OK command reads it back and checks it. The
// string table tests cover lookup, fallback and replacement by number.
TEST(MessageBoxes, GoThroughTheHookWithCaptionOwnerAndType)
{
    MessageBoxRecorder boxes;
    // Answers are used in order. There are two for three boxes, and the third, with none left,
    // returns IDOK.
    boxes.answers = {IDNO, IDYES};
    RecordingWindow owner;
    EXPECT_EQ(IDNO,
              AfxMessageBox("Abort the currently running data acquisition?", MB_YESNO | MB_ICONQUESTION));
    // An empty caption is replaced by the application name, just as for AfxMessageBox, which is
    // given none.
    EXPECT_EQ(IDYES, owner.MessageBox("Replace?", "", MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(IDOK,
              MessageBox(nullptr, "Max Instance is reached, exiting...", AfxGetAppName(), MB_ICONWARNING));
    ASSERT_EQ(3u, boxes.requests.size());
    EXPECT_EQ("QTX2_GUI", boxes.requests[0].caption);
    EXPECT_EQ(UINT(MB_YESNO | MB_ICONQUESTION), boxes.requests[0].type);
    EXPECT_EQ(&owner, boxes.requests[1].owner);
    EXPECT_EQ("QTX2_GUI", boxes.requests[1].caption);
    EXPECT_EQ(nullptr, boxes.requests[2].owner);
    EXPECT_EQ("Max Instance is reached, exiting...", boxes.requests[2].text);
}

TEST(MessageBoxes, StringIdBoxShowsTheRegisteredText)
{
    MessageBoxRecorder boxes;
    RegisterStrings({{9301, "Scanning..."}});
    AfxMessageBox(9301, MB_ICONINFORMATION);
    EXPECT_EQ(std::vector<std::string>{"Scanning..."}, boxes.texts());
}

TEST(MessageBoxes, BeepsAreRecordedByTheirHook)
{
    BeepRecorder beeps;
    MessageBeep(MB_OK);
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ((std::vector<UINT>{MB_OK, MB_ICONEXCLAMATION}), beeps.beeps);
}

TEST(StringTable, LoadsRegisteredTextsAndFallsBack)
{
    RegisterStrings({{9302, "Ready"}});
    // Filled beforehand to show that a load overwrites it; a failed load empties it as well, so no
    // old text is left behind.
    std::string text = "stale";
    EXPECT_TRUE(LoadString(9302, text));
    EXPECT_EQ("Ready", text);
    EXPECT_FALSE(LoadString(9399, text));
    EXPECT_EQ("", text);
    EXPECT_EQ("Error - Unable to load message string!",
              LoadStringOr(9399, "Error - Unable to load message string!"));
    // Registering a number again replaces its text.
    RegisterStrings({{9302, "Ready again"}});
    EXPECT_EQ("Ready again", LoadStringOr(9302, ""));
}

// Puts a scripted hook in place of the file dialog: each request is recorded and the next path in
// answers is returned. With no answers left the hook returns nullopt, which counts as cancel and
// so ends a dialog that keeps asking. Files go into a temporary directory named after the process
// id, so test processes running side by side do not share it.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("qtx_filedlg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        previous_ = setFileDialogHook([this](const FileDialogRequest& r) -> std::optional<std::string> {
            requests.push_back(r);
            if (answers.empty())
                return std::nullopt;
            std::string a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    void TearDown() override
    {
        // The installed lambda captures this, so it must be taken out before the fixture is
        // destroyed.
        setFileDialogHook(previous_);
        std::filesystem::remove_all(dir_);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::vector<FileDialogRequest> requests;
    std::vector<std::string> answers;
    std::filesystem::path dir_;
    FileDialogHook previous_;
};

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionAndOffersTheFilters)
{
    // The default extension may carry its dot: "alerts" becomes "alerts.csv" with a single one.
    // The filter ends in one bar instead of two and still gives one entry.
    CFileDialog dlg(FALSE, ".csv", "", OFN_OVERWRITEPROMPT, "Alert Files (*.csv)|*.csv|");
    answers = {path("alerts")};
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(path("alerts.csv"), dlg.GetPathName());
    EXPECT_EQ("csv", dlg.GetFileExt());
    EXPECT_EQ("alerts", dlg.GetFileTitle());
    ASSERT_EQ(1u, requests.size());
    EXPECT_FALSE(requests[0].open);
    ASSERT_EQ(1u, requests[0].filters.size());
    EXPECT_EQ("Alert Files (*.csv)", requests[0].filters[0].first);
    EXPECT_EQ("*.csv", requests[0].filters[0].second);
}

// The dialog's type list names each pattern once: a description that already ends with its patterns in
// parentheses is shown as it is, any other gets them appended.
TEST(FileDialogTypes, EachTypeShowsItsPatternOnce)
{
    // Semicolons between patterns are shown as spaces, so "Text (*.txt *.log)" already names its
    // patterns. In the last case the parentheses hold a different pattern, and *.csv is appended
    // after them.
    const struct {
        const char* filter;
        std::vector<std::string> types;
    } cases[] = {
        {"CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||", {"CSV Files (*.csv)", "All Files (*.*)"}},
        {"Setup Files (*.reg)|*.reg|All Files (*.*)|*.*||", {"Setup Files (*.reg)", "All Files (*.*)"}},
        {"Images|*.png;*.bmp||", {"Images (*.png *.bmp)"}},
        {"Text (*.txt *.log)|*.txt;*.log||", {"Text (*.txt *.log)"}},
        {"Data (*.dat)|*.csv||", {"Data (*.dat) (*.csv)"}},
    };
    for (const auto& c : cases) {
        FileDialogRequest request;
        request.filters = CFileDialog::parseFilter(c.filter);
        EXPECT_EQ(c.types, fileDialogTypeList(request)) << c.filter;
    }
}

TEST_F(FileDialogTest, OverwritePromptNeedsYesElseTheDialogAsksAgain)
{
    // The file has to exist, or there would be nothing to ask about.
    std::ofstream(path("old.csv")) << "x";
    MessageBoxRecorder boxes;
    // IDNO leads back to the file dialog and IDYES accepts, so two paths are queued; with only
    // one, the second request would cancel.
    boxes.answers = {IDNO, IDYES};
    CFileDialog dlg(FALSE, "csv", "", OFN_OVERWRITEPROMPT, "CSV (*.csv)|*.csv||");
    answers = {path("old.csv"), path("old.csv")};
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(2u, requests.size());
    EXPECT_EQ((std::vector<std::string>{"old.csv already exists.\nDo you want to replace it?",
                                        "old.csv already exists.\nDo you want to replace it?"}),
              boxes.texts());
    EXPECT_EQ(path("old.csv"), dlg.GetPathName());
}

// A caller whose save keeps what the file holds says so in the question instead.
TEST_F(FileDialogTest, TheQuestionAboutAnExistingFileIsTheCallers)
{
    std::ofstream(path("old.csv")) << "x";
    MessageBoxRecorder boxes;
    boxes.answers = {IDYES};
    CFileDialog dlg(FALSE, "csv", "", OFN_OVERWRITEPROMPT, "CSV (*.csv)|*.csv||");
    // Replaces only the second line of the message; the first still names the file.
    dlg.setExistingFileQuestion("The data will be added at its end. Do you want to continue?");
    answers = {path("old.csv")};
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(
        std::vector<std::string>{"old.csv already exists.\nThe data will be added at its end. Do you want to "
                                 "continue?"},
        boxes.texts());
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileAndCancelEndsIt)
{
    MessageBoxRecorder boxes;
    CFileDialog dlg(TRUE, "", "", OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||");
    answers = {path("missing.csv")};
    EXPECT_EQ(IDCANCEL, dlg.DoModal());  // refused, then the hook cancels
    EXPECT_EQ(2u, requests.size());
    ASSERT_EQ(1u, boxes.requests.size());
    EXPECT_NE(std::string::npos, boxes.requests[0].text.find("File not found."));
    // The refused path is not kept after the cancel.
    EXPECT_EQ("", dlg.GetPathName());
}

// A dialog that exchanges one integer with its edit, bounded 1 to 3600.
class RangeDialog : public ControlsDialog {
public:
    UINT interval = 5;

protected:
    // DDX_Text must come first, because the range check works on the value it has just stored:
    // "3601" is already in interval when DDV_MinMaxUInt refuses it.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, IDC_TEST_EDIT, interval);
        DDV_MinMaxUInt(dx, interval, 1, 3600);
    }
};

TEST(DataExchange, RefusedValuesShowThePlatformsMessageAndKeepTheDialogOpen)
{
    // A number that parses reaches the member before its range is checked, as on the
    // platform; one that does not parse leaves the member alone.
    struct Case {
        const char* text;
        bool accepted;
        const char* message;
        // What interval must hold after UpdateData, whether the text was accepted or not.
        UINT member;
    };
    const Case cases[] = {
        {"1", true, "", 1},
        {"3600", true, "", 3600},
        {"0", false, "Please enter an integer between 1 and 3600.", 0},
        {"3601", false, "Please enter an integer between 1 and 3600.", 3601},
        {"abc", false, "Please enter a positive integer.", 5},
        {"-3", false, "Please enter a positive integer.", 5},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder boxes;
        // A new dialog for each case sets interval back to 5, the value expected for "abc" and
        // "-3".
        RangeDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_TEST_CONTROLS));
        EXPECT_EQ("5", dlg.GetDlgItemText(IDC_TEST_EDIT));  // filled at initialisation
        dlg.SetDlgItemText(IDC_TEST_EDIT, c.text);
        EXPECT_EQ(c.accepted ? TRUE : FALSE, dlg.UpdateData(TRUE)) << c.text;
        EXPECT_EQ(c.member, dlg.interval) << c.text;
        if (c.accepted)
            EXPECT_TRUE(boxes.requests.empty()) << c.text;
        else
            EXPECT_EQ(std::vector<std::string>{c.message}, boxes.texts()) << c.text;
        dlg.DestroyWindow();
    }
}

TEST(DataExchange, ModalOkWithABadValueStaysOpen)
{
    MessageBoxRecorder boxes;
    RangeDialog dlg;
    // Neither TRUE nor FALSE, so the check at the end also fails if the timer's code never ran.
    int openAfterOk = -1;
    dlg.onInit = [&] {
        // DoModal does not return until the dialog ends, so the steps are queued here and run
        // inside its event loop.
        QTimer::singleShot(0, [&] {
            dlg.SetDlgItemText(IDC_TEST_EDIT, "0");
            // Carries the same id and code as a click on OK. The 0 fails the range check and the
            // dialog stays; 60 passes and lets DoModal return, so one message box is expected in
            // all.
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
            openAfterOk = dlg.IsWindowVisible();
            dlg.SetDlgItemText(IDC_TEST_EDIT, "60");
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
        });
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(TRUE, openAfterOk);
    EXPECT_EQ(60u, dlg.interval);
    EXPECT_EQ(1u, boxes.requests.size());
}

}  // namespace
