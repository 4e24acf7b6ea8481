// The folder picker driven through its controls: where it opens, navigation by typing, by the
// history and by the list, the refusals of OK, the history it keeps, the hook that answers it in
// other dialogs' tests, and the list's view mode kept between runs.

#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include "qtx2gui/source/xfolderdlg/CXFolderDialog.h"
#include "support/FileDialogHooks.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs the folder picker modally over a small folder tree in a temporary home and drives it
// through its real controls. Each test passes steps to runModal, which executes them while the
// dialog is showing; the steps copy what they see into locals, and the checks follow once the
// dialog has closed. The helpers find controls by id and throw or record a failure when something
// is missing. Results are checked in three places: the dialog's return code, its path, and the
// values it left in the test's own registry. Values that a dialog should load must be stored
// before it opens.
class FolderPickerTest : public ToolDialogTest {
protected:
    // The base constructor has already pointed HOME at the temporary folder, so these land there.
    // The names b and B differ only in case and need a file system that tells them apart; the
    // hidden folder and the file exist to be left out of listings.
    FolderPickerTest()
    {
        a_ = makeFolder("a");
        b_ = makeFolder("b");
        B_ = makeFolder("B");
        makeFolder(".hidden");
        file_ = makeFile("file.txt");
    }
    // The dialog's folder view and history combo, found by their ids among its controls.
    template <class Control>
    static Control& control(CXFolderDialog& dlg, int id)
    {
        // The cast gives null both for a missing id and for a control of another class, so one
        // check covers both. It throws because a function returning a reference can't use the
        // ASSERT macros, which return nothing.
        auto* p_control = dynamic_cast<Control*>(dlg.GetDlgItem(id));
        if (p_control == nullptr)
            throw std::logic_error("no control " + std::to_string(id) + " in the folder picker");
        return *p_control;
    }
    static CFolderView& folderView(CXFolderDialog& dlg)
    {
        return control<CFolderView>(dlg, CXFolderDialog::IDC_FOLDER_VIEW);
    }
    static CHistoryCombo& historyCombo(CXFolderDialog& dlg)
    {
        return control<CHistoryCombo>(dlg, CXFolderDialog::IDC_FOLDER_COMBO);
    }
    std::string comboText(CXFolderDialog& dlg) { return historyCombo(dlg).getText(); }
    // The folder view's list: the subfolders it shows, in order, and the user's selection of one of them.
    static QTreeWidget& folderTree(CXFolderDialog& dlg)
    {
        auto* p_tree = qobject_cast<QTreeWidget*>(item(dlg, CXFolderDialog::IDC_FOLDER_VIEW));
        if (p_tree == nullptr)
            throw std::logic_error("no folder list in the folder picker");
        return *p_tree;
    }
    // Reads the first column of the top-level rows only, in display order, so callers can check
    // sorting too.
    static std::vector<std::string> subfolders(CXFolderDialog& dlg)
    {
        QTreeWidget& tree = folderTree(dlg);
        std::vector<std::string> names;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            names.push_back(tree.topLevelItem(i)->text(0).toStdString());
        return names;
    }
    static void selectSubfolder(CXFolderDialog& dlg, const std::string& name)
    {
        QTreeWidget& tree = folderTree(dlg);
        // Matching respects case, since b and B are both in the list. value(0) yields null for an
        // empty result, where indexing would be invalid.
        QTreeWidgetItem* p_item =
            tree.findItems(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive).value(0);
        if (p_item == nullptr) {
            ADD_FAILURE() << "no subfolder " << name << " in the folder list";
            return;
        }
        // The current item and the selection are separate states in Qt; setting both makes the
        // result independent of the view's selection mode.
        tree.setCurrentItem(p_item);
        p_item->setSelected(true);
    }
    std::string a_, b_, B_, file_;
};

