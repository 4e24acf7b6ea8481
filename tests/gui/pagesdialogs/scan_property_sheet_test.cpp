// The standard tracking sheet driven through its pages' controls: what OK and Apply store and post,
// the second pass through the frequency page, refusals that keep the sheet on their page, read-only
// mode, the frequency page's editor and tracking dialog, the averaging page, and refused registry
// writes.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>

#include "gui/pagesdialogs/TrackingSheetFixture.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdTrackingConfigDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "support/DialogPeer.h"

using namespace pagectl;

namespace {

// A number is unique only within its window: 1415 is the first fundamental's button on the
// frequency page and the measurement mode in the tracking dialog, so each id must be used with the
// window it belongs to.
enum : int {
    IDC_FUND_ADD = 3,
    IDC_FUND_REMOVE = 4,
    IDC_SINGLE_FREQ = 1377,
    IDC_GROUPS = 1133,
    IDC_FUND_LIST = 1004,
    IDC_H2 = 1164,
    IDC_H3 = 1185,
    IDC_FILTER = 1302,
    IDC_ACTIVE = 1132,
    IDC_FUND1 = 1415,
    IDC_FUND2 = 1414,
    IDC_FUND3 = 1413,
    IDC_NUM_STATES = 1309,
    IDC_PERIOD = 1337,
    IDC_PERIOD_UNIT = 1338,
    IDC_AVG_ENABLE = 1109,
    IDC_AVG_MODE = 1277,
    IDC_AVG_MOVING = 1112,
    IDC_AVG_FIXED = 1266,
    IDC_AVG_THRESHOLD = 1264,
    IDC_DLG_FUND_TEXT = 1280,
    IDC_DLG_MEAS_MODE = 1415,
    IDC_DLG_V_NOISE = 1410,
    IDC_DLG_STATE1 = 1401,
    IDC_DLG_STATE2 = 1402
};

// Whether any edit, combo box, list or check box inside the window can be changed.
std::vector<int> editableControls(QWidget* root)
{
    std::vector<int> ids;
    // findChildren goes through all levels below the root, so controls inside group boxes are
    // found too. Visibility is not tested, so a hidden but enabled control also counts as
    // editable.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr ||
                           qobject_cast<QListWidget*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr;
        // isEnabled is false as well when a parent is disabled. Requiring the id property leaves
        // out edits that Qt creates inside other widgets, and the returned ids tell a failing test
        // which control is to blame.
        if (input && w->isEnabled() && w->property(kCtrlIdProperty).isValid())
            ids.push_back(w->property(kCtrlIdProperty).toInt());
    }
    return ids;
}

// Runs `inside` on the page's tracking dialog once it shows (the modal window over the sheet), then presses
// `button` (IDOK or IDCANCEL).
void onTrackingDialog(CStdFreqPage* page, std::function<void(CStdTrackingConfigDlg&)> inside, int button)
{
    // Must be called before the click that opens the dialog, since that click does not return
    // until the dialog closes. The arguments are captured by value because this function has
    // returned by the time the timer fires.
    QTimer::singleShot(0, [page, inside, button] {
        pumpEvents();
        // The cast gives null when no modal window is up or when the modal window is something
        // else, such as a message box.
        auto* p_dlg = dynamic_cast<CStdTrackingConfigDlg*>(
            WindowRegistry::instance().find(QApplication::activeModalWidget()));
        // An ASSERT in a lambda returns from the lambda alone, so the calling test goes on after a
        // failure here.
        ASSERT_NE(nullptr, p_dlg) << "no tracking dialog shown";
        ASSERT_EQ(page, p_dlg->GetParent()) << "not the page's tracking dialog";
        CStdTrackingConfigDlg& dlg = *p_dlg;
        inside(dlg);
        // The work done by inside may already have closed the dialog, so the button is pressed
        // only while the window still exists and shows.
        if (dlg.GetSafeHwnd() != nullptr && dlg.widget()->isVisible())
            static_cast<QAbstractButton*>(dlg.GetDlgItem(button)->widget())->click();
    });
}

using SheetTest = TrackingSheetTest;

