// The list manager page inside the running sheet: new-list names, the list limit, Delete and Rename,
// import and export, Refresh and Update QTX2 against the stand-in host.

#include "gui/pnpconfig/IOPtEditorFixture.h"

#include <unistd.h>

#include "qtx2gui/platform/window/CWaitCursor.h"
#include "support/DialogPeer.h"
#include "support/WaitCursorHook.h"
#include "support/ReplyTimeout.h"

namespace iopttest {
namespace {

using IOPtEditorManager = IOPtEditorTest;

// Three snapshots of the list rows are taken inside the callback given to run and compared after
// it returns. New and File > New draw on the same numbering, so one click of each gives _list1 and
// _list2.
TEST_F(IOPtEditorManager, NewListsTakeTheDateAndTheNextFreeNumber)
{
    // The host holds this name from the start, but the page does not know it before the refresh,
    // so the first New below still takes _list1.
    seed(1, "2021-04-20_list1");
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    std::vector<std::vector<std::string>> seen;
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW);
        chooseMenu(sheet, ID_IOPT_FILE_NEW);
        seen.push_back(rows(page, Mngr::IDC_LISTS));
        // Deleting every list resets the counter: the next list is _list1 again.
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_DELETE);
        // No row is picked again: this Delete relies on the page having selected the remaining
        // list. A leftover list would show up as an extra row in the second snapshot.
        click(page, Mngr::IDC_DELETE);
        click(page, Mngr::IDC_NEW);
        seen.push_back(rows(page, Mngr::IDC_LISTS));
        // With the counter at 0 and _list1 held (read from the receiver), New takes _list2.
        boxes.answers = {IDYES};
        refresh(sheet);
        click(page, Mngr::IDC_NEW);
        seen.push_back(rows(page, Mngr::IDC_LISTS));
    });
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ((std::vector<std::string>{"2021-04-20_list1", "2021-04-20_list2"}), seen[0]);
    EXPECT_EQ((std::vector<std::string>{"2021-04-20_list1"}), seen[1]);
    EXPECT_EQ((std::vector<std::string>{"2021-04-20_list1", "2021-04-20_list2"}), seen[2]);
    EXPECT_EQ(1u, boxes.requests.size());  // the question before the refresh only
}

// Fills the page with ten lists, then tries to add an empty one and one from the configuration.
// The count is read after both attempts, so 10 shows that neither got in, and the two equal texts
// show that both were answered.
TEST_F(IOPtEditorManager, AnEleventhListIsRefused)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    int count = 0;
    run(sheet, [&] {
        for (int i = 0; i < 10; ++i)
            click(page, Mngr::IDC_NEW);
        click(page, Mngr::IDC_NEW);
        click(page, Mngr::IDC_NEW_FROM_CFG);
        count = page.getListCount();
    });
    EXPECT_EQ(10, count);
    EXPECT_EQ((std::vector<std::string>{"Unable to add list. A total of 10 lists can be added.",
                                        "Unable to add list. A total of 10 lists can be added."}),
              boxes.texts());
    EXPECT_EQ(MB_ICONWARNING, boxes.requests.at(0).type & 0xF0);
    EXPECT_EQ(nullptr, boxes.requests.at(0).owner);
    EXPECT_EQ("QTX2_GUI", boxes.requests.at(0).caption);
}

