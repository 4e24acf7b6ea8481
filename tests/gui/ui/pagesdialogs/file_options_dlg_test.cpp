// The file options dialog on the connection manager's file-saving record, against a registry of
// its own: what it shows at opening, what Ok and Apply store (names cleaned, the run number, the
// columns), the refusal without a folder, a store that refuses, the command it posts to its
// parent, Browse through the folder picker and Options... through the custom output dialog.

#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include <QApplication>
#include <QListWidget>

#include <map>

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/qtxcomm/MeasQuantity.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CCustomOutputDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "support/DialogPeer.h"
#include "support/FileDialogHooks.h"

namespace {

// buildRecorder is registered under this id and Create is called with it, so both must use the
// same value.
const UINT IDD_RECORDER = 9701;

// The parent gets a size but no controls, because it is there just to receive the commands the
// dialog posts.
void buildRecorder(QWidget* d)
{
    d->resize(100, 40);
}

// The window that owns the dialog, as the main frame does: counts the posted 32800.
class RecordingParent : public CDialog {
public:
    // The template has to be registered before Create asks for it by id. Each fixture makes a new
    // parent, so the same builder is registered again under the same id.
    RecordingParent() : CDialog(IDD_RECORDER)
    {
        RegisterDialogTemplate(IDD_RECORDER, &buildRecorder);
        onCommand(CSaveFileDlg::ID_SCAN_SHEET_APPLIED, [this] { ++applied; });
        Create(IDD_RECORDER);
    }
    int applied = 0;
};

// The options record belongs to the QTXMngr singleton and outlives a single test, so values may
// remain in it from an earlier one. The tests therefore write the registry values they depend on,
// and the dialog loads them when it opens.
class FileOptionsDlgTest : public ToolDialogTest {
protected:
    FileOptionsDlgTest()
    {
        // A static local is initialised once per process, so the manager is set up by the first
        // fixture and later ones reuse it. This has to come before the options record and its
        // section name are fetched.
        static const bool instance = QTXMngr::getInstance()->initInstance();
        (void)instance;
        opts_ = QTXMngr::getInstance()->getSaveFileOpts();
        section_ = opts_->getSection();
    }
    bool enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    bool checked(CDialog& d, int id) { return d.IsDlgButtonChecked(id) == BST_CHECKED; }
    // Runs the dialog with the parent; the steps end it.
    INT_PTR run(const std::function<void(CSaveFileDlg&)>& steps)
    {
        // Each call builds a new dialog, so nothing typed in an earlier run is carried over in the
        // controls.
        CSaveFileDlg dlg(&parent_);
        const INT_PTR result = runModal(dlg, [&] { steps(dlg); });
        // The dialog posts its command instead of calling the parent, so the queue is emptied
        // here. Without this parent_.applied could still lack the last command when the caller
        // checks it.
        pumpEvents();
        return result;
    }