TEST_F(FolderPickerTest, OpensAtTheInitialFolderOrTheNearestOneThatExists)
{
    struct Case {
        std::string initial;
        std::string expected;
    };
    // A trailing slash is dropped. For a/missing/deeper the picker climbs past two missing levels
    // and stops at a. A drive path or a relative path has no usable ancestor here and leads to
    // home.
    const Case cases[] = {
        {"", home_},
        {home_ + "/a", home_ + "/a"},
        {home_ + "/a/", home_ + "/a"},
        {home_ + "/a/missing/deeper", home_ + "/a"},
        {"C:\\data", home_},
        {"relative/path", home_},
    };
    for (const Case& c : cases) {
        CXFolderDialog dlg(c.initial);
        std::string shown, combo;
        std::vector<std::string> folders;
        // The controls are read inside the steps because their windows exist only while the dialog
        // is open.
        runModal(dlg, [&] {
            shown = folderView(dlg).getFolder();
            combo = comboText(dlg);
            folders = subfolders(dlg);
            click(dlg, IDCANCEL);
        });
        EXPECT_EQ(shown, c.expected) << c.initial;
        EXPECT_EQ(combo, c.expected) << c.initial;
        if (c.expected == home_) {
            // Sorting ignores case first, which puts a before both others, and then places B ahead
            // of b; plain byte order would give B, a, b.
            EXPECT_EQ(folders, (std::vector<std::string>{"a", "B", "b"}))
                << "hidden folders and files left out";
        }
    }
}