// Starts from list1 to list4. Deleting the active list2 hands the mark to list3, deleting list1
// leaves it there, deleting list4 leaves list3 alone, and the last Delete empties the page. The
// numbers are part of the names and do not follow the rows.
TEST_F(IOPtEditorManager, DeleteMovesTheActiveMarkAsTheListsRemain)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    struct Step {
        std::string active, selected;
        std::vector<std::string> lists;
        bool dataActive;
    };
    std::vector<Step> steps;
    auto note = [&] {
        steps.push_back({page.GetDlgItemText(Mngr::IDC_ACTIVE), page.GetDlgItemText(Mngr::IDC_SELECTED),
                         rows(page, Mngr::IDC_LISTS), sheet.data().isActive});
    };
    run(sheet, [&] {
        for (int i = 0; i < 4; ++i)
            click(page, Mngr::IDC_NEW);
        pickRow(page, Mngr::IDC_LISTS, 1);
        click(page, Mngr::IDC_SELECT_ACTIVE);
        click(page, Mngr::IDC_DELETE);  // the active list: its successor becomes active
        note();
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_DELETE);  // not active: the mark stays
        note();
        pickRow(page, Mngr::IDC_LISTS, 1);
        click(page, Mngr::IDC_DELETE);  // the last entry: the first is selected; a single list is active
        note();
        click(page, Mngr::IDC_DELETE);
        note();
    });
    ASSERT_EQ(4u, steps.size());
    EXPECT_EQ("2021-04-20_list3", steps[0].active);
    EXPECT_EQ("2021-04-20_list3", steps[0].selected);
    EXPECT_TRUE(steps[0].dataActive);
    EXPECT_EQ("2021-04-20_list3", steps[1].active);
    EXPECT_EQ("2021-04-20_list3", steps[1].selected);
    EXPECT_EQ((std::vector<std::string>{"2021-04-20_list3", "2021-04-20_list4"}), steps[1].lists);
    EXPECT_EQ("2021-04-20_list3", steps[2].active);
    EXPECT_EQ("2021-04-20_list3", steps[2].selected);
    EXPECT_TRUE(steps[2].dataActive);
    EXPECT_EQ("", steps[3].active);
    EXPECT_EQ("", steps[3].selected);
    EXPECT_TRUE(steps[3].lists.empty());
    EXPECT_TRUE(boxes.requests.empty());
}

// Four renames in a row: a valid one, one that changes the case of the list's own name, one that
// equals another list's name when case is ignored, and one with a slash. The first two raise no
// box, so two texts are expected.
TEST_F(IOPtEditorManager, RenameRefusesTakenAndInvalidNamesAndIgnoresACaseChange)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    std::vector<std::string> after;
    bool modifiedAfterCaseChange = true;
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW);
        click(page, Mngr::IDC_NEW);
        pickRow(page, Mngr::IDC_LISTS, 0);
        page.SetDlgItemText(Mngr::IDC_SELECTED, "MyList");
        click(page, Mngr::IDC_RENAME);
        // The New clicks and the first rename count as changes. The page flag and both list flags
        // are cleared together, so that a flag seen after the next rename can stem from that
        // rename alone.
        page.setModified(FALSE);
        page.getList(0)->setModified(false);
        page.getList(1)->setModified(false);
        page.SetDlgItemText(Mngr::IDC_SELECTED, "MYLIST");
        click(page, Mngr::IDC_RENAME);
        modifiedAfterCaseChange = page.isModified() != FALSE;
        pickRow(page, Mngr::IDC_LISTS, 1);
        page.SetDlgItemText(Mngr::IDC_SELECTED, "mylist");
        click(page, Mngr::IDC_RENAME);
        page.SetDlgItemText(Mngr::IDC_SELECTED, "a/b");
        click(page, Mngr::IDC_RENAME);
        after = rows(page, Mngr::IDC_LISTS);
    });
    EXPECT_FALSE(modifiedAfterCaseChange);
    EXPECT_EQ((std::vector<std::string>{"MyList", "2021-04-20_list2"}), after);
    EXPECT_EQ((std::vector<std::string>{"This list name is already used.",
                                        "Invalid list name.\nInvalid characters: \\/:*?\"<>|"}),
              boxes.texts());
}

