// The sheet: its menu, OK, Apply, Cancel and Exit against the stand-in host, the tracking
// configuration it reads from the registry, and the review images of both pages.

#include "gui/pnpconfig/IOPtEditorFixture.h"

#include <QImage>
#include <QPixmap>

#include "qtx2gui/platform/window/StringTable.h"

namespace iopttest {
namespace {

using IOPtEditorSheet = IOPtEditorTest;

// Flattens the menu bar into one list: the text of a top menu, then the command ids of its entries
// in order, with "-" for a separator. A moved, added or missing entry therefore changes the
// comparison.
TEST_F(IOPtEditorSheet, CarriesMenu181WithItsPrompts)
{
    CIOPtEditorPropertySheet sheet;
    std::vector<std::string> items;
    run(sheet, [&] {
        auto* bar = sheet.widget()->findChild<QMenuBar*>();
        // Inside the callback a failed ASSERT returns from the lambda and not from the test. It
        // protects the loop from a null bar, and the comparison after run then fails as well.
        ASSERT_NE(nullptr, bar);
        for (QAction* top : bar->actions()) {
            items.push_back(top->text().toStdString());
            for (QAction* a : top->menu()->actions())
                items.push_back(a->isSeparator() ? "-" : std::to_string(commandIdOf(a)));
        }
    });
    EXPECT_EQ((std::vector<std::string>{"&File", "32829", "32830", "32832", "-", "32833", "&Connection",
                                        "32821", "32772", "32771"}),
              items);
    EXPECT_EQ("I/O Point Editor", std::string(CIOPtEditorPropertySheet::CAPTION));
    EXPECT_EQ("Create a new I/O point list", LoadStringOr(ID_IOPT_FILE_NEW, ""));
    EXPECT_EQ("Save the selected I/O point list to your PC", LoadStringOr(ID_IOPT_FILE_SAVE_AS, ""));
    EXPECT_EQ("Close the I/O point editor", LoadStringOr(ID_IOPT_FILE_EXIT, ""));
}

// No connection is made here, so the new list can come from the saved configuration alone. A
// fundamental of 13560000 Hz, or 13.56 MHz, leads to a first point named VIP_13MHz_Freq.
TEST_F(IOPtEditorSheet, ReadsTheSavedTrackingConfigurationForNewFromCfg)
{
    CIOPtEditorPropertySheet sheet;
    std::string first;
    uint32_t fund = 0;
    run(sheet, [&] {
        fund = sheet.data().stdCfg.getFundamentalFreq(0);
        click(mngrPage(sheet), Mngr::IDC_NEW_FROM_CFG);
        QTXIOPtList* p_list = mngrPage(sheet).getList(0);
        ASSERT_NE(nullptr, p_list);
        first = p_list->getPoint(0)->getName();
    });
    EXPECT_EQ(13560000u, fund);
    EXPECT_EQ("VIP_13MHz_Freq", first);
}

TEST_F(IOPtEditorSheet, OkWithoutChangesSendsNothingAndCloses)
{
    seed(1, "Rx");
    connect();
    CIOPtEditorPropertySheet sheet;
    const INT_PTR result = run(sheet, [&] {
        refresh(sheet);
        host_->clearReceived();
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(listCommands().empty());
    EXPECT_TRUE(boxes.requests.empty());
}

// The first Apply clears the changes and disables the button. The second is sent as a command to
// get past that button; it finds nothing to send and shows no box, so one success text is expected
// for both.
TEST_F(IOPtEditorSheet, ApplySendsOnceThenNothingAndLeavesTheSheetOpen)
{
    connect();
    CIOPtEditorPropertySheet sheet;
    size_t afterFirst = 0;
    bool applyEnabled = true, open = false;
    run(sheet, [&] {
        click(mngrPage(sheet), Mngr::IDC_NEW);
        host_->clearReceived();
        sheet.PressButton(PSBTN_APPLYNOW);
        afterFirst = listCommands().size();
        applyEnabled = sheet.IsApplyEnabled() != FALSE;
        host_->clearReceived();
        sheet.SendMessage(WM_COMMAND, ID_APPLY_NOW, 0);  // Apply again, even with the button disabled
        open = sheet.widget()->isVisible();
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(4u, afterFirst);  // create, copy, active, save
    EXPECT_FALSE(applyEnabled);
    EXPECT_TRUE(listCommands().empty());
    EXPECT_TRUE(open);
    EXPECT_EQ((std::vector<std::string>{"1:2021-04-20_list1"}), hostNames());
    EXPECT_EQ((std::vector<std::string>{"QTX2 receiver updated successfully."}), boxes.texts());
}

// Cancel and File > Exit must end alike, with IDCANCEL and nothing sent. Each pass gets its own
// sheet and a cleared host record, and the printed value of exit tells which of the two failed.
TEST_F(IOPtEditorSheet, CancelAndExitDropEditsWithoutAQuestion)
{
    connect();
    for (bool exit : {false, true}) {
        CIOPtEditorPropertySheet sheet;
        host_->clearReceived();
        const INT_PTR result = run(sheet, [&] {
            click(mngrPage(sheet), Mngr::IDC_NEW);
            if (exit)
                chooseMenu(sheet, ID_IOPT_FILE_EXIT);
            else
                sheet.PressButton(PSBTN_CANCEL);
        });
        EXPECT_EQ(IDCANCEL, result) << exit;
        EXPECT_FALSE(leftOpen) << exit;
        EXPECT_TRUE(listCommands().empty()) << exit;
    }
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_TRUE(hostNames().empty());
}

// Presses OK three times: without a connection, with the create refused, and with the host
// accepting. Unlike the Update button, OK without a connection reports a failure at once. The new
// list survives both failures, so the third press can send it and close the sheet with IDOK.
TEST_F(IOPtEditorSheet, OkThatCannotUpdateReportsItAndKeepsTheSheetAndItsChanges)
{
    CIOPtEditorPropertySheet sheet;
    bool openDisconnected = false, openRefused = false, stillModified = false;
    const INT_PTR result = run(sheet, [&] {
        click(mngrPage(sheet), Mngr::IDC_NEW);
        sheet.PressButton(PSBTN_OK);  // no connection
        openDisconnected = sheet.widget()->isVisible();
        connect();
        host_->nakNext(16);  // the create is refused
        sheet.PressButton(PSBTN_OK);
        openRefused = sheet.widget()->isVisible();
        // Both flags are needed: the page must still count as modified for the next OK to send the
        // list, and Apply must stay enabled for the user.
        stillModified = mngrPage(sheet).isModified() != FALSE && sheet.IsApplyEnabled() != FALSE;
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(openDisconnected);
    EXPECT_TRUE(openRefused);
    EXPECT_TRUE(stillModified);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ((std::vector<std::string>{"1:2021-04-20_list1"}), hostNames());
    EXPECT_EQ((std::vector<std::string>{"Failed to update the QTX2 receiver.",
                                        "Failed to update the QTX2 receiver.",
                                        "QTX2 receiver updated successfully."}),
              boxes.texts());
}

// No list is edited here, so the pending deletion alone has to make OK send something. The
// remaining list keeps instance 2 on the host and does not move up to 1.
TEST_F(IOPtEditorSheet, OkSendsADeletionAlone)
{
    seed(1, "One");
    seed(2, "Two");
    connect();
    CIOPtEditorPropertySheet sheet;
    run(sheet, [&] {
        refresh(sheet);
        pickRow(mngrPage(sheet), Mngr::IDC_LISTS, 0);
        click(mngrPage(sheet), Mngr::IDC_DELETE);
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ((std::vector<std::string>{"2:Two"}), hostNames());
    EXPECT_EQ(2, hostActive());  // the single remaining list became the active one
}

// New has made a list, but no row is picked, unlike in the test that writes a file. Save As then
// opens no file dialog and shows no box.
TEST_F(IOPtEditorSheet, SaveAsWithoutAListDoesNothing)
{
    CIOPtEditorPropertySheet sheet;
    run(sheet, [&] {
        click(mngrPage(sheet), Mngr::IDC_NEW);
        chooseMenu(sheet, ID_IOPT_FILE_SAVE_AS);
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_TRUE(files.requests.empty());
    EXPECT_TRUE(boxes.requests.empty());
}

// Grabs the sheet once on each page and saves the pictures as PNG files. The images are checked
// for being present and written, not for their content; the one check of what is shown is the
// point name.
TEST_F(IOPtEditorSheet, ReviewImagesOfBothPages)
{
    seed(1, "Plasma chamber", {"VIP_Transient,,Transient"});
    seed(2, "Bias match");
    seed(3, "Source match");
    seedActive(2);
    connect();
    CIOPtEditorPropertySheet sheet;
    Editor& e = editorPage(sheet);
    QImage manager, editor;
    std::string shownName;
    run(sheet, [&] {
        sheet.widget()->resize(760, 420);
        refresh(sheet);
        pickRow(mngrPage(sheet), Mngr::IDC_LISTS, 1);
        pumpEvents();
        manager = sheet.widget()->grab().toImage();
        click(mngrPage(sheet), Mngr::IDC_NEW_FROM_CFG);
        // The three lists read from the host fill rows 0 to 2, so row 3 is the list just made from
        // the configuration.
        pickRow(mngrPage(sheet), Mngr::IDC_LISTS, 3);
        click(mngrPage(sheet), Mngr::IDC_EDIT);
        pickRow(e, Editor::IDC_POINTS, 2);
        shownName = e.GetDlgItemText(Editor::IDC_NAME);
        // Lets queued events run before the grab, so that the picture shows the page and point
        // just chosen.
        pumpEvents();
        editor = sheet.widget()->grab().toImage();
    });
    EXPECT_EQ("VIP_13MHz_V_H1", shownName);
    ASSERT_FALSE(manager.isNull());
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(manager.save(QString::fromStdString(reviewImagePath("iopt-list-manager.png"))));
    EXPECT_TRUE(editor.save(QString::fromStdString(reviewImagePath("iopt-point-editor.png"))));
}

}  // namespace
}  // namespace iopttest