    SaveFileOpts* opts_;
    std::string section_;
    RecordingParent parent_;
};

TEST_F(FileOptionsDlgTest, OpensWithTheStoredValuesAndTheControlsTheirBoxesAllow)
{
    struct Case {
        int naming, autoSave, custom;
        bool autoSaveShown;
    };
    // The third case stores auto save as 1 with file naming off, and the box must still open
    // cleared: auto save depends on naming. Its custom output flag is 1, which shows that the
    // Options button does not depend on naming.
    for (const Case& c : {Case{1, 1, 1, true}, Case{1, 0, 0, false}, Case{0, 1, 1, false}}) {
        putText(section_, "Tool", "External");
        putInt(section_, "Run", 12);
        putText(section_, "RootDir", "/srv/captures");
        putInt(section_, "IsHeaderEn", c.naming);
        putInt(section_, "IsAsEn", c.autoSave);
        putInt(section_, "CustomTrackingOutput.IsEnabled", c.custom);
        // Puts a name in the shared record that differs from the stored "External". Seeing
        // "External" in the edit then proves that opening the dialog reloads the record from the
        // registry.
        opts_->setFolderName(0, "typed and cancelled");
        std::map<int, bool> states;
        std::string tool, runText, folder, type;
        int typeCount = 0;
        bool autoSaveChecked = false;
        run([&](CSaveFileDlg& d) {
            tool = d.GetDlgItemText(CSaveFileDlg::IDC_TOOL);
            runText = d.GetDlgItemText(CSaveFileDlg::IDC_RUN);
            folder = d.GetDlgItemText(CSaveFileDlg::IDC_FOLDER);
            auto* list = dynamic_cast<CComboBox*>(d.GetDlgItem(CSaveFileDlg::IDC_FILE_TYPE));
            typeCount = list->GetCount();
            type = list->GetLBText(list->GetCurSel());
            autoSaveChecked = checked(d, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE);
            // The enabled states are collected by control id while the dialog is open, then
            // compared once it has closed.
            for (int id : {CSaveFileDlg::IDC_TOOL, CSaveFileDlg::IDC_RUN, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE,
                           CSaveFileDlg::IDC_FOLDER, CSaveFileDlg::IDC_BROWSE, CSaveFileDlg::IDC_FILE_TYPE,
                           CSaveFileDlg::IDC_CUSTOM_OUTPUT, CSaveFileDlg::IDC_OPTIONS})
                states[id] = enabled(d, id);
            if (c.naming && c.autoSave)
                saveReview(d, "file-options");
            click(d, CSaveFileDlg::IDC_CANCEL);
        });
        EXPECT_EQ(tool, "External");
        EXPECT_EQ(runText, "12");
        EXPECT_EQ(folder, "/srv/captures");
        EXPECT_EQ(typeCount, 1);
        EXPECT_EQ(type, "CSV Files (*.csv)");
        EXPECT_EQ(autoSaveChecked, c.autoSaveShown);
        EXPECT_EQ(states[CSaveFileDlg::IDC_TOOL], c.naming != 0);
        EXPECT_EQ(states[CSaveFileDlg::IDC_RUN], c.naming != 0);
        EXPECT_EQ(states[CSaveFileDlg::IDC_ENABLE_AUTO_SAVE], c.naming != 0);
        EXPECT_FALSE(states[CSaveFileDlg::IDC_FOLDER]) << "chosen with Browse only";
        // Browse follows the auto save box as shown, not the stored flag: in the third case IsAsEn
        // is 1 but Browse is disabled.
        EXPECT_EQ(states[CSaveFileDlg::IDC_BROWSE], c.autoSaveShown);
        EXPECT_FALSE(states[CSaveFileDlg::IDC_FILE_TYPE]);
        EXPECT_TRUE(states[CSaveFileDlg::IDC_CUSTOM_OUTPUT]);
        EXPECT_EQ(states[CSaveFileDlg::IDC_OPTIONS], c.custom != 0);
    }
    EXPECT_EQ(parent_.applied, 0) << "Cancel posts nothing";
}

TEST_F(FileOptionsDlgTest, ClearingFileNamingClearsAutoSave)
{
    putInt(section_, "IsHeaderEn", 1);
    putInt(section_, "IsAsEn", 1);
    // These start at the opposite of what is expected, so the test fails if the steps never run.
    bool autoSave = true, browse = true, autoSaveBox = true, tool = true;
    run([&](CSaveFileDlg& d) {
        // The box opens checked because IsHeaderEn was stored as 1, so one click clears it. Auto
        // save must then be both cleared and disabled, and Browse, which depends on it, disabled
        // too.
        click(d, CSaveFileDlg::IDC_ENABLE_NAMING);
        autoSave = checked(d, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE);
        autoSaveBox = enabled(d, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE);
        browse = enabled(d, CSaveFileDlg::IDC_BROWSE);
        tool = enabled(d, CSaveFileDlg::IDC_TOOL);
        click(d, CSaveFileDlg::IDC_CANCEL);
    });
    EXPECT_FALSE(autoSave);
    EXPECT_FALSE(autoSaveBox);
    EXPECT_FALSE(browse);
    EXPECT_FALSE(tool);
}

TEST_F(FileOptionsDlgTest, OkStoresCleanedNamesTheRunAndTheDefaultColumns)
{
    struct Case {
        std::string tool;
        std::string run;
        std::string storedTool;
        int storedRun;
    };
    // " Line:3 " loses its outer spaces and the colon and gives "Line3"; the last name loses both
    // slashes and the other punctuation and gives "abc". Names made of dots alone become empty. An
    // empty run number is stored as 0, and 99999999999 is held at 2147483647, the largest 32-bit
    // signed value, instead of wrapping.
    const Case cases[] = {
        {" Line:3 ", "42", "Line3", 42},
        {"..", "", "", 0},
        {".", "99999999999", "", 2147483647},
        {"a/b\\c*?\"<>|", "7", "abc", 7},
    };
    for (const Case& c : cases) {
        // Auto save is off here, so Ok does not ask for a folder. The options text is emptied
        // again for each case because the Ok of the case before has filled it.
        putInt(section_, "IsHeaderEn", 1);
        putInt(section_, "IsAsEn", 0);
        putText(section_, "CustomTrackingOutput.Options", "");
        std::string toolShown;
        const INT_PTR result = run([&](CSaveFileDlg& d) {
            typeText(d, CSaveFileDlg::IDC_TOOL, c.tool);
            typeText(d, CSaveFileDlg::IDC_RUN, c.run);
            click(d, CSaveFileDlg::IDC_OK);
        });
        EXPECT_EQ(result, IDOK) << c.tool;
        EXPECT_EQ(storedText(section_, "Tool"), c.storedTool) << c.tool;
        EXPECT_EQ(storedInt(section_, "Run"), c.storedRun) << c.run;
        // An empty options text opens on the ten default columns, and Ok writes them out as
        // numbers, each followed by a semicolon, although the columns were not touched.
        EXPECT_EQ(storedText(section_, "CustomTrackingOutput.Options"), "0;1;2;3;7;8;9;11;12;15;");
    }
    // parent_ lives as long as the fixture, so the count adds up over the four cases.
    EXPECT_EQ(parent_.applied, 4) << "one command per successful Ok";
}

TEST_F(FileOptionsDlgTest, AutoSaveWithoutAFolderIsRefusedAndNothingStored)
{
    putInt(section_, "IsHeaderEn", 1);
    putInt(section_, "IsAsEn", 1);
    putText(section_, "RootDir", "");
    putText(section_, "Tool", "Before");
    // Ok and Apply must refuse alike. The refusal leaves the dialog open, so the steps end it with
    // Cancel; otherwise run would not return.
    for (int button : {CSaveFileDlg::IDC_OK, CSaveFileDlg::IDC_APPLY}) {
        MessageBoxRecorder boxes;
        bool open = false;
        run([&](CSaveFileDlg& d) {
            typeText(d, CSaveFileDlg::IDC_TOOL, "After");
            click(d, button);
            open = d.IsWindowVisible() != FALSE;
            click(d, CSaveFileDlg::IDC_CANCEL);
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Please select an auto save folder."});
        EXPECT_EQ(boxes.requests[0].type & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_EQ(storedText(section_, "Tool"), "Before");
        // The dialog copies its controls into the record before it checks the folder, so a refusal
        // leaves "After" in the record while the registry still has "Before". The next opening
        // loads the stored name again.
        EXPECT_EQ(opts_->getFolderName(0), "After") << "kept in the record until it is loaded again";
    }
    EXPECT_EQ(parent_.applied, 0);
}

TEST_F(FileOptionsDlgTest, AFolderThatClimbsOutIsRefusedAndNothingStored)
{
    putInt(section_, "IsHeaderEn", 1);
    putText(section_, "Tool", "Before");
    // The path is refused with auto save off as well, where an empty folder would not matter.
    for (const bool autoSave : {true, false}) {
        putInt(section_, "IsAsEn", autoSave ? 1 : 0);
        // The folder edit is disabled and cannot be typed into, so the path is planted in the
        // registry and reaches the dialog when it loads.
        putText(section_, "RootDir", "/data/../etc");
        MessageBoxRecorder boxes;
        run([&](CSaveFileDlg& d) {
            typeText(d, CSaveFileDlg::IDC_TOOL, "After");
            click(d, CSaveFileDlg::IDC_OK);
            click(d, CSaveFileDlg::IDC_CANCEL);
        });
        // A folder was chosen: the refusal names it and its fault.
        EXPECT_EQ(boxes.texts(),
                  std::vector<std::string>{"The capture folder /data/../etc has a \".\" or \"..\" "
                                           "level, which could lead outside the folder it names: "
                                           "choose another one in File > File Options."})
            << autoSave;
        EXPECT_EQ(storedText(section_, "Tool"), "Before");
    }
    EXPECT_EQ(parent_.applied, 0);
}

TEST_F(FileOptionsDlgTest, ApplyPostsEachTimeAndCancelKeepsWhatApplyStored)
{
    putInt(section_, "IsHeaderEn", 1);
    int afterApply = 0;
    const INT_PTR result = run([&](CSaveFileDlg& d) {
        typeText(d, CSaveFileDlg::IDC_BATCH, "L7");
        click(d, CSaveFileDlg::IDC_APPLY);
        typeText(d, CSaveFileDlg::IDC_RUN, "2");
        click(d, CSaveFileDlg::IDC_APPLY);
        // The two posted commands are still queued while the dialog is open. They are handled here
        // so that afterApply counts both, which also shows that two quick Apply clicks are not
        // merged into one.
        pumpEvents();
        afterApply = parent_.applied;
        // The 9 is typed after the last Apply, so Escape drops it and the stored run number stays
        // 2.
        typeText(d, CSaveFileDlg::IDC_RUN, "9");
        pressEscape(d);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(afterApply, 2);
    EXPECT_EQ(parent_.applied, 2);
    EXPECT_EQ(storedText(section_, "Batch"), "L7");
    EXPECT_EQ(storedInt(section_, "Run"), 2);
}

TEST_F(FileOptionsDlgTest, EnterPressesOk)
{
    putInt(section_, "IsHeaderEn", 1);
    const INT_PTR result = run([&](CSaveFileDlg& d) {
        typeText(d, CSaveFileDlg::IDC_RUN, "5");
        // Enter is pressed in the run number edit, not on a button, and must store the value and
        // post the command just as a click on Ok does.
        pressEnter(d, CSaveFileDlg::IDC_RUN);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(storedInt(section_, "Run"), 5);
    EXPECT_EQ(parent_.applied, 1);
}

TEST_F(FileOptionsDlgTest, ARefusedSaveKeepsTheDialogOpen)
{
    MessageBoxRecorder boxes;
    bool open = false;
    run([&](CSaveFileDlg& d) {
        // The store starts to fail once the dialog is open, so the values were still loaded from
        // the working one and the failure hits the save alone.
        useFailingStore();
        // Anything the failed save prints to stderr is captured and thrown away, which keeps it
        // out of the test output.
        testing::internal::CaptureStderr();
        click(d, CSaveFileDlg::IDC_OK);
        testing::internal::GetCapturedStderr();
        open = d.IsWindowVisible() != FALSE;
        // The failed save left the dialog open, so Cancel is needed to end the modal run.
        click(d, CSaveFileDlg::IDC_CANCEL);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"Unable to save the settings (section " + section_ + ")."});
    EXPECT_EQ(parent_.applied, 0);
}

TEST_F(FileOptionsDlgTest, BrowseTakesTheFolderFromThePicker)
{
    putInt(section_, "IsHeaderEn", 1);
    putInt(section_, "IsAsEn", 1);
    putText(section_, "RootDir", home_);
    const std::string captures = makeFolder("captures");
    std::vector<FileDialogRequest> requests;
    // The hook stands in for the folder picker and answers with the relative name "captures". The
    // dialog must store the full path that makeFolder returned, not the bare name.
    const FileDialogHook previous = setFileDialogHook([&](const FileDialogRequest& r) {
        requests.push_back(r);
        return std::optional<std::string>("captures");
    });
    run([&](CSaveFileDlg& d) {
        click(d, CSaveFileDlg::IDC_BROWSE);
        click(d, CSaveFileDlg::IDC_OK);
    });
    // The hook is global and refers to the local requests vector, so the former one is put back
    // before the test ends. It is done ahead of the ASSERT, which would leave the function early
    // on failure.
    setFileDialogHook(previous);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].folder);
    EXPECT_EQ(requests[0].title, "Select Auto-Save Folder");
    EXPECT_EQ(requests[0].initialDir, home_);
    EXPECT_EQ(storedText(section_, "RootDir"), captures);
    EXPECT_EQ(storedInt(section_, "IsAsEn"), 1);
}

TEST_F(FileOptionsDlgTest, ColumnsComeFromTheCustomOutputDialog)
{
    putInt(section_, "IsHeaderEn", 1);
    putInt(section_, "CustomTrackingOutput.IsEnabled", 1);
    putText(section_, "CustomTrackingOutput.Options", "");
    // Drives the custom output dialog that Options... opens.
    auto inOptions = [](const std::function<void(CDialog&)>& steps) {
        // Clicking Options... does not return until the custom output dialog has ended, so its
        // steps must be queued before that click. The timer fires inside the inner modal loop. The
        // steps are captured by copy because inOptions has long returned by then and its parameter
        // is gone.
        QTimer::singleShot(0, [steps] {
            pumpEvents();
            // The inner dialog is a local of the code under test, so it is found through Qt's
            // active modal widget and mapped back to its window object.
            auto* options =
                dynamic_cast<CDialog*>(WindowRegistry::instance().find(QApplication::activeModalWidget()));
            ASSERT_NE(options, nullptr);
            steps(*options);
            // If the steps leave the dialog open it is ended here; otherwise the click on
            // Options... would never return and the test would hang.
            if (options->IsWindowVisible())
                options->EndDialog(IDCANCEL);
        });
    };
    auto add = [](CDialog& o, int quantity) {
        auto* list = qobject_cast<QListWidget*>(item(o, CCustomOutputDlg::IDC_AVAILABLE));
        // A quantity is an index into MEAS_QUANTITIES and the list is searched for its exact
        // title. It must still be among the available entries, which is why the second run removes
        // the chosen columns before adding.
        const auto found = list->findItems(QString::fromUtf8(MEAS_QUANTITIES[quantity].title),
                                           Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_FALSE(found.isEmpty());
        // The Add button works on the current entry of the list, so the entry is selected first.
        list->setCurrentItem(found.front());
        click(o, CCustomOutputDlg::IDC_ADD);
    };

    run([&](CSaveFileDlg& d) {
        inOptions([&](CDialog& o) {
            // This run starts from an empty options text, so the ten defaults are chosen. Removing
            // them and pressing both OK buttons must store an empty list, not put the defaults
            // back.
            click(o, CCustomOutputDlg::IDC_REMOVE_ALL);
            click(o, IDOK);
        });
        click(d, CSaveFileDlg::IDC_OPTIONS);
        click(d, CSaveFileDlg::IDC_OK);
    });
    EXPECT_EQ(storedText(section_, "CustomTrackingOutput.Options"), "") << "no column";

    std::vector<int> reopened;
    run([&](CSaveFileDlg& d) {
        // Read before Options... is clicked, so it shows what the file options dialog itself made
        // of the empty list stored by the first run.
        reopened = DialogPeer::getColumns(d);
        inOptions([&](CDialog& o) {
            click(o, CCustomOutputDlg::IDC_REMOVE_ALL);
            // 8 is added before 0, yet the stored text is "0;8;": the columns are saved in
            // ascending order, not in the order of adding.
            add(o, 8);
            add(o, 0);
            saveReview(o, "custom-output-from-file-options");
            click(o, IDOK);
        });
        click(d, CSaveFileDlg::IDC_OPTIONS);
        click(d, CSaveFileDlg::IDC_OK);
    });
    EXPECT_EQ(reopened, std::vector<int>(DEFAULT_MEAS_QUANTITIES, DEFAULT_MEAS_QUANTITIES + 10))
        << "an empty list opens on the ten defaults";
    EXPECT_EQ(storedText(section_, "CustomTrackingOutput.Options"), "0;8;");

    run([&](CSaveFileDlg& d) {
        inOptions([&](CDialog& o) {
            // Column 3 is added and then cancelled in the inner dialog, while the outer one is
            // closed with Ok. The outer Ok must save the columns it had before, so the text stays
            // "0;8;".
            add(o, 3);
            click(o, IDCANCEL);
        });
        click(d, CSaveFileDlg::IDC_OPTIONS);
        click(d, CSaveFileDlg::IDC_OK);
    });
    EXPECT_EQ(storedText(section_, "CustomTrackingOutput.Options"), "0;8;") << "Cancel there changes nothing";
}

}  // namespace