// The list read from instance 2 ends up in instance 1 with its new name, its point line and the
// active mark. A rename is thus sent as a deletion followed by a create, and the expected commands
// fix that order.
TEST_F(IOPtEditorManager, ARenamedReceiverListIsDestroyedBeforeItsNewNameIsCreated)
{
    seed(2, "Old", {"VIP_Transient,,Transient"});
    seedActive(2);
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    run(sheet, [&] {
        refresh(sheet);
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_SELECT_ACTIVE);
        page.SetDlgItemText(Mngr::IDC_SELECTED, "Renamed");
        click(page, Mngr::IDC_RENAME);
        EXPECT_EQ("Renamed", page.GetDlgItemText(Mngr::IDC_ACTIVE));
        host_->clearReceived();
        click(page, Mngr::IDC_UPDATE);
    });
    // A row holds the service, the instance and a third value that goes with the service. The
    // create is addressed to instance 0; the copy then goes to 1, the instance under which the
    // host afterwards lists the name.
    const std::vector<std::vector<int>> expected{{e_mcsvcExecute, 2, e_ptLstFnDelete},
                                                 {e_mcsvcDestroyInst, 2, 0},
                                                 {e_mcsvcCreateInst, 0, 0},
                                                 {e_mcsvcSetObjCopy, 1, 0},
                                                 {e_mcsvcSetAttrib, 0, 1},
                                                 {e_mcsvcExecute, 0, 2}};
    EXPECT_EQ(expected, listCommands());
    EXPECT_EQ((std::vector<std::string>{"1:Renamed"}), hostNames());
    EXPECT_EQ((std::vector<std::string>{"VIP_Transient,,Transient"}), hostLines(1));
    EXPECT_EQ(1, hostActive());
    EXPECT_EQ((std::vector<std::string>{"QTX2 receiver updated successfully."}), boxes.texts());
}

// Returns the file byte for byte; binary mode asks for no translation of the \r\n line ends that
// the caller compares. A file that cannot be opened gives an empty string and no error of its own.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The first two imports go through the file dialog and the others call importList directly, which
// is why two file requests are expected. The folder and the missing file add no row and show one
// box each.
TEST_F(IOPtEditorManager, ImportNumbersTakenNamesWithinTheNameSizeAndReportsUnreadableFiles)
{
    TempDir dir;
    const std::string setup = dir.path() + "/setup.csv";
    std::ofstream(setup, std::ios::binary)
        << "VIP_Transient,,Transient\r\nVIP_400kHz_Freq,,Freq,A,0.4,,,,,MHz\r\n";
    // A base name of 99 characters leaves no room for a suffix. The second import has to cut it:
    // 97 characters plus the two of _1 make 99 again.
    const std::string longBase(99, 'n');
    const std::string longFile = dir.path() + "/" + longBase + ".csv";
    std::ofstream(longFile, std::ios::binary) << "VIP_Transient,,Transient\r\n";
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    std::vector<std::string> names;
    int points = -1;
    bool modified = false;
    files.answers = {setup, setup};
    run(sheet, [&] {
        chooseMenu(sheet, ID_IOPT_FILE_OPEN);
        click(page, Mngr::IDC_NEW_FROM_FILE);  // posts File > Open to the sheet
        // The button has merely posted its command, so the queue must be run before the next
        // import. Otherwise setup_1 would not be in row 1, where the checks below look for it.
        pumpEvents();
        page.importList(longFile);
        page.importList(longFile);
        page.importList(dir.path());  // a folder
        page.importList(dir.path() + "/missing.csv");
        names = rows(page, Mngr::IDC_LISTS);
        points = page.getList(1)->getCount();
        modified = page.isModified() != FALSE;
    });
    ASSERT_EQ(4u, names.size());
    EXPECT_EQ("setup", names[0]);
    EXPECT_EQ("setup_1", names[1]);
    EXPECT_EQ(longBase, names[2]);
    EXPECT_EQ(longBase.substr(0, 97) + "_1", names[3]);
    EXPECT_EQ(2, points);
    EXPECT_TRUE(modified);
    ASSERT_EQ(2u, files.requests.size());
    EXPECT_TRUE(files.requests[0].open);
    EXPECT_EQ("csv", files.requests[0].defaultExt);
    EXPECT_EQ((std::vector<std::string>{"Invalid I/O point file.", "Invalid I/O point file."}),
              boxes.texts());
}