TEST_F(FolderPickerTest, ShowsItsTitle)
{
    for (const std::string title : {"", "Select Auto-Save Folder"}) {
        CXFolderDialog dlg(home_);
        dlg.setTitle(title);
        std::string caption;
        const INT_PTR result = runModal(dlg, [&] {
            caption = dlg.GetWindowText();
            // Escape has to end the dialog by itself: if it stayed open, runModal would close it
            // with -99 and the result check would fail.
            pressEscape(dlg);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(caption, title.empty() ? "Select Folder" : title);
        EXPECT_EQ(dlg.getPath(), "") << "nothing chosen after Cancel";
    }
}

TEST_F(FolderPickerTest, ASelectedFolderIsTheChoice)
{
    MessageBoxRecorder boxes;
    CXFolderDialog dlg(home_);
    std::string combo;
    const INT_PTR result = runModal(dlg, [&] {
        selectSubfolder(dlg, "b");
        // Selecting a row already puts its full path into the history box, before OK is pressed.
        combo = comboText(dlg);
        click(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(combo, b_);
    EXPECT_EQ(dlg.getPath(), b_);
    EXPECT_TRUE(boxes.requests.empty());
    // Folder0000 is the topmost numbered entry and Folder the last text; accepting a choice writes
    // both.
    EXPECT_EQ(storedText("FolderHistory", "Folder0000"), b_);
    EXPECT_EQ(storedText("FolderHistory", "Folder"), b_);
}

TEST_F(FolderPickerTest, TypingAFolderAndLeavingTheBoxOpensIt)
{
    struct Case {
        std::string typed;
        std::string expected;
    };
    // A bare name is resolved against the folder shown, so a becomes home's a. An absolute path
    // loses its trailing slash, and the tilde stands for HOME, which the fixture has redirected.
    const Case cases[] = {{"a", home_ + "/a"}, {home_ + "/B/", home_ + "/B"}, {"~/b", home_ + "/b"}};
    for (const Case& c : cases) {
        CXFolderDialog dlg(home_);
        std::string shown, path;
        runModal(dlg, [&] {
            typeText(dlg, CXFolderDialog::IDC_FOLDER_COMBO, c.typed);
            // Sends the notification for leaving the box directly, with the control id in the low
            // word and the code in the high word, so the test doesn't depend on real focus
            // changes.
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CXFolderDialog::IDC_FOLDER_COMBO, CBN_KILLFOCUS), 0);
            shown = folderView(dlg).getFolder();
            click(dlg, IDCANCEL);
        });
        EXPECT_EQ(shown, c.expected) << c.typed;
    }
}

TEST_F(FolderPickerTest, EnterTakesTheTypedFolder)
{
    CXFolderDialog dlg(home_);
    const INT_PTR result = runModal(dlg, [&] {
        // The selection comes first on purpose: it fills the box with the path of a, which the
        // typing then replaces, so the two disagree when Enter is pressed.
        selectSubfolder(dlg, "a");
        typeText(dlg, CXFolderDialog::IDC_FOLDER_COMBO, "B");
        pressEnter(dlg, CXFolderDialog::IDC_FOLDER_COMBO);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.getPath(), B_) << "the typed name, not the selection; letter case kept";
}

TEST_F(FolderPickerTest, OkRefusesWhatIsNoFolderAndStaysOpen)
{
    struct Case {
        std::string typed;
        std::string message;
    };
    // The message quotes the resolved path and not the typed text: missing is reported as home's
    // missing. The file exists but is refused all the same, because it isn't a folder.
    const Case cases[] = {
        {"", "Please select a folder."},
        {"/no/such/folder", "The folder '/no/such/folder' isn't accessible."},
        {"missing", "The folder '" + home_ + "/missing' isn't accessible."},
        {"file.txt", "The folder '" + file_ + "' isn't accessible."},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps the expected count at exactly one message.
        MessageBoxRecorder boxes;
        CXFolderDialog dlg(home_);
        bool open = false;
        runModal(dlg, [&] {
            typeText(dlg, CXFolderDialog::IDC_FOLDER_COMBO, c.typed);
            click(dlg, IDOK);
            // Read between the refused OK and the Cancel, the only moment that shows whether the
            // refusal left the dialog open.
            open = dlg.IsWindowVisible() != FALSE;
            click(dlg, IDCANCEL);
        });
        ASSERT_EQ(boxes.requests.size(), 1u) << c.typed;
        EXPECT_EQ(boxes.requests[0].text, c.message);
        EXPECT_EQ(boxes.requests[0].caption, AfxGetAppName());
        EXPECT_TRUE(open) << c.typed;
        // A refused text followed by Cancel must leave no trace in the history; storedText reports
        // a missing value as this marker.
        EXPECT_EQ(storedText("FolderHistory", "Folder0000"), "<absent>");
    }
}

TEST_F(FolderPickerTest, TheHistoryOffersExistingFoldersAndKeepsCase)
{
    // The missing folder sits between two real ones, so the test also shows that the entries
    // behind a gap are still loaded.
    putText("FolderHistory", "Folder0000", a_);
    putText("FolderHistory", "Folder0001", home_ + "/gone");
    putText("FolderHistory", "Folder0002", B_);
    putText("FolderHistory", "Folder", B_);
    CXFolderDialog dlg(home_);
    std::vector<std::string> offered;
    std::string shown;
    const INT_PTR result = runModal(dlg, [&] {
        for (int i = 0; i < historyCombo(dlg).GetCount(); ++i)
            offered.push_back(historyCombo(dlg).GetLBText(i));
        // The user opens the list and picks the second entry.
        auto* combo = qobject_cast<QComboBox*>(item(dlg, CXFolderDialog::IDC_FOLDER_COMBO));
        combo->showPopup();
        // Row 1 is B, although it was stored under number 2, because the missing folder takes up
        // no row.
        combo->view()->setCurrentIndex(combo->model()->index(1, 0));
        sendKey(combo->view(), Qt::Key_Return);
        shown = folderView(dlg).getFolder();
        // The pick has moved the view into B, which has no subfolder b; going back to home makes
        // the next selection possible.
        folderView(dlg).setFolder(home_);
        selectSubfolder(dlg, "b");
        click(dlg, IDOK);
    });
    EXPECT_EQ(offered, (std::vector<std::string>{a_, B_})) << "a missing folder is not offered";
    EXPECT_EQ(shown, B_);
    EXPECT_EQ(result, IDOK);
    // The chosen b goes on top and pushes a and B down by one. The missing folder is not written
    // back, and B isn't dropped as a duplicate of b, so three entries remain.
    EXPECT_EQ(storedText("FolderHistory", "Folder0000"), b_);
    EXPECT_EQ(storedText("FolderHistory", "Folder0001"), a_);
    EXPECT_EQ(storedText("FolderHistory", "Folder0002"), B_) << "b and B are two folders";
    EXPECT_EQ(storedText("FolderHistory", "Folder0003"), "<absent>");
    EXPECT_EQ(storedText("FolderHistory", "Folder"), b_);
}

TEST_F(FolderPickerTest, KeepsFiftyFolders)
{
    // The prefix pads the number to four digits: 7 gives Folder0007 and 42 gives Folder0042. The
    // folders are really created, since missing ones would be skipped on loading and spoil the
    // count.
    for (int i = 0; i < 55; ++i)
        putText("FolderHistory", "Folder" + std::string(i < 10 ? "000" : "00") + std::to_string(i),
                makeFolder("h/" + std::to_string(i)));
    CXFolderDialog dlg(home_);
    int count = 0;
    runModal(dlg, [&] {
        count = historyCombo(dlg).GetCount();
        selectSubfolder(dlg, "a");
        click(dlg, IDOK);
    });
    EXPECT_EQ(count, 50);
    EXPECT_EQ(storedText("FolderHistory", "Folder0000"), a_);
    // Loading keeps h/0 to h/49. Adding a on top moves h/0 to number 1 and h/48 to number 49, and
    // h/49 falls off the end.
    EXPECT_EQ(storedText("FolderHistory", "Folder0049"), home_ + "/h/48");
    EXPECT_EQ(storedText("FolderHistory", "Folder0050"), "<absent>");
    // Numbers 50 to 54 were stored but never loaded; saving must delete them too, or they would
    // stay behind as stale entries.
    EXPECT_EQ(storedText("FolderHistory", "Folder0054"), "<absent>");
}

TEST_F(FolderPickerTest, UpAndPlacesNavigate)
{
    // Created before the dialog, so the folder exists by the time the list of places is used.
    const std::string docs = makeFolder("Documents");
    CXFolderDialog dlg(home_ + "/a");
    std::vector<std::string> seen;
    runModal(dlg, [&] {
        click(dlg, CXFolderDialog::IDC_UP);
        seen.push_back(folderView(dlg).getFolder());
        auto* places = qobject_cast<QListWidget*>(item(dlg, CXFolderDialog::IDC_PLACES));
        // The rows lead to Documents, the root and home. Ending with row 0 leaves the picker in
        // home, where B and b can be found.
        for (int row : {1, 2, 0}) {
            places->setCurrentRow(row);
            seen.push_back(folderView(dlg).getFolder());
        }
        selectSubfolder(dlg, "B");
        saveReview(dlg, "folder-picker");
        // Double-click (activation) on a subfolder opens it.
        auto* tree = qobject_cast<QTreeWidget*>(item(dlg, CXFolderDialog::IDC_FOLDER_VIEW));
        QTreeWidgetItem* b = tree->findItems(QStringLiteral("b"), Qt::MatchExactly).value(0);
        // Inside the steps a failed ASSERT leaves only the lambda; runModal then closes the dialog
        // and the test goes on to its checks.
        ASSERT_NE(b, nullptr);
        // Emits the activation signal directly, so the test doesn't depend on the platform's click
        // settings.
        emit tree->itemActivated(b, 0);
        seen.push_back(folderView(dlg).getFolder());
        seen.push_back(dlg.GetDlgItemText(CXFolderDialog::IDC_LOOK_IN));
        click(dlg, IDCANCEL);
    });
    // In order: up from a, the three places, then b twice, once from the view and once from the
    // look-in field, which must agree.
    EXPECT_EQ(seen, (std::vector<std::string>{home_, docs, "/", home_, b_, b_}));
}

TEST_F(FolderPickerTest, AHookAnswersAsTypedTextConfirmedWithOk)
{
    MessageBoxRecorder boxes;
    std::vector<FileDialogRequest> requests;
    std::deque<std::optional<std::string>> answers{std::string("missing"), std::string("a")};
    // The hook takes one answer per request and calls front() without a check, so the queue must
    // hold as many answers as the dialog will ask for.
    const FileDialogHook previous = setFileDialogHook([&](const FileDialogRequest& r) {
        requests.push_back(r);
        auto a = answers.front();
        answers.pop_front();
        return a;
    });
    CXFolderDialog dlg(home_);
    dlg.setTitle("Select Auto-Save Folder");
    // No steps are needed, as the hook answers in place of the window. The first answer is refused
    // with a message, which makes the picker ask again, and the second is accepted.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.getPath(), a_);
    ASSERT_EQ(requests.size(), 2u) << "a refused answer asks again";
    EXPECT_TRUE(requests[0].folder);
    EXPECT_EQ(requests[0].title, "Select Auto-Save Folder");
    EXPECT_EQ(requests[0].initialDir, home_);
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"The folder '" + home_ + "/missing' isn't accessible."}));
    EXPECT_EQ(storedText("FolderHistory", "Folder0000"), a_);

    // Refills the queue that the hook holds by reference; an answer without a value means Cancel.
    answers = {std::nullopt};
    CXFolderDialog cancelled(home_);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    setFileDialogHook(previous);
}

TEST_F(FolderPickerTest, ViewModeIsKeptOnlyWhenTheOptionIsOn)
{
    {
        CXFolderDialog dlg(home_);
        runModal(dlg, [&] { click(dlg, IDCANCEL); });
    }
    // The number is what storedInt reports here when the value is absent.
    EXPECT_EQ(storedInt("XFolderDialog", "ViewMode"), -999999) << "option off: nothing stored";

    {
        CXFolderDialog dlg(home_);
        // Giving a mode also turns on the storing. The older details command is saved under the
        // current one, as the check after this block shows.
        dlg.setViewMode(CXFileOpenListView::VIEW_DETAILS_OLD);
        bool header = false;
        runModal(dlg, [&] {
            auto* tree = qobject_cast<QTreeWidget*>(item(dlg, CXFolderDialog::IDC_FOLDER_VIEW));
            header = !tree->isHeaderHidden();
            click(dlg, IDCANCEL);
        });
        EXPECT_TRUE(header) << "details show the header";
    }
    EXPECT_EQ(storedInt("XFolderDialog", "ViewMode"), CXFileOpenListView::VIEW_DETAILS);

    {
        CXFolderDialog dlg(home_);
        // With 0 no mode is named, so the picker takes the one stored by the block before; the
        // blocks depend on running in this order.
        dlg.setViewMode(0, true);
        int mode = 0;
        runModal(dlg, [&] {
            mode = folderView(dlg).getViewMode();
            click(dlg, IDCANCEL);
        });
        EXPECT_EQ(mode, CFolderView::e_fvDetails) << "the saved mode";
    }
}

TEST(FolderPickerListView, CommandIdsMapToListOrDetails)
{
    // Just 28716 and 28747 mean details here. The remaining commands, including zero, a negative
    // number and ones without a view of their own, fall back to the list.
    const std::pair<int, int> cases[] = {
        {0, CFolderView::e_fvList},        {28715, CFolderView::e_fvList}, {28716, CFolderView::e_fvDetails},
        {28747, CFolderView::e_fvDetails}, {28753, CFolderView::e_fvList}, {28717, CFolderView::e_fvList},
        {-5, CFolderView::e_fvList},
    };
    for (const auto& [command, view] : cases)
        EXPECT_EQ(CXFileOpenListView::viewOfCommand(command), view) << command;
    // A list view not attached to a window reports mode 0 and refuses a change with false.
    CXFileOpenListView detached;
    EXPECT_EQ(detached.getViewMode(), 0);
    EXPECT_FALSE(detached.setViewMode(28747));
}

}  // namespace