TEST_F(SheetTest, OkWithNothingModifiedWritesAndPostsNothing)
{
    makeSheet().setStdCfg(oneFundamental(13560000));
    bool closed = false;
    run([&] {
        // Showing a page fills its controls; that must not count as a change by the user, or OK
        // would store and post.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_FALSE(show(slot)->isModified()) << slot;
        sheet_->PressButton(PSBTN_OK);
        closed = !isOpen();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(0, postedApplies());
    // Looks for value names rather than values, so even writing the loaded settings back unchanged
    // would be noticed.
    EXPECT_TRUE(storedNames(section("StdCfg")).empty());
    EXPECT_TRUE(storedNames(section("AvgEx")).empty());
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(SheetTest, SlotsOutsideTheSheetAndAnEmptySystemSlotGiveNoPage)
{
    makeSheet();
    // Slot 5 is the system slot, left without a page by this fixture, while -1 and 6 lie outside
    // the sheet; all three must give null rather than fail.
    for (int slot : {-1, 5, 6})
        EXPECT_EQ(nullptr, sheet_->getPage(slot)) << slot;
    for (int slot : {0, 1, 2, 3, 4})
        EXPECT_NE(nullptr, sheet_->getPage(slot)) << slot;
}

TEST_F(SheetTest, AveragingAloneIsAppliedThenTheFrequencyPageAgain)
{
    makeSheet().setStdCfg(oneFundamental(13560000));
    int appliesWhileOpen = -1;
    run([&] {
        CMyPropPage* avg = show(CScanPropertySheet::e_pageAvg);
        click(avg, IDC_AVG_ENABLE);
        // A moving window is stored as a power of two: list index 4 is 32 and is stored as 5,
        // since 2 to the 5th is 32. The threshold is kept in tenths, so 2.5 is read back as 25.
        select(avg, IDC_AVG_MOVING, 4);  // 32
        type(avg, IDC_AVG_THRESHOLD, "2.5");
        // The frequency page is untouched, yet it is applied too, because the standard
        // configuration carries a copy of the averaging window that must follow the change.
        EXPECT_FALSE(freqPage()->isModified());
        sheet_->PressButton(PSBTN_APPLYNOW);
        pumpEvents();
        // Counted before the sheet closes, to show that Apply itself posts, and once only although
        // two pages were applied.
        appliesWhileOpen = postedApplies();
        EXPECT_TRUE(avg->isApplied());
        EXPECT_TRUE(freqPage()->isApplied());  // applied again after the averaging page
        EXPECT_FALSE(sheet_->isModified());
        EXPECT_EQ(avg, sheet_->GetActivePage());
    });
    EXPECT_EQ(1, appliesWhileOpen);
    EXPECT_EQ(1, postedApplies());
    EXPECT_EQ("AvgEx.WinSize=5", storedBagLine(section("AvgEx"), "AvgEx.WinSize"));
    EXPECT_EQ("AvgEx.IsEnabled=true", storedBagLine(section("AvgEx"), "AvgEx.IsEnabled"));
    EXPECT_EQ("StdCfg.AvgWindow=5", storedBagLine(section("StdCfg"), "StdCfg.AvgWindow"));
    StdCfgObj saved;
    sheet_->getStdCfg(saved);
    EXPECT_EQ(5, saved.getAvgWindow());
    EXPECT_EQ(25, saved.getAvgChangePerc());
    EXPECT_EQ(13560000u, saved.getFundamentalFreq(0));
}

// Auto-save into a folder that is gone: the frequency page's capture check warns once and shows the Free
// Run page, which the user did not touch and which takes no part in the apply; the averaging change is
// saved and announced.
TEST_F(SheetTest, AveragingApplyWithAMissingAutoSaveFolderIsSavedAndAnnounced)
{
    putInt(section("SaveFileOpts"), "IsAsEn", 1);
    putText(section("SaveFileOpts"), "RootDir", "/nonexistent-capture-root/qtx2");
    std::vector<std::string> warnings;
    // The sink writes into a local vector by reference and the manager outlives the test, so the
    // sink is removed again as soon as the sheet has closed.
    QTXMngr::getInstance()->setMessageSink([&](const std::string& text) { warnings.push_back(text); });
    makeSheet().setStdCfg(oneFundamental(13560000));
    // Starts as the wrong answer, like the -1 below, so the test cannot pass if the code inside
    // run never gets that far.
    bool freeRunModified = true;
    int appliesWhileOpen = -1;
    run([&] {
        CMyPropPage* avg = show(CScanPropertySheet::e_pageAvg);
        click(avg, IDC_AVG_ENABLE);
        select(avg, IDC_AVG_MOVING, 4);  // 32
        sheet_->PressButton(PSBTN_APPLYNOW);
        pumpEvents();
        appliesWhileOpen = postedApplies();
        freeRunModified = page(CScanPropertySheet::e_pageFreeRun)->isModified() != FALSE;
        // The missing folder changes which page is shown but not the outcome: the sheet ends up
        // unmodified and the apply is posted.
        EXPECT_EQ(page(CScanPropertySheet::e_pageFreeRun), sheet_->GetActivePage());
        EXPECT_FALSE(sheet_->isModified());
    });
    QTXMngr::getInstance()->setMessageSink({});
    ASSERT_EQ(1u, warnings.size()) << ::testing::PrintToString(warnings);
    EXPECT_NE(std::string::npos, warnings[0].find("does not exist")) << warnings[0];
    // The folder warning travels through the manager's message sink, so a message box here would
    // be a second, unexpected report.
    EXPECT_TRUE(boxTexts().empty()) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(freeRunModified);
    EXPECT_EQ(1, appliesWhileOpen);
    EXPECT_EQ("AvgEx.WinSize=5", storedBagLine(section("AvgEx"), "AvgEx.WinSize"));
    EXPECT_EQ("StdCfg.AvgWindow=5", storedBagLine(section("StdCfg"), "StdCfg.AvgWindow"));
}

struct FixedWindowCase {
    const char* size;
    bool accepted;
};

TEST_F(SheetTest, FixedWindowAbove16KeepsTheSheetOnAveragingWithTheSizeFocused)
{
    // The two sizes stand on either side of the limit: 17 is refused and 16 is taken. Boxes are
    // cleared for each round because both rounds use the same fixture.
    for (const FixedWindowCase& k : {FixedWindowCase{"17", false}, FixedWindowCase{"16", true}}) {
        boxes_.requests.clear();
        makeSheet().setStdCfg(oneFundamental(13560000));
        bool open = false;
        CWnd* focused = nullptr;
        CPropertyPage* active = nullptr;
        run([&] {
            CMyPropPage* avg = show(CScanPropertySheet::e_pageAvg);
            // Mode 1 is the fixed window: its size is typed in an edit, which takes the place of
            // the moving window's list.
            select(avg, IDC_AVG_MODE, 1);
            EXPECT_TRUE(avg->GetDlgItem(IDC_AVG_FIXED)->IsWindowVisible());
            EXPECT_FALSE(avg->GetDlgItem(IDC_AVG_MOVING)->IsWindowVisible());
            type(avg, IDC_AVG_FIXED, k.size);
            // Leaves the averaging page before OK, so finding it active afterwards proves that the
            // refusal brought it back.
            show(CScanPropertySheet::e_pageFreq);
            sheet_->PressButton(PSBTN_OK);
            open = isOpen();
            // With size 16 the sheet has closed by now, so its page and focus can be examined only
            // in the refused case.
            if (open) {
                active = sheet_->GetActivePage();
                focused = CWnd::GetFocus();
                EXPECT_EQ(avg->GetDlgItem(IDC_AVG_FIXED), focused);
                EXPECT_EQ(avg, active);
            }
        });
        EXPECT_EQ(!k.accepted, open) << k.size;
        if (k.accepted) {
            EXPECT_EQ("AvgEx.WinSize=16", storedBagLine(section("AvgEx"), "AvgEx.WinSize"));
            EXPECT_EQ("AvgEx.Mode=1", storedBagLine(section("AvgEx"), "AvgEx.Mode"));
            // A fixed size is stored as the number itself, 16, not as a power of two, and the
            // standard configuration's own window is then 0.
            EXPECT_EQ("StdCfg.AvgWindow=0", storedBagLine(section("StdCfg"), "StdCfg.AvgWindow"));
        } else {
            EXPECT_EQ(std::vector<std::string>{"The maximum window size is limited to 16."}, boxTexts());
            EXPECT_TRUE(storedNames(section("StdCfg")).empty());
            EXPECT_EQ(0, postedApplies());
        }
    }
}

TEST_F(SheetTest, ARefusedApplyKeepsTheFreeRunFieldsAsTyped)
{
    {
        // Saved before the sheet is made, so the free run page starts from 5 and the typed 7
        // differs from what is stored.
        FreeRunOpts opts;
        opts.setAvgPowerTime(5);
        ASSERT_TRUE(opts.save());
    }
    makeSheet().setStdCfg(oneFundamental(13560000));
    std::string typed;
    bool freeRunModified = false;
    bool open = false;
    run([&] {
        // Three pages are changed, and only the averaging page has a bad entry; its refusal must
        // hold back the other two as well.
        type(freqPage(), IDC_PERIOD, "20");
        CMyPropPage* freeRun = show(CScanPropertySheet::e_pageFreeRun);
        type(freeRun, CFreeRunPage::IDC_AVG_POWER_TIME, "7");
        CMyPropPage* avg = show(CScanPropertySheet::e_pageAvg);
        select(avg, IDC_AVG_MODE, 1);
        type(avg, IDC_AVG_FIXED, "17");
        sheet_->PressButton(PSBTN_APPLYNOW);
        pumpEvents();
        open = isOpen();
        typed = text(freeRun, CFreeRunPage::IDC_AVG_POWER_TIME);
        freeRunModified = freeRun->isModified();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(std::vector<std::string>{"The maximum window size is limited to 16."}, boxTexts());
    EXPECT_EQ("7", typed) << "the user's entry stays for the next Apply";
    EXPECT_TRUE(freeRunModified);
    // A new FreeRunOpts gives the stored value, so 5 shows that the typed 7 never reached the
    // registry.
    EXPECT_EQ(5, FreeRunOpts().getAvgPowerTime());
    EXPECT_EQ(0, postedApplies());
}

TEST_F(SheetTest, AveragingOpensWithTheStoredRecordAndThreshold)
{
    StdCfgObj cfg = oneFundamental(13560000);
    cfg.setAvgChangePerc(20);
    makeSheet();
    // The averaging record is set on the page itself, while the threshold comes in with the
    // standard configuration; both have to be in place before the sheet opens.
    auto* avg = static_cast<CAvgPage*>(page(CScanPropertySheet::e_pageAvg));
    avg->getAvgEx().setEnabled(false);
    avg->getAvgEx().setMode(0);
    avg->getAvgEx().setWinSize(3);
    sheet_->setStdCfg(cfg);
    run([&] {
        show(CScanPropertySheet::e_pageAvg);
        // The threshold is held in tenths, so 20 shows as 2.0; the window size is a power of two,
        // so 3 shows as 8.
        EXPECT_EQ("2.0", text(avg, IDC_AVG_THRESHOLD));
        EXPECT_EQ("8", text(avg, IDC_AVG_MOVING));
        EXPECT_FALSE(avg->GetDlgItem(IDC_AVG_MODE)->IsWindowEnabled());
        EXPECT_FALSE(avg->GetDlgItem(IDC_AVG_MOVING)->IsWindowEnabled());
        // Unticked, the mode, size and threshold are still stored.
        select(avg, IDC_AVG_MOVING, 2);
        sheet_->PressButton(PSBTN_OK);
    });
    EXPECT_EQ("AvgEx.IsEnabled=false", storedBagLine(section("AvgEx"), "AvgEx.IsEnabled"));
    EXPECT_EQ("AvgEx.WinSize=3", storedBagLine(section("AvgEx"), "AvgEx.WinSize"));
    EXPECT_EQ("Threshold.AvgChangePerc=20", storedBagLine(section("StdCfg"), "Threshold.AvgChangePerc"));
}

TEST_F(SheetTest, ReadOnlyModeLeavesNothingEditable)
{
    makeSheet().setStdCfg(oneFundamental(13560000, 0, 2));
    // Set on the pages before the sheet is opened, so the controls come up disabled rather than
    // being switched off later.
    for (int slot = 0; slot < 3; ++slot)
        page(slot)->setEditable(FALSE);
    // Starts with a made-up id, so a dialog that never opens fails the comparison with the empty
    // list below.
    std::vector<int> dialogEditable = {-1};
    run([&] {
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(std::vector<int>{}, editableControls(show(slot)->widget())) << slot;
        show(CScanPropertySheet::e_pageFreq);
        // Queued before the click, as the click waits in the dialog until it is closed. The dialog
        // has to take over the page's read-only state.
        onTrackingDialog(
            freqPage(), [&](CStdTrackingConfigDlg& dlg) { dialogEditable = editableControls(dlg.widget()); },
            IDCANCEL);
        click(freqPage(), IDC_FUND1);
    });
    EXPECT_EQ(std::vector<int>{}, dialogEditable);
}

TEST_F(SheetTest, GroupFrequencyWithHarmonicsIsAddedAndListed)
{
    makeSheet();
    StdCfgObj work;
    run([&] {
        CStdFreqPage* p = freqPage();
        select(p, IDC_GROUPS, 3);
        // Group 3 holds two frequencies, so index 1 in the next line picks 13.56 MHz.
        ASSERT_EQ((std::vector<std::string>{"2.00", "13.56"}), lines(p, IDC_FUND_LIST));
        pick(p, IDC_FUND_LIST, 1);
        click(p, IDC_H2);
        click(p, IDC_H3);
        click(p, IDC_FUND_ADD);
        EXPECT_EQ(3u, lines(p, IDC_ACTIVE).size());
        EXPECT_EQ("3", text(p, 1307));
        EXPECT_TRUE(p->isModified());
        EXPECT_TRUE(p->GetDlgItem(IDC_FUND1)->IsWindowEnabled());
        EXPECT_FALSE(p->GetDlgItem(IDC_FUND2)->IsWindowEnabled());
        // Copies the configuration as edited so far; the sheet closes without an apply, so the
        // stored one would not show the addition.
        work = DialogPeer::workingCfg(*sheet_);
    });
    ASSERT_EQ(1, work.getNumFundamentals());
    StdFundamental f;
    work.getFundamental(f, 0);
    EXPECT_EQ(13560000u, f.Freq);
    // Harmonic n is bit n-1: the second and third give binary 110, which is 0x06. Together with
    // the fundamental they make up the three lines counted above.
    EXPECT_EQ(0x06, f.HarmSel);
    EXPECT_EQ(3, work.getToneGroupNum());
    EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
}

TEST_F(SheetTest, IntermodulationLinesAreSelectedAndDeselectedTogether)
{
    StdCfgObj cfg = oneFundamental(2000000);
    StdFundamental f;
    f.Freq = 13560000;
    f.IMF2 = 1;
    f.IMSel = 2;
    cfg.addFundamental(f);
    makeSheet().setStdCfg(cfg);
    std::vector<int> afterPick;
    std::vector<int> afterDeselect;
    run([&] {
        CStdFreqPage* p = freqPage();
        auto* list = static_cast<CListBox*>(p->GetDlgItem(IDC_ACTIVE));
        // Two fundamentals and four intermodulation lines. The four, at indexes 2 to 5, are one
        // selection: picking or dropping any of those tried here changes them all.
        ASSERT_EQ(6, list->GetCount());
        pick(p, IDC_ACTIVE, 3);
        afterPick = list->GetSelItems();
        list->SetSel(4, FALSE);
        // Changing a list box selection from code sends no notification, so the test sends the one
        // a user's click would cause; the page reacts to that by dropping the other three lines.
        p->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ACTIVE, LBN_SELCHANGE), 0);
        afterDeselect = list->GetSelItems();
    });
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), afterPick);
    EXPECT_EQ(std::vector<int>{}, afterDeselect);
}

TEST_F(SheetTest, StoredGroupIsSelectedOnlyWhenItHoldsEveryFundamental)
{
    // Group 4 contains both 2 and 27.12 MHz, so its frequencies are listed. Group 7 contains
    // neither, so its name still shows but the list stays empty.
    for (int group : {4, 7}) {
        StdCfgObj cfg = oneFundamental(2000000);
        StdFundamental f;
        f.Freq = 27120000;
        cfg.addFundamental(f);
        cfg.setToneGroupNum(group);
        makeSheet().setStdCfg(cfg);
        std::string shown;
        std::vector<std::string> listed;
        run([&] {
            shown = text(freqPage(), IDC_GROUPS);
            listed = lines(freqPage(), IDC_FUND_LIST);
        });
        if (group == 4) {
            EXPECT_EQ("2.0,   27.12,   60.0 MHz", shown);
            EXPECT_EQ((std::vector<std::string>{"2.00", "27.12", "60.00"}), listed);
        } else {
            EXPECT_EQ("0.4,   13.56,  160 MHz", shown);
            EXPECT_EQ(std::vector<std::string>{}, listed);
        }
    }
}

TEST_F(SheetTest, AddFromSingleFrequencyKeepsTheTickedHarmonics)
{
    makeSheet();
    std::vector<std::string> listed;
    run([&] {
        CStdFreqPage* p = freqPage();
        // 60 MHz is typed, not picked from a group; the ticks made after it must still be in force
        // at Add, giving lines for 120 and 180 MHz.
        type(p, IDC_SINGLE_FREQ, "60");
        click(p, IDC_H2);
        click(p, IDC_H3);
        click(p, IDC_FUND_ADD);
        listed = lines(p, IDC_ACTIVE);
    });
    ASSERT_EQ(3u, listed.size());
    EXPECT_NE(std::string::npos, listed[1].find("120.00"));
    EXPECT_NE(std::string::npos, listed[2].find("180.00"));
}

TEST_F(SheetTest, TrackingDialogOpensForEachFundamental)
{
    makeSheet();
    std::vector<std::string> titles;
    run([&] {
        CStdFreqPage* p = freqPage();
        select(p, IDC_GROUPS, 4);
        select(p, IDC_FILTER, 1);
        for (int i = 0; i < 3; ++i) {
            pick(p, IDC_FUND_LIST, i);
            click(p, IDC_FUND_ADD);
        }
        ASSERT_EQ(3u, lines(p, IDC_ACTIVE).size());
        for (int id : {IDC_FUND1, IDC_FUND2, IDC_FUND3}) {
            // Each queued call serves one dialog, so it is set up again before every click. Cancel
            // leaves the fundamentals as they were for the next round.
            onTrackingDialog(
                p,
                [&](CStdTrackingConfigDlg& dlg) { titles.push_back(dlg.GetDlgItemText(IDC_DLG_FUND_TEXT)); },
                IDCANCEL);
            click(p, id);
        }
    });
    EXPECT_EQ(
        (std::vector<std::string>{"Fundamental frequency: 2.0 MHz\n", "Fundamental frequency: 27.12 MHz\n",
                                  "Fundamental frequency: 60.0 MHz\n"}),
        titles);
}

TEST_F(SheetTest, TrackingDialogOkStoresTheRecordAndCancelLeavesItUnchanged)
{
    makeSheet().setStdCfg(oneFundamental(13560000));
    StdFundamental afterRefusedOk;
    StdFundamental afterOk;
    std::vector<std::string> messages;
    run([&] {
        CStdFreqPage* p = freqPage();
        select(p, IDC_NUM_STATES, 1);
        // A refused OK keeps the dialog open; its Cancel then leaves the fundamental as it was.
        onTrackingDialog(
            p,
            [&](CStdTrackingConfigDlg& dlg) {
                // In this mode a noise level of 6 V is refused, so the OK pressed here brings up
                // an error box and the dialog stays; the Cancel pressed afterwards closes it.
                select(&dlg, IDC_DLG_MEAS_MODE, 2);
                type(&dlg, IDC_DLG_V_NOISE, "6");
                static_cast<QAbstractButton*>(dlg.GetDlgItem(IDOK)->widget())->click();
                EXPECT_TRUE(dlg.widget()->isVisible());
            },
            IDCANCEL);
        click(p, IDC_FUND1);
        // Reads the working configuration, where a wrongly accepted entry would show at once,
        // before anything is applied.
        DialogPeer::workingCfg(*sheet_).getFundamental(afterRefusedOk, 0);
        onTrackingDialog(
            p,
            [&](CStdTrackingConfigDlg& dlg) {
                // The level is typed before the mode is changed on purpose, to show that the
                // change does not reset it to the mode's own value.
                type(&dlg, IDC_DLG_V_NOISE, "4");
                select(&dlg, IDC_DLG_MEAS_MODE, 2);
                EXPECT_EQ("4.000", dlg.GetDlgItemText(IDC_DLG_V_NOISE));  // kept over the mode change
                EXPECT_EQ("State 2 Frequency", dlg.GetDlgItemText(1398));
                EXPECT_TRUE(dlg.GetDlgItem(IDC_DLG_STATE2)->IsWindowEnabled());
                type(&dlg, IDC_DLG_V_NOISE, "4");
                // Typed in MHz and stored in Hz, so 14.238 becomes 14238000. The first state keeps
                // the fundamental's own 13560000.
                type(&dlg, IDC_DLG_STATE2, "14.238");
                QDialog* w = qobject_cast<QDialog*>(dlg.widget());
                w->grab().save(QString::fromStdString(reviewImagePath("tracking-dialog-multi-level.png")));
            },
            IDOK);
        click(p, IDC_FUND1);
        DialogPeer::workingCfg(*sheet_).getFundamental(afterOk, 0);
        EXPECT_NE(std::string::npos, lines(p, IDC_ACTIVE)[0].find("M-L"));
        EXPECT_TRUE(p->GetDlgItem(IDC_PERIOD)->IsWindowEnabled());
        messages = boxTexts();
    });
    EXPECT_EQ(0, afterRefusedOk.MeasMode);
    EXPECT_FLOAT_EQ(2.5f, afterRefusedOk.vNoiseLevel);
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(0u, messages[0].find("Error: Voltage noise level(6.00 volts)"));
    EXPECT_EQ(2, afterOk.MeasMode);
    EXPECT_FLOAT_EQ(4.0f, afterOk.vNoiseLevel);
    EXPECT_EQ(13560000u, afterOk.StateFreq[0]);
    EXPECT_EQ(14238000u, afterOk.StateFreq[1]);
}

TEST_F(SheetTest, MultiLevelMinimumRateRaisesTheFreeRunDisplayRate)
{
    StdCfgObj cfg = oneFundamental(13560000, 0, 2);
    cfg.setNumStates(2);
    cfg.setTrkStateDelay(0, 10);
    cfg.setTrkStateDur(0, 100);
    cfg.setTrkStateDelay(1, 200);
    cfg.setTrkStateDur(1, 100);
    cfg.setTrkStateNumFrames(0, 1);
    cfg.setTrkStateNumFrames(1, 0);
    cfg.setPulsePeriod(10000);
    {
        FreeRunOpts opts;
        // Half of the 20 ms minimum the message names, and saved before the sheet is made so that
        // the free run page loads it.
        opts.setDisplayDataRate(10);
        ASSERT_TRUE(opts.save());
    }
    makeSheet().setStdCfg(cfg);
    run([&] {
        CStdFreqPage* p = freqPage();
        // The pulse period of 10000 is in microseconds and shows as 10 ms.
        EXPECT_EQ("10", text(p, IDC_PERIOD));
        EXPECT_EQ("ms", text(p, IDC_PERIOD_UNIT));
        // The same value is typed again to mark the page as modified; with no change, OK would
        // store and check nothing.
        type(p, IDC_PERIOD, "10");
        sheet_->PressButton(PSBTN_OK);
    });
    EXPECT_EQ(std::vector<std::string>{"The minimum Multi-Level 'Display Data Rate' is 20 milliseconds.\nThe "
                                       "'Display Data Rate' will be set to 20 millisenconds."},
              boxTexts());
    // The raise must reach three places: the stored free run record, the options held by the free
    // run page, and the update rate in the standard configuration.
    EXPECT_EQ(20, FreeRunOpts().getDisplayDataRate());
    // The free-run page holds the raised rate too, so the next start gives it to the scanner.
    EXPECT_EQ(
        20,
        static_cast<CFreeRunPage*>(page(CScanPropertySheet::e_pageFreeRun))->getOpts().getDisplayDataRate());
    StdCfgObj saved;
    sheet_->getStdCfg(saved);
    EXPECT_EQ(20, saved.getDataUpdateRate());
    EXPECT_EQ(1, postedApplies());
}

TEST_F(SheetTest, StateTimesKeepTheirThousandthsThroughAnApply)
{
    StdCfgObj cfg = oneFundamental(13560000, 0, 2);
    cfg.setNumStates(1);
    cfg.setTrkStateDelay(0, 1234);
    cfg.setTrkStateDur(0, 2010);
    cfg.setPulsePeriod(10000);
    makeSheet().setStdCfg(cfg);
    run([&] {
        CStdFreqPage* p = freqPage();
        // Times are kept in microseconds: 1234 shows as 1.234 ms and 2010 as 2.01. Rounding in the
        // display would come back through the apply as a changed time, such as 1230.
        EXPECT_EQ("1.234", text(p, 1310));
        EXPECT_EQ("ms", text(p, 1311));
        EXPECT_EQ("2.01", text(p, 1318));
        // Changes something other than the times, so the page is applied while the delay and
        // duration edits keep their loaded texts.
        select(p, IDC_PERIOD_UNIT, 1);
        sheet_->PressButton(PSBTN_OK);
    });
    StdCfgObj saved;
    sheet_->getStdCfg(saved);
    EXPECT_EQ(1234, saved.getTrkStateDelay(0));
    EXPECT_EQ(2010, saved.getTrkStateDur(0));
    // The detection delay is worked out from the state delay: 1234 plus 16 is 1250.
    EXPECT_EQ(1250, saved.getDetStateDelay(0));  // the 100 kHz filter's 16 us
}

TEST_F(SheetTest, StaleTriggerFrequencyTurnsToTheTriggerPageWithoutFailingTheApply)
{
    {
        TriggerOpts trigger;
        // Loaded first because save writes the whole record; only the one frequency is to differ,
        // and 27.12 MHz is not among the sheet's fundamentals.
        trigger.load();
        trigger.getThreshCond(1).setFreq(27120000);
        ASSERT_TRUE(trigger.save());
    }
    makeSheet().setStdCfg(oneFundamental(13560000));
    CPropertyPage* active = nullptr;
    run([&] {
        // Any change on the frequency page would do; it makes Apply run that page, whose
        // fundamentals are then compared with the trigger's.
        select(freqPage(), IDC_FILTER, 2);
        sheet_->PressButton(PSBTN_APPLYNOW);
        active = sheet_->GetActivePage();
    });
    EXPECT_EQ(page(CScanPropertySheet::e_pageTrigger), active);
    EXPECT_EQ(
        std::vector<std::string>{
            "Please reselect the trigger frequencies to match the configured fundamental "
            "frequencies."},
        boxTexts());
    // The message is a reminder and not a refusal: the apply is still announced.
    EXPECT_EQ(1, postedApplies());
}

TEST_F(SheetTest, ReviewImagesOfTheFirstThreeTabs)
{
    makeSheet();
    run([&] {
        CStdFreqPage* p = freqPage();
        select(p, IDC_GROUPS, 4);
        select(p, IDC_FILTER, 1);
        for (int i = 0; i < 3; ++i) {
            // Three fundamentals are added, the second harmonic being ticked for the first; the
            // dialog queued further down then belongs to the second one, through its own button.
            pick(p, IDC_FUND_LIST, i);
            if (i == 0)
                click(p, IDC_H2);
            click(p, IDC_FUND_ADD);
        }
        onTrackingDialog(
            p, [&](CStdTrackingConfigDlg& dlg) { select(&dlg, IDC_DLG_MEAS_MODE, 2); }, IDOK);
        click(p, IDC_FUND2);
        select(p, IDC_NUM_STATES, 1);
        const char* names[] = {"sheet-frequency.png", "sheet-averaging.png", "sheet-deembedding.png"};
        for (int slot = 0; slot < 3; ++slot) {
            show(slot);
            ASSERT_TRUE(sheet_->widget()->grab().save(QString::fromStdString(reviewImagePath(names[slot]))));
        }
        EXPECT_TRUE(p->GetDlgItem(1312)->IsWindowEnabled());
        EXPECT_FALSE(p->GetDlgItem(1314)->IsWindowEnabled());
    });
}

// Pairs a registry section with the slot whose page writes it, and which must therefore be shown
// when that write fails.
struct RefusedSection {
    const char* section;
    int slot;
};

TEST_F(SheetTest, RefusedWritesFailTheApplyNamingTheSection)
{
    for (const RefusedSection& k : {RefusedSection{"AvgEx", CScanPropertySheet::e_pageAvg},
                                    RefusedSection{"DeeSegList", CScanPropertySheet::e_pageDeembed},
                                    RefusedSection{"StdCfg", CScanPropertySheet::e_pageFreq}}) {
        // The three rounds share the fixture, so boxes and posted messages of the last round are
        // dropped before the new sheet is made.
        boxes_.requests.clear();
        owner_.received.clear();
        makeSheet().setStdCfg(oneFundamental(13560000));
        bool open = false;
        bool modified = false;
        CPropertyPage* active = nullptr;
        int failedSlotOpen = -1;
        run([&] {
            // Changes only the page under test, so the section it writes is the one the error has
            // to name.
            CMyPropPage* p = show(k.slot);
            if (k.slot == CScanPropertySheet::e_pageAvg)
                click(p, IDC_AVG_ENABLE);
            else if (k.slot == CScanPropertySheet::e_pageDeembed)
                click(p, 1075);
            else
                select(p, IDC_FILTER, 2);
            show(CScanPropertySheet::e_pageFreq);
            // Writes fail just for the first OK. They are allowed again before the second, which
            // must succeed from the state the failure left, without the user entering anything
            // again.
            refuseWrites();
            sheet_->PressButton(PSBTN_OK);
            allowWrites();
            open = isOpen();
            active = sheet_->GetActivePage();
            modified = page(k.slot)->isModified();
            // Worked out while the sheet is open, because the second OK closes it. It stays -1 if
            // another page than the failing one is active.
            failedSlotOpen = active == page(k.slot) ? k.slot : -1;
            // The next OK tries again and succeeds.
            sheet_->PressButton(PSBTN_OK);
        });
        EXPECT_TRUE(open) << k.section;
        EXPECT_TRUE(modified) << k.section;
        EXPECT_EQ(k.slot, failedSlotOpen) << k.section;
        ASSERT_FALSE(boxTexts().empty()) << k.section;
        EXPECT_EQ(std::string("Unable to save the settings (section ") + k.section + ").", boxTexts().front())
            << k.section;
        EXPECT_EQ(1, postedApplies()) << k.section;  // from the second OK only
    }
}

// A refused save leaves the configuration in force as it was before the apply: what the document and the
// receiver take from the sheet is the stored configuration, not the refused one, also after Cancel.
TEST_F(SheetTest, ARefusedSaveKeepsTheStoredConfigurationInForce)
{
    makeSheet().setStdCfg(oneFundamental(13560000));
    const auto fundamentalsOf = [](StdCfgObj& cfg) {
        std::vector<uint32_t> out;
        for (int i = 0; i < cfg.getNumFundamentals(); ++i)
            out.push_back(cfg.getFundamentalFreq(i));
        return out;
    };
    const std::vector<uint32_t> before{13560000};
    bool open = false;
    std::vector<uint32_t> refused;
    std::vector<uint32_t> inForce;
    run([&] {
        CStdFreqPage* p = freqPage();
        show(CScanPropertySheet::e_pageFreq);
        type(p, IDC_SINGLE_FREQ, "60");
        click(p, IDC_FUND_ADD);
        refuseWrites();
        sheet_->PressButton(PSBTN_OK);
        allowWrites();
        open = isOpen();
        // Two configurations are compared: the working one, which has the added 60 MHz, and the
        // one getStdCfg hands out, which must still have just 13.56 MHz.
        refused = fundamentalsOf(DialogPeer::workingCfg(*sheet_));
        StdCfgObj cfg;
        sheet_->getStdCfg(cfg);
        inForce = fundamentalsOf(cfg);
        sheet_->PressButton(PSBTN_CANCEL);
    });
    EXPECT_TRUE(open);
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_EQ("Unable to save the settings (section StdCfg).", boxTexts().front());
    EXPECT_EQ(2u, refused.size()) << "the page did add the fundamental";
    EXPECT_EQ(before, inForce);
    // Asked again once the sheet is closed, since Cancel must not put the refused configuration in
    // force either.
    StdCfgObj afterCancel;
    sheet_->getStdCfg(afterCancel);
    EXPECT_EQ(before, fundamentalsOf(afterCancel));
    EXPECT_EQ(0, postedApplies());
}

// A sheet whose owner asks a question before the apply stores anything (whether to save the data the apply
// clears) asks only once every page the apply will apply has passed its checks: a page whose apply would refuse
// (the trigger page's auto-reset minimum; the frequency page, applied again after any page, without a
// fundamental) is shown with its refusal, and nothing is asked, stored or posted. Corrected, the question comes
// once and the apply goes on.
TEST_F(SheetTest, TheOwnersQuestionComesOnceEveryPageTheApplyAppliesHasPassedItsChecks)
{
    // Each case brings its own starting configuration and two steps. The steps capture the fixture
    // rather than a sheet, because the sheet they work on is made later, in the loop.
    struct Case {
        const char* name;
        StdCfgObj cfg;
        int refusingSlot;
        const char* refusal;
        std::function<void()> refuse;  // on the open sheet: an entry its page refuses
        std::function<void()> correct;  // then what the page takes
    };
    const Case cases[] = {
        {"the trigger page's auto-reset below 2 s", oneFundamental(13560000),
         CScanPropertySheet::e_pageTrigger, "Require minimum 2 sec under reset continuous trigger time!",
         [this] {
             CMyPropPage* trigger = show(CScanPropertySheet::e_pageTrigger);
             // A click toggles the box, so it is made only when the box is not ticked yet;
             // otherwise a setting that was already on would be turned off.
             if (trigger->IsDlgButtonChecked(CTriggerPage::IDC_CONTINUOUS) != BST_CHECKED)
                 click(trigger, CTriggerPage::IDC_CONTINUOUS);
             if (trigger->IsDlgButtonChecked(CTriggerPage::IDC_AUTO_RESET) != BST_CHECKED)
                 click(trigger, CTriggerPage::IDC_AUTO_RESET);
             type(trigger, CTriggerPage::IDC_ABOVE_SEC, "1");
             show(CScanPropertySheet::e_pageFreq);
         },
         [this] { type(page(CScanPropertySheet::e_pageTrigger), CTriggerPage::IDC_ABOVE_SEC, "5"); }},
        {"no fundamental, the averaging page changed", StdCfgObj(), CScanPropertySheet::e_pageFreq,
         "Please select a fundamental.",
         [this] {
             // Only the averaging page is changed. The frequency page is refused all the same,
             // because the apply takes it again after any other page and the configuration has no
             // fundamental.
             CMyPropPage* avg = show(CScanPropertySheet::e_pageAvg);
             click(avg, IDC_AVG_ENABLE);
         },
         [this] {
             CStdFreqPage* p = freqPage();
             show(CScanPropertySheet::e_pageFreq);
             type(p, IDC_SINGLE_FREQ, "13.56");
             click(p, IDC_FUND_ADD);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.requests.clear();
        owner_.received.clear();
        makeSheet().setStdCfg(c.cfg);
        std::vector<std::string> order;  // the boxes and the question, as they came
        // Stands in for the owner's question: it notes that it was asked and answers true, which
        // lets the apply go on.
        sheet_->setApplyCheck([&] {
            order.push_back("question");
            return true;
        });
        bool open = false;
        CPropertyPage* active = nullptr;
        std::vector<std::string> atRefusal;
        int appliesAtRefusal = -1;
        run([&] {
            c.refuse();
            sheet_->PressButton(PSBTN_OK);
            pumpEvents();
            open = isOpen();
            active = sheet_->GetActivePage();
            atRefusal = boxTexts();
            // Boxes and questions are joined into one list, so comparing it with the single
            // refusal also shows that the question was not asked.
            atRefusal.insert(atRefusal.end(), order.begin(), order.end());
            appliesAtRefusal = postedApplies();
            c.correct();
            sheet_->PressButton(PSBTN_OK);
        });
        EXPECT_TRUE(open) << "the refused sheet closed";
        EXPECT_EQ(page(c.refusingSlot), active) << "the refusing page is not shown";
        EXPECT_EQ(std::vector<std::string>{c.refusal}, atRefusal);
        EXPECT_EQ(0, appliesAtRefusal);
        // Covers both presses of OK: none from the refused one, one from the corrected one.
        EXPECT_EQ(std::vector<std::string>{"question"}, order);
        EXPECT_EQ(1, postedApplies()) << ::testing::PrintToString(boxTexts());
    }
}

}  // namespace