// Saves the same list twice. The first path is new and raises no question; the second exists, so
// the replace question comes first and the report of the failed write after it. Both boxes
// therefore belong to the second save.
TEST_F(IOPtEditorManager, SaveAsWritesTheCurrentListAndReportsAFullDevice)
{
    TempDir dir;
    const std::string out = dir.path() + "/out.csv";
    const std::string full = dir.path() + "/full.csv";
    // On Linux /dev/full can be opened, but writing to it fails as on a device without space. The
    // link gives it a .csv name in the temporary folder, and the test stops here if it cannot be
    // made.
    ASSERT_EQ(0, ::symlink("/dev/full", full.c_str()));
    seed(4, "Probe", {"VIP_Transient,,Transient", "VIP_Transient_Length,,TransientLength,,,,,,,us"});
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    files.answers = {out, full};
    boxes.answers = {IDYES};  // replace the existing file
    run(sheet, [&] {
        refresh(sheet);
        pickRow(page, Mngr::IDC_LISTS, 0);
        chooseMenu(sheet, ID_IOPT_FILE_SAVE_AS);
        chooseMenu(sheet, ID_IOPT_FILE_SAVE_AS);
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ("VIP_Transient,,Transient\r\nVIP_Transient_Length,,TransientLength,,,,,,,us\r\n",
              readFile(out));
    ASSERT_EQ(2u, files.requests.size());
    EXPECT_FALSE(files.requests[0].open);
    EXPECT_EQ("Probe", files.requests[0].fileName);
    ASSERT_EQ(2u, boxes.requests.size());
    EXPECT_EQ("Invalid I/O point file.", boxes.requests[1].text);
    EXPECT_FALSE(leftOpen);
}

// Runs refresh in four states: nothing held, lists held unchanged, a change answered with No, and
// the same change answered with Yes. The change is the list made by New: No keeps it as the third
// row, Yes removes it and clears the page's modified flag.
TEST_F(IOPtEditorManager, RefreshAsksBeforeDroppingChangesNoKeepsYesReplaces)
{
    seed(1, "Rx1", {"VIP_Transient,,Transient"});
    seed(3, "Rx3");
    seed(5, "");  // a list without a name is dropped
    seedActive(3);
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    std::vector<std::string> afterNo, afterYes;
    std::string active;
    bool modified = true;
    int asked = -1;
    run(sheet, [&] {
        refresh(sheet);  // nothing held: no question
        refresh(sheet);  // lists held but nothing modified: no question
        asked = static_cast<int>(boxes.requests.size());
        click(page, Mngr::IDC_NEW);
        boxes.answers = {IDNO};
        refresh(sheet);
        afterNo = rows(page, Mngr::IDC_LISTS);
        boxes.answers = {IDYES};
        refresh(sheet);
        afterYes = rows(page, Mngr::IDC_LISTS);
        active = page.GetDlgItemText(Mngr::IDC_ACTIVE);
        modified = page.isModified() != FALSE;
    });
    EXPECT_EQ(0, asked);
    EXPECT_EQ((std::vector<std::string>{"Rx1", "Rx3", "2021-04-20_list1"}), afterNo);
    EXPECT_EQ((std::vector<std::string>{"Rx1", "Rx3"}), afterYes);
    // The active instance is 3 but its list sits in row 1, so the mark has to be matched by
    // instance number and not by row.
    EXPECT_EQ("Rx3", active);
    EXPECT_FALSE(modified);
    ASSERT_EQ(2u, boxes.requests.size());
    EXPECT_EQ(
        "This will overwrite your changes with the settings on the QTX2 receiver.\r\nDo you wish to continue?",
        boxes.requests[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONWARNING), boxes.requests[0].type);
}

// Keep is unchanged and gets no command. The new list takes instance 2, the number Gone has just
// given up, so the deletion must reach the host before the create. The active instance and the
// save come last.
TEST_F(IOPtEditorManager, UpdateSendsDeletionsAndChangedListsThenTheActiveOneAndSaves)
{
    seed(1, "Keep");
    seed(2, "Gone");
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    std::vector<int> depths;
    setWaitCursorHook([&](int depth) { depths.push_back(depth); });
    bool modifiedAfterDelete = false;
    run(sheet, [&] {
        refresh(sheet);
        pickRow(page, Mngr::IDC_LISTS, 1);
        click(page, Mngr::IDC_DELETE);
        modifiedAfterDelete = page.isModified() != FALSE;
        click(page, Mngr::IDC_NEW);
        pickRow(page, Mngr::IDC_LISTS, 1);
        click(page, Mngr::IDC_SELECT_ACTIVE);
        host_->clearReceived();
        click(page, Mngr::IDC_UPDATE);
    });
    // The hook writes to the local depths through a reference. It has to be removed before this
    // test ends, or a later wait cursor would write to a vector that no longer exists.
    setWaitCursorHook({});
    EXPECT_TRUE(modifiedAfterDelete);
    EXPECT_EQ((std::vector<std::string>{"1:Keep", "2:2021-04-20_list1"}), hostNames());
    EXPECT_EQ(2, hostActive());
    const std::vector<std::vector<int>> expected{{e_mcsvcExecute, 2, e_ptLstFnDelete},
                                                 {e_mcsvcDestroyInst, 2, 0},
                                                 {e_mcsvcCreateInst, 0, 0},
                                                 {e_mcsvcSetObjCopy, 2, 0},
                                                 {e_mcsvcSetAttrib, 0, 1},
                                                 {e_mcsvcExecute, 0, 2}};
    EXPECT_EQ(expected, listCommands());
    EXPECT_EQ((std::vector<std::string>{"QTX2 receiver updated successfully."}), boxes.texts());
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), boxes.requests.at(0).type & 0xF0);
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0}), depths);  // refresh and update each under the wait cursor
}

