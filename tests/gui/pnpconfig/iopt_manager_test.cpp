// The list manager page inside the running sheet: new-list names, the list limit, Delete and Rename,
// import and export, Refresh and Update QTX2 against the stand-in host.

#include "gui/pnpconfig/IOPtEditorFixture.h"

namespace iopttest {
namespace {

using IOPtEditorManager = IOPtEditorTest;

TEST_F(IOPtEditorManager, NewListsTakeTheDateAndTheNextFreeNumber)
{
    seed(1, "2021-04-20_list1");
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = sheet.mngrPage();
    std::vector<std::vector<std::string>> seen;
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW);
        chooseMenu(sheet, ID_IOPT_FILE_NEW);
        seen.push_back(rows(page, Mngr::IDC_LISTS));
        // Deleting every list resets the counter: the next list is _list1 again.
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_DELETE);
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

TEST_F(IOPtEditorManager, AnEleventhListIsRefused)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = sheet.mngrPage();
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

TEST_F(IOPtEditorManager, DeleteMovesTheActiveMarkAsTheListsRemain)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = sheet.mngrPage();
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

TEST_F(IOPtEditorManager, RenameRefusesTakenAndInvalidNamesAndIgnoresACaseChange)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = sheet.mngrPage();
    std::vector<std::string> after;
    bool modifiedAfterCaseChange = true;
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW);
        click(page, Mngr::IDC_NEW);
        pickRow(page, Mngr::IDC_LISTS, 0);
        page.SetDlgItemText(Mngr::IDC_SELECTED, "MyList");
        click(page, Mngr::IDC_RENAME);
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

TEST_F(IOPtEditorManager, ARenamedReceiverListIsDestroyedBeforeItsNewNameIsCreated)
{
    seed(2, "Old", {"VIP_Transient,,Transient"});
    seedActive(2);
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = sheet.mngrPage();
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

}  // namespace
}  // namespace iopttest