// The first Update makes both instances but fills just one, which leaves instance 2 on the host
// without a name. The retry sends the copy to instance 2 with no second create, and it does not
// resend the list that was accepted.
TEST_F(IOPtEditorManager, ARefusedListStaysPendingAndARetryUpdatesItsInstance)
{
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    std::vector<std::string> afterFirst;
    bool secondPending = false, firstPending = true;
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW);
        click(page, Mngr::IDC_NEW);
        // The second list's copy is refused after its instance was made.
        host_->passNext(3);
        // The three commands let through are the first list's create and copy and the second
        // list's create, so the refusal meets the fourth, the second copy. An extra or reordered
        // command in Update would shift it.
        host_->nakNext(21);
        click(page, Mngr::IDC_UPDATE);
        afterFirst = hostNames();
        firstPending = page.getList(0)->isModified();
        secondPending = page.getList(1)->isModified();
        host_->clearReceived();
        click(page, Mngr::IDC_UPDATE);
    });
    EXPECT_EQ((std::vector<std::string>{"1:2021-04-20_list1", "2:"}), afterFirst);
    EXPECT_FALSE(firstPending);
    EXPECT_TRUE(secondPending);
    EXPECT_EQ((std::vector<std::string>{"1:2021-04-20_list1", "2:2021-04-20_list2"}), hostNames());
    const std::vector<std::vector<int>> retry{
        {e_mcsvcSetObjCopy, 2, 0}, {e_mcsvcSetAttrib, 0, 1}, {e_mcsvcExecute, 0, 2}};
    EXPECT_EQ(retry, listCommands());
    EXPECT_EQ((std::vector<std::string>{"Failed to update the QTX2 receiver.",
                                        "QTX2 receiver updated successfully."}),
              boxes.texts());
}

// The pending entry is the instance number 1, although the picked row was 0. It outlives the
// refused Update, and a second click sends it again without the user repeating the deletion.
TEST_F(IOPtEditorManager, ARefusedDeletionStaysPendingUntilItIsSent)
{
    seed(1, "One");
    seed(2, "Two");
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    std::vector<uint8_t> pendingAfterRefusal, pendingAfterRetry;
    run(sheet, [&] {
        refresh(sheet);
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_DELETE);
        host_->nakNext(8);  // the delete function is refused
        click(page, Mngr::IDC_UPDATE);
        pendingAfterRefusal = DialogPeer::pendingDeletions(page);
        click(page, Mngr::IDC_UPDATE);
        pendingAfterRetry = DialogPeer::pendingDeletions(page);
    });
    EXPECT_EQ((std::vector<uint8_t>{1}), pendingAfterRefusal);
    EXPECT_TRUE(pendingAfterRetry.empty());
    EXPECT_EQ((std::vector<std::string>{"2:Two"}), hostNames());
    EXPECT_EQ((std::vector<std::string>{"Failed to update the QTX2 receiver.",
                                        "QTX2 receiver updated successfully."}),
              boxes.texts());
}

// When a reply does not come, the run of commands ends there. The refresh shows no list at all,
// although three names had arrived, and Update leaves both lists and the page marked as modified.
TEST_F(IOPtEditorManager, ALostReplyEndsRefreshAndUpdateAtOnce)
{
    seed(1, "A");
    seed(2, "B");
    seed(3, "C");
    connect();
    // Stays in scope for the whole test, so that both stalls, in the refresh and in Update, run
    // into the short timeout.
    const replytimeout::Shortened shortTimeout(300);
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    std::vector<std::string> afterRefresh;
    size_t refreshCommands = 0;
    bool pending = false;
    run(sheet, [&] {
        host_->clearReceived();
        host_->passNext(5);  // instance list, active instance, three names
        host_->stallNext(1);  // the first list's copy
        refresh(sheet);
        refreshCommands = listCommands().size();
        afterRefresh = rows(page, Mngr::IDC_LISTS);
        click(page, Mngr::IDC_NEW);
        click(page, Mngr::IDC_NEW);
        host_->clearReceived();
        host_->stallNext(1);  // the first create
        click(page, Mngr::IDC_UPDATE);
        pending = page.getList(0)->isModified() && page.getList(1)->isModified() && page.isModified();
    });
    // Five commands that pass plus the stalled copy make six; going on to the copies of B and C
    // would give eight.
    EXPECT_EQ(6u, refreshCommands);
    EXPECT_TRUE(afterRefresh.empty());
    EXPECT_EQ(1u, listCommands().size());  // nothing after the stalled create
    EXPECT_TRUE(pending);
    EXPECT_EQ((std::vector<std::string>{
                  "Failed to refresh the list. Please check your connection to the QTX2 receiver.",
                  "Failed to update the QTX2 receiver."}),
              boxes.texts());
}

// Without a connection the button reports no failure. It asks the frame to open one and leaves its
// command id and window with mngr(). The test then plays the frame's part, and the posted command
// does the update.
TEST_F(IOPtEditorManager, UpdateWhileDisconnectedConnectsThenUpdatesThroughThePendingCommand)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    HWND target = nullptr;
    uint32_t pending = 0;
    std::vector<acqtest::Posted> posts;
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW);
        click(page, Mngr::IDC_UPDATE);
        // These values are copied before the pending command is set back to 0, because the message
        // posted below is built from them.
        posts = frame_.posts();
        pending = mngr()->getPendingCommand();
        target = static_cast<HWND>(mngr()->getPendingTarget());
        // What the main frame does once the connection is made.
        connect();
        mngr()->setPendingCommand(0);
        EXPECT_TRUE(::PostMessage(target, WM_COMMAND, pending, 0));
        pumpEvents();
    });
    EXPECT_EQ((std::vector<acqtest::Posted>{{WM_COMMAND, ID_CONNECTION_OPEN, 0}}), posts);
    EXPECT_EQ(static_cast<uint32_t>(Mngr::IDC_UPDATE), pending);
    EXPECT_NE(nullptr, target);
    EXPECT_EQ((std::vector<std::string>{"1:2021-04-20_list1"}), hostNames());
    EXPECT_EQ((std::vector<std::string>{"QTX2 receiver updated successfully."}), boxes.texts());
    // The sheet is closed: a later post to the page is dropped.
    host_->clearReceived();
    // The handle outlives its window. PostMessage has to return FALSE for it, and the empty record
    // shows that nothing reached the host.
    EXPECT_FALSE(::PostMessage(target, WM_COMMAND, pending, 0));
    pumpEvents();
    EXPECT_TRUE(listCommands().empty());
}

}  // namespace
}  // namespace iopttest
