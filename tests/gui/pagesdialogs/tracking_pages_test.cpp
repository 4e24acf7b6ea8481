// The free run, trigger, trigger tool, transient detection and line section pages driven through their
// controls in a sheet, with the values checked in the records and the registry file.

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include "gui/pagesdialogs/LayoutChecks.h"
#include "gui/pagesdialogs/PagesTestSupport.h"

#include "support/FileDialogHooks.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CLineSecPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdFreqPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerToolPage.h"
#include "support/FolderFreeSpace.h"

#include <sys/stat.h>

namespace {

// The fixture writes a stored count of 2000000, a save folder that exists and a fixed free space
// of 300 MiB. gtest builds a new fixture for each test, so a test may overwrite the registry
// values or the space query in its body, and the next test of this class still starts from these.
class FreeRunPageTest : public PagesTest {
protected:
    FreeRunPageTest()
    {
        CStdCfgPage::setNumTones(1);
        putInt(section("FreeRunOpts"), "NumSamples", 2000000);
        putInt(section("SaveFileOpts"), "IsAsEn", 1);
        putText(section("SaveFileOpts"), "RootDir", dir_.path());
        // The free space comes from a query the test installs, not from the real disk. The counts
        // expected below hold for 300 MiB only, so a change here changes them as well.
        freespace::setQuery([](const std::string&, uint64_t& bytes) {
            bytes = uint64_t{300} * 1048576;
            return true;
        });
    }
};

// With 300 MiB free, the typed 3000000 is cut to 1048000 in the edit, but that lower count is only
// a proposal. The page stays modified, and both the options object and the registry keep 2000000
// until the user applies again.
TEST_F(FreeRunPageTest, RefusedCaptureSpaceLowersTheShownCountAndStoresNothing)
{
    CFreeRunPage page;
    bool modifiedAfterApply = false;
    std::string shown;
    runPages({&page}, [&](PageSheet& sheet) {
        EXPECT_FALSE(page.isModified());
        typeInto(&page, CFreeRunPage::IDC_NUM_DATASETS, "3000000");
        pumpEvents();
        sheet.PressButton(PSBTN_APPLYNOW);
        pumpEvents();
        shown = textOf(&page, CFreeRunPage::IDC_NUM_DATASETS);
        modifiedAfterApply = page.isModified() != FALSE;
    });
    EXPECT_EQ("1048000", shown);
    EXPECT_TRUE(modifiedAfterApply);
    EXPECT_EQ(2000000, storedInt(section("FreeRunOpts"), "NumSamples"));
    EXPECT_EQ(2000000, page.getOptsPtr()->getNumSamples());
    // The count is asserted before the text is read, because indexing an empty list of requests
    // would crash the test program instead of failing one test.
    ASSERT_EQ(1u, boxes.requests.size());
    EXPECT_NE(std::string::npos, boxes.requests[0].text.find("Low disk space"));
}

// Unlike the 300 MiB case, no lower count is put in the edit here: the typed 3000000 stays for the
// user to see, and the stored 2000000 is left alone.
TEST_F(FreeRunPageTest, MissingFolderOrNoSpaceKeepsTheTypedCount)
{
    for (const bool missing : {true, false}) {
        if (missing)
            putText(section("SaveFileOpts"), "RootDir", dir_.file("absent"));
        else
            freespace::setQuery([](const std::string&, uint64_t& bytes) {
                bytes = uint64_t{150} * 1048576;
                return true;
            });
        CFreeRunPage page;
        std::string shown;
        runPages({&page}, [&](PageSheet& sheet) {
            typeInto(&page, CFreeRunPage::IDC_NUM_DATASETS, "3000000");
            pumpEvents();
            sheet.PressButton(PSBTN_OK);
            shown = textOf(&page, CFreeRunPage::IDC_NUM_DATASETS);
        });
        EXPECT_EQ("3000000", shown) << missing;
        EXPECT_EQ(2000000, storedInt(section("FreeRunOpts"), "NumSamples")) << missing;
    }
}

// The rate is normalised on Apply: 1500 is stored as 2000, while the host test shows 1499 becoming
// 1000. The run time is worked out from the normalised rate: 3000 datasets at 2000 ms are 6000 s,
// which is 1.667 hours. With the typed 1500 it would have been 1.25 hours.
TEST_F(FreeRunPageTest, AppliedValuesReachTheRegistryWithTheRateNormalised)
{
    putInt(section("SaveFileOpts"), "IsAsEn", 0);
    CFreeRunPage page;
    std::string runTime;
    runPages({&page}, [&](PageSheet& sheet) {
        typeInto(&page, CFreeRunPage::IDC_NUM_DATASETS, "3000");
        typeInto(&page, CFreeRunPage::IDC_DISPLAY_RATE, "1500");
        clickButton(&page, CFreeRunPage::IDC_RS232);
        sheet.PressButton(PSBTN_APPLYNOW);
        runTime = textOf(&page, CFreeRunPage::IDC_RUN_TIME);
    });
    EXPECT_EQ(3000, storedInt(section("FreeRunOpts"), "NumSamples"));
    EXPECT_EQ(2000, storedInt(section("FreeRunOpts"), "DisplayDataRate"));
    EXPECT_EQ(1, storedInt(section("FreeRunOpts"), "trkDataViaRS232En"));
    EXPECT_EQ("1.667 hours", runTime);
}

TEST_F(FreeRunPageTest, ReadOnlyShowsTheReceiverRateAndDefaultsKeepContinuousScan)
{
    putInt(section("FreeRunOpts"), "IsContinuousScan", 1);
    // The rate is static state of CStdFreqPage, so it has to be set before the page is shown, and
    // it outlives the page. A read-only page shows this 250 in place of the rate in its own
    // options.
    CStdFreqPage::setDataUpdateRate(250);
    {
        CFreeRunPage page;
        page.setEditable(FALSE);
        runPages({&page}, [&](PageSheet&) {
            EXPECT_EQ("250", textOf(&page, CFreeRunPage::IDC_DISPLAY_RATE));
            EXPECT_FALSE(enabled(&page, CFreeRunPage::IDC_DISPLAY_RATE));
            EXPECT_FALSE(enabled(&page, CFreeRunPage::IDC_DEFAULTS));
            EXPECT_TRUE(enabled(&page, CFreeRunPage::IDC_NUM_DATASETS));
        });
    }
    // The 250 set for the read-only page would still be in force, so it is replaced before the
    // second, editable page is built.
    CStdFreqPage::setDataUpdateRate(2);
    CFreeRunPage page;
    runPages({&page}, [&](PageSheet&) {
        EXPECT_EQ("Display Data Rate:\nLimit:(2 - 600000) ms\n",
                  textOf(&page, CFreeRunPage::IDC_RATE_LIMITS));
        // The button resets the count, the averaging time and the rate, but not the continuous
        // scan box, which keeps the 1 stored at the start of the test. Only the controls change,
        // so the page is modified and the registry still holds 2000000.
        clickButton(&page, CFreeRunPage::IDC_DEFAULTS);
        EXPECT_EQ("1000", textOf(&page, CFreeRunPage::IDC_NUM_DATASETS));
        EXPECT_EQ("10", textOf(&page, CFreeRunPage::IDC_AVG_POWER_TIME));
        EXPECT_EQ("50", textOf(&page, CFreeRunPage::IDC_DISPLAY_RATE));
        EXPECT_EQ(BST_CHECKED, static_cast<int>(page.IsDlgButtonChecked(CFreeRunPage::IDC_CONTINUOUS)));
        EXPECT_TRUE(page.isModified());
    });
    EXPECT_EQ(2000000, storedInt(section("FreeRunOpts"), "NumSamples"));  // nothing saved before apply
}

class TriggerPageTest : public PagesTest {
protected:
    // The trigger page lists the fundamentals the frequency page last showed (any sheet of an earlier test
    // may have shown some): each test begins without any and leaves none behind.
    TriggerPageTest() { forgetFundamentals(); }
    ~TriggerPageTest() override { forgetFundamentals(); }
    // The fundamentals are kept in two places, the count in CStdFreqPage and the frequencies in
    // CStdCfgPage, and both are static. Each slot is zeroed, not just those in use, so that a test
    // that later raises the count finds no old frequency in a slot it did not set.
    static void forgetFundamentals()
    {
        CStdFreqPage::setNumFundamentals(0);
        for (int i = 0; i < StdCfgAttr::MAX_FUNDAMENTALS; ++i)
            CStdCfgPage::setFundamentalFreq(i, 0);
    }
    // The entries are returned in list order, so a position in the result is the index that
    // selectionOf gives for the same box. The id must name a combo box on a page that is shown,
    // since the cast is not checked.
    static std::vector<std::string> entries(CWnd* page, int id)
    {
        auto* combo = static_cast<QComboBox*>(page->GetDlgItem(id)->widget());
        std::vector<std::string> out;
        for (int i = 0; i < combo->count(); ++i)
            out.push_back(combo->itemText(i).toStdString());
        return out;
    }
};

// A typed time of 1 s is refused under auto-reset, and the edit then shows the time in effect,
// raised to 2 if it is lower. A stored 120 comes back as 120, while a stored 1.5 comes back as 2.
TEST_F(TriggerPageTest, AutoResetRaisesATooShortMaximumTime)
{
    for (const auto& [stored, shown] : {std::pair<double, std::string>{120.0, "120"}, {1.5, "2"}}) {
        CTriggerPage page;
        page.getTriggerOpts()->setContinuousScan(true);
        page.getTriggerOpts()->setAutoResetTrigger(true);
        page.getTriggerOpts()->setAboveThreshSec(stored);
        std::string after;
        int focus = 0;
        runPages({&page}, [&](PageSheet& sheet) {
            typeInto(&page, CTriggerPage::IDC_ABOVE_SEC, "1");
            sheet.PressButton(PSBTN_OK);
            after = textOf(&page, CTriggerPage::IDC_ABOVE_SEC);
            // The focus is read right after OK is refused, while the sheet is still open. It must
            // be on the field at fault so that the user can correct it at once.
            focus = focusedCtrl();
            EXPECT_TRUE(page.isModified());
        });
        EXPECT_EQ(shown, after) << stored;
        EXPECT_EQ(CTriggerPage::IDC_ABOVE_SEC, focus);
        ASSERT_FALSE(boxes.requests.empty());
        EXPECT_EQ("Require minimum 2 sec under reset continuous trigger time!", boxes.requests.back().text);
        EXPECT_EQ(MB_OK | MB_ICONWARNING, boxes.requests.back().type);
        // The pre-trigger count is a field the user did not get wrong. Its absence shows that a
        // refused time holds back the whole page, unlike a pre-trigger count above 500, where the
        // other fields are still saved.
        EXPECT_EQ(-999999, storedInt(section("TriggerOpts"), "PreTrigWin"));  // nothing saved
    }
}

// Auto-reset has a meaning only under a continuous trigger. Switching continuous off both clears
// and disables the box, so no hidden tick can be applied; switching it on again makes the box
// available.
TEST_F(TriggerPageTest, ContinuousTriggerGovernsAutoReset)
{
    CTriggerPage page;
    page.getTriggerOpts()->setContinuousScan(true);
    page.getTriggerOpts()->setAutoResetTrigger(true);
    runPages({&page}, [&](PageSheet&) {
        EXPECT_TRUE(enabled(&page, CTriggerPage::IDC_AUTO_RESET));
        clickButton(&page, CTriggerPage::IDC_CONTINUOUS);
        EXPECT_EQ(0u, page.IsDlgButtonChecked(CTriggerPage::IDC_AUTO_RESET));
        EXPECT_FALSE(enabled(&page, CTriggerPage::IDC_AUTO_RESET));
        clickButton(&page, CTriggerPage::IDC_CONTINUOUS);
        EXPECT_TRUE(enabled(&page, CTriggerPage::IDC_AUTO_RESET));
        EXPECT_TRUE(page.isModified());
    });
}

TEST_F(TriggerPageTest, FrequencyListsFollowTheFundamentals)
{
    CTriggerPage page;
    // Conditions 0, 1 and 2 belong to the voltage, current and power rows. The options hold
    // frequencies in Hz, while the lists show them in MHz, so 2000000 has to be matched with the
    // entry "2.0".
    page.getTriggerOpts()->getThreshCond(0).setFreq(2000000);
    page.getTriggerOpts()->getThreshCond(1).setFreq(13560000);
    {
        // A separate page is shown before any fundamental is set, to prove that the list then
        // holds "ANY" alone, whatever frequencies the options contain.
        CTriggerPage bare;
        runPages({&bare}, [&](PageSheet&) {
            EXPECT_EQ(std::vector<std::string>{"ANY"}, entries(&bare, CTriggerPage::IDC_VOLT_FREQ));
        });
    }
    // Entry 0 is "ANY", so fundamental i is found at index i + 1. The voltage row's 2 MHz is
    // fundamental 1 and selects index 2, the current row's 13.56 MHz selects index 1, and the
    // power row, given no frequency here, stays at 0.
    CStdFreqPage::setNumFundamentals(2);
    CStdCfgPage::setFundamentalFreq(0, 13560000);
    CStdCfgPage::setFundamentalFreq(1, 2000000);
    CFreeRunPage other;
    runPages({&page, &other}, [&](PageSheet& sheet) {
        EXPECT_EQ((std::vector<std::string>{"ANY", "13.56", "2.0"}),
                  entries(&page, CTriggerPage::IDC_VOLT_FREQ));
        EXPECT_EQ(2, selectionOf(&page, CTriggerPage::IDC_VOLT_FREQ));
        EXPECT_EQ(1, selectionOf(&page, CTriggerPage::IDC_CURR_FREQ));
        EXPECT_EQ(0, selectionOf(&page, CTriggerPage::IDC_PWR_FREQ));
        // The second fundamental changes while another page is shown: its row falls back to "ANY".
        sheet.SetActivePage(&other);
        CStdCfgPage::setFundamentalFreq(1, 27120000);
        // Coming back to the page is what makes it read the fundamentals again. Without the detour
        // over the other page, the change of the static frequency would not be tested against a
        // list that was already filled.
        sheet.SetActivePage(&page);
        EXPECT_EQ(0, selectionOf(&page, CTriggerPage::IDC_VOLT_FREQ));
        EXPECT_EQ(0, selectionOf(&page, CTriggerPage::IDC_CURR_FREQ));
        clickButton(&page, CTriggerPage::IDC_VOLT_EN);
        sheet.PressButton(PSBTN_APPLYNOW);
    });
    // "ANY" is held as a frequency of 0, so applying the page replaces the 2000000 that no longer
    // matches a fundamental.
    EXPECT_EQ(0u, page.getTriggerOpts()->getThreshCond(0).getFreq());
}

// The same page object goes through the sheet twice, so an error made in turning the level into
// text and back would add up. 100.1 has no exact float: it prints as 100.1 in the edit and as
// 100.099998 with six decimals in the registry, yet reading "100.1" gives the same float again,
// which is why an exact comparison is right.
TEST_F(TriggerPageTest, LevelsKeepTheirValueOverRepeatedApplies)
{
    CTriggerPage page;
    page.getTriggerOpts()->getThreshCond(2).setLevel(100.1f);
    for (int i = 0; i < 2; ++i) {
        runPages({&page}, [&](PageSheet& sheet) {
            EXPECT_EQ("100.1", textOf(&page, CTriggerPage::IDC_PWR_LEVEL));
            clickButton(&page, CTriggerPage::IDC_PWR_EN);
            sheet.PressButton(PSBTN_APPLYNOW);
        });
    }
    EXPECT_EQ(100.1f, page.getTriggerOpts()->getThreshCond(2).getLevel());
    EXPECT_EQ("100.099998", storedText(section("TriggerOpts"), "Thresh3.Level").substr(0, 10));
}

// More than 500 pre-trigger datasets: the warning, and the count keeps its value while the rest of the
// page is applied and saved; 500 is taken. After Apply (the sheet stays open) the edit shows the count in
// effect, so that a second Apply takes it without a second warning; OK then closes the sheet.
TEST_F(TriggerPageTest, PreTriggerCountAbove500KeepsItsValueAndTheRestIsApplied)
{
    struct Case {
        std::string typed;
        int kept;
    };
    // 4294967296 is 2 to the power 32. Cut to 32 bits it would become 0, a count the page accepts,
    // so the row proves that the number is held at the largest int, 2147483647, and is refused
    // like 501. The warning then names that held value, not the typed digits.
    for (const Case& c : {Case{"501", 10}, Case{"500", 500}, Case{"4294967296", 10}}) {
        boxes.requests.clear();
        CTriggerPage page;
        page.getTriggerOpts()->setPreTrigWin(10);
        bool closed = false;
        std::string shown;
        size_t warnings = 0;
        runPages({&page}, [&](PageSheet& sheet) {
            // The enable box and the 30 s are the rest of the page. They are changed along with
            // the count so that the checks below can tell a refused field from a refused page.
            clickButton(&page, CTriggerPage::IDC_VOLT_EN);
            typeInto(&page, CTriggerPage::IDC_ABOVE_SEC, "30");
            typeInto(&page, CTriggerPage::IDC_PRE_TRIGGER, c.typed);
            sheet.PressButton(PSBTN_APPLYNOW);
            pumpEvents();
            shown = textOf(&page, CTriggerPage::IDC_PRE_TRIGGER);
            // The number of warnings is noted after the first Apply and compared after the second
            // Apply and OK, so a repeated warning from either of them is caught.
            warnings = boxes.requests.size();
            sheet.PressButton(PSBTN_APPLYNOW);
            pumpEvents();
            sheet.PressButton(PSBTN_OK);
            // A closed sheet may have lost its window or merely be hidden, and both count as
            // closed. The handle is tested first so that the widget is not asked for once the
            // window is gone.
            closed = sheet.GetSafeHwnd() == nullptr || !sheet.widget()->isVisible();
        });
        EXPECT_EQ(std::to_string(c.kept), shown) << c.typed;
        EXPECT_TRUE(closed) << c.typed;
        EXPECT_EQ(warnings, boxes.requests.size()) << c.typed << ": the second Apply warns again";
        EXPECT_EQ(c.kept, page.getTriggerOpts()->getPreTrigWin()) << c.typed;
        EXPECT_EQ(c.kept, storedInt(section("TriggerOpts"), "PreTrigWin")) << c.typed;
        EXPECT_EQ(1, storedInt(section("TriggerOpts"), "Thresh1.IsEnabled")) << c.typed;
        EXPECT_EQ(30.0, page.getTriggerOpts()->getAboveThreshSec()) << c.typed;
        if (c.kept != 500) {
            ASSERT_EQ(1u, boxes.requests.size()) << c.typed;
            const std::string count = c.typed == "501" ? "501" : "2147483647";
            EXPECT_EQ("The number of Pre-trigger datasets( " + count + " )cannot be greater than ( 500 ). ",
                      boxes.requests[0].text);
        } else {
            EXPECT_TRUE(boxes.requests.empty());
        }
    }
}

TEST_F(TriggerPageTest, CountsAndTimesTakeDigitsOnly)
{
    // The keys are sent one by one as events because text set by the program does not pass through
    // the filtering a user's typing meets. The key code is counted up from Key_0, so '5' gives
    // Key_5; the helper therefore handles digits and the minus sign only.
    const auto typeKeys = [](CWnd* page, int id, const QString& keys) {
        QWidget* edit = page->GetDlgItem(id)->widget();
        page->GetDlgItem(id)->SetWindowText("");
        edit->setFocus();
        for (const QChar ch : keys) {
            const int key = ch == QLatin1Char('-') ? Qt::Key_Minus : Qt::Key_0 + (ch.unicode() - '0');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        return textOf(page, id);
    };
    CTriggerPage trigger;
    CTriggerToolPage tool;
    // The tool page derives from the trigger page and shares these three fields. The cast gives
    // both list elements one pointer type, which the braced list needs.
    for (CTriggerPage* p_page : {&trigger, static_cast<CTriggerPage*>(&tool)}) {
        runPages({p_page}, [&](PageSheet&) {
            for (int id :
                 {CTriggerPage::IDC_PRE_TRIGGER, CTriggerPage::IDC_BELOW_SEC, CTriggerPage::IDC_ABOVE_SEC})
                EXPECT_EQ("15", typeKeys(p_page, id, "-1-5")) << id;
        });
    }
}

// An empty edit is not an error: it is taken as 0 and OK goes through. The 7 typed in the third
// field shows that the page was really applied, since zeros alone could also be values that were
// there before.
TEST_F(TriggerPageTest, EmptyFieldsReadAsZero)
{
    CTriggerPage page;
    runPages({&page}, [&](PageSheet& sheet) {
        typeInto(&page, CTriggerPage::IDC_BELOW_SEC, "");
        typeInto(&page, CTriggerPage::IDC_PRE_TRIGGER, "");
        typeInto(&page, CTriggerPage::IDC_ABOVE_SEC, "7");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(0.0, page.getTriggerOpts()->getBelowThreshSec());
    EXPECT_EQ(0, page.getTriggerOpts()->getPreTrigWin());
    EXPECT_EQ(7.0, page.getTriggerOpts()->getAboveThreshSec());
}

// The list is sorted, freed of duplicates and joined into ranges on Apply. "5;1-3;2" names the
// steps 1, 2, 3 and 5, as 2 already lies in 1-3, so the edit shows "1-3;5" and the count of steps
// is 4.
TEST_F(PagesTest, TriggerToolPageNormalisesTheStepListAndSetsTheMaximumTime)
{
    CTriggerToolPage page;
    bool modified = true;
    std::string steps;
    std::string maxTime;
    runPages({&page}, [&](PageSheet& sheet) {
        EXPECT_FALSE(enabled(&page, CTriggerToolPage::IDC_STEP_LIST));
        clickButton(&page, CTriggerToolPage::IDC_TOOL_EN);
        // The time is read directly after the tool is enabled and before anything else is touched,
        // so the 600 can come only from that click.
        maxTime = textOf(&page, CTriggerPage::IDC_ABOVE_SEC);
        EXPECT_TRUE(enabled(&page, CTriggerToolPage::IDC_WAC));
        clickButton(&page, CTriggerToolPage::IDC_STEPS);
        EXPECT_TRUE(enabled(&page, CTriggerToolPage::IDC_STEP_LIST));
        clickButton(&page, CTriggerToolPage::IDC_WAC);
        typeInto(&page, CTriggerToolPage::IDC_STEP_LIST, "5;1-3;2");
        sheet.PressButton(PSBTN_APPLYNOW);
        pumpEvents();
        steps = textOf(&page, CTriggerToolPage::IDC_STEP_LIST);
        modified = page.isModified() != FALSE;
        saveReview(&page, "trigger_tool_page.png");
    });
    EXPECT_EQ("600", maxTime);
    EXPECT_EQ("1-3;5", steps);
    EXPECT_FALSE(modified);
    TriggerOpts& opts = *page.getTriggerOpts();
    EXPECT_TRUE(opts.isToolEnabled());
    EXPECT_FALSE(opts.getWaferTrigger().isEnabled());
    EXPECT_TRUE(opts.getStepTrigger().isEnabled());
    // There is one box for this setting, but both triggers receive it, even though only the step
    // trigger is enabled.
    EXPECT_TRUE(opts.getWaferTrigger().isWAC());
    EXPECT_TRUE(opts.getStepTrigger().isWAC());
    EXPECT_EQ(4, opts.getStepTrigger().getNumSteps());
    EXPECT_EQ(1, storedInt(section("TriggerOpts"), "IsToolEnabled"));
}

class ArcDetectPageTest : public PagesTest {};

TEST_F(ArcDetectPageTest, EnableRulesAndInitialisationLeaveThePageUnmodified)
{
    // The arguments are the enable flag, the index of the reference frequency, and the period and
    // length in ns: here 1 MHz, 1 us and 50 us. All are within the limits, so showing the page has
    // nothing to correct and must leave it unmodified.
    storeArcCfg(false, 1, 1000, 50000);
    CArcDetectPage page;
    runPages({&page}, [&](PageSheet&) {
        const bool on = page.IsDlgButtonChecked(CArcDetectPage::IDC_ENABLE) == BST_CHECKED;
        EXPECT_FALSE(page.isModified());
        for (int id : {CArcDetectPage::IDC_PERIOD, CArcDetectPage::IDC_WINDOW_UNIT,
                       CArcDetectPage::IDC_REF_FREQ, CArcDetectPage::IDC_RS232})
            EXPECT_EQ(on, enabled(&page, id)) << id;
        // The folder depends on the save box and the pop-up box does not depend on detection, so
        // neither follows the enable box as the controls in the loop do.
        EXPECT_FALSE(enabled(&page, CArcDetectPage::IDC_FOLDER));
        EXPECT_TRUE(enabled(&page, CArcDetectPage::IDC_POPUP));
        clickButton(&page, CArcDetectPage::IDC_ENABLE);
        for (int id : {CArcDetectPage::IDC_PERIOD, CArcDetectPage::IDC_WINDOW_UNIT,
                       CArcDetectPage::IDC_REF_FREQ, CArcDetectPage::IDC_RS232})
            EXPECT_EQ(!on, enabled(&page, id)) << id;
        clickButton(&page, CArcDetectPage::IDC_SAVE_DATA);
        EXPECT_TRUE(enabled(&page, CArcDetectPage::IDC_FOLDER));
        EXPECT_TRUE(enabled(&page, CArcDetectPage::IDC_BROWSE));
        EXPECT_TRUE(page.isModified());
    });
    CArcDetectPage readOnly;
    readOnly.setEditable(FALSE);
    runPages({&readOnly}, [&](PageSheet&) {
        for (int id : {CArcDetectPage::IDC_ENABLE, CArcDetectPage::IDC_PERIOD, CArcDetectPage::IDC_REF_FREQ})
            EXPECT_FALSE(enabled(&readOnly, id)) << id;
        EXPECT_FALSE(readOnly.isModified());
    });
}

TEST_F(ArcDetectPageTest, AppliedConfigurationIsWrittenToArcCfg)
{
    CArcDetectPage page;
    const std::string folder = dir_.file("arcs");
    ::mkdir(folder.c_str(), 0700);
    // The hook answers the folder dialog without opening it. It refers to the local folder name,
    // so the previous hook must be put back before the test returns, or a later dialog would read
    // a string that no longer exists.
    const FileDialogHook previous =
        setFileDialogHook([&](const FileDialogRequest& r) -> std::optional<std::string> {
            EXPECT_TRUE(r.folder);
            EXPECT_EQ("Select Transient Data Folder", r.title);
            return folder;
        });
    runPages({&page}, [&](PageSheet& sheet) {
        // A click toggles the box, so it is sent only when detection is off; otherwise it would
        // disable the fields filled in next.
        if (page.IsDlgButtonChecked(CArcDetectPage::IDC_ENABLE) != BST_CHECKED)
            clickButton(&page, CArcDetectPage::IDC_ENABLE);
        choose(&page, CArcDetectPage::IDC_REF_FREQ, 1);  // 1 MHz: at least 800 ns
        choose(&page, CArcDetectPage::IDC_PERIOD_UNIT, arcpage::e_us);
        typeInto(&page, CArcDetectPage::IDC_PERIOD, "1");
        choose(&page, CArcDetectPage::IDC_WINDOW_UNIT, arcpage::e_us);
        typeInto(&page, CArcDetectPage::IDC_WINDOW, "50");
        typeInto(&page, CArcDetectPage::IDC_TRIG_DELAY, "25");
        // The two parts add up to the whole buffer: 512 us and 1.536 ms make 2.048 ms, and 512 us
        // is 25% of that. The text depends on the period, so the 1 us must be entered before it is
        // checked.
        EXPECT_EQ("25% of data buffer post-trigger (512 us) and\r\n75% pre-trigger (1.536 ms)",
                  textOf(&page, CArcDetectPage::IDC_SPLIT));
        typeInto(&page, CArcDetectPage::IDC_MIN_ADC, "4");
        choose(&page, CArcDetectPage::IDC_CHANNELS, 2);
        clickButton(&page, CArcDetectPage::IDC_SAVE_DATA);
        clickButton(&page, CArcDetectPage::IDC_BROWSE);
        sheet.PressButton(PSBTN_OK);
    });
    setFileDialogHook(previous);
    // The file holds times in ns whatever unit was chosen on the page: 1 us is written as 1000 and
    // 50 us as 50000.
    const std::string arc = section("ArcCfg");
    EXPECT_EQ("Arc.PeakSample=1000", storedBagLine(arc, "Arc.PeakSample"));
    EXPECT_EQ("Arc.Window=50000", storedBagLine(arc, "Arc.Window"));
    EXPECT_EQ("Arc.RefFreqIndex=1", storedBagLine(arc, "Arc.RefFreqIndex"));
    EXPECT_EQ("Arc.SaveDataEn=1", storedBagLine(arc, "Arc.SaveDataEn"));
    EXPECT_EQ("Arc.BaseDir=" + folder, storedBagLine(arc, "Arc.BaseDir"));
    EXPECT_TRUE(page.getArcCfg()->isEnabled());
    EXPECT_TRUE(page.getArcCfg()->isCurrentChannel());
    EXPECT_FALSE(page.getArcCfg()->isVoltageChannel());
    EXPECT_FLOAT_EQ(4.0f, page.getArcCfg()->getMinADCLevel());
}

// With detection on, the load already takes a stored period below the minimum as the minimum and says so
// (stored_ranges_test); with detection off the load takes the configuration as stored, and the page corrects
// what it shows.
TEST_F(ArcDetectPageTest, InitialisationCorrectionLeavesThePageModifiedSoOkStoresIt)
{
    // The stored 20 ns is below the 25 ns minimum, so the page shows 25, and the sample frequency
    // follows from that as 1 / 25 ns = 40 MHz. The page counts as modified although the user did
    // nothing; without that, OK would leave the 20 in the file.
    storeArcCfg(false, 5, 20, 1000);  // 60 MHz: at least 25 ns
    CArcDetectPage page;
    runPages({&page}, [&](PageSheet& sheet) {
        EXPECT_EQ("25", textOf(&page, CArcDetectPage::IDC_PERIOD));
        EXPECT_EQ("40 MHz", textOf(&page, CArcDetectPage::IDC_SAMPLE_FREQ));
        EXPECT_EQ("Min: 25 ns  Max: 500 us .\n", textOf(&page, CArcDetectPage::IDC_PERIOD_LIMITS));
        EXPECT_TRUE(page.isModified());
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_EQ("Arc.PeakSample=25", storedBagLine(section("ArcCfg"), "Arc.PeakSample"));
}

// The page shows the frequency that is sent: the last of the table, whose limits the period is checked with.
TEST_F(ArcDetectPageTest, StoredIndexPastTheTableIsTakenAsItsLastFrequency)
{
    // The table's last index is 6, so the stored 9 is taken as 6. The period and length are valid
    // for that frequency, and the page stays unmodified, unlike after a corrected period.
    storeArcCfg(true, 9, 2000, 100000);
    CArcDetectPage page;
    runPages({&page}, [&](PageSheet&) {
        EXPECT_EQ(6, selectionOf(&page, CArcDetectPage::IDC_REF_FREQ));
        EXPECT_EQ(6, page.getArcCfg()->getRefFreqIndex());
        EXPECT_EQ("Min: 25 ns  Max: 500 us .\n", textOf(&page, CArcDetectPage::IDC_PERIOD_LIMITS));
        EXPECT_FALSE(page.isModified());
    });
}

TEST_F(PagesTest, TransientWindowCanBeSilenced)
{
    GUIArcCfgObj cfg;
    cfg.setDefaults();
    cfg.setSaveDataEn(true);
    Persistent store;
    cfg.toProps(store.getProperties());
    ASSERT_TRUE(store.saveProperties(GUIArcCfgObj::SECTION));

    CArcMsgDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(CArcMsgDlg::IDD_ARC, &owner));
    // The lambda goes through the steps of one announcement. Two flags can stop it: the dialog's
    // own, tested first, and the pop-up flag of the stored configuration, which is loaded anew
    // each time so that a change made since the last transient counts.
    auto popUp = [&] {
        if (!dlg.isShowEnabled())
            return false;
        dlg.loadArcCfg();
        if (!dlg.getArcCfg()->isPopUpWindowEn())
            return false;
        std::string text = "Transient detected!";
        if (dlg.getArcCfg()->isSaveDataEn())
            text += "\r\nData saved to your specified location on disk.";
        dlg.enableDontShow();
        dlg.setText(text);
        if (!dlg.IsWindowVisible())
            dlg.ShowWindow(SW_SHOW);
        return true;
    };
    ASSERT_TRUE(popUp());
    pumpEvents();
    std::string text;
    dlg.getText(text);
    EXPECT_EQ("Transient detected!\r\nData saved to your specified location on disk.", text);
    EXPECT_TRUE(dlg.GetDlgItem(CArcMsgDlg::IDC_DONT_SHOW)->IsWindowVisible());
    saveReview(&dlg, "transient_window.png");
    // OK without the box: the window shows again next time, "ArcCfg" is untouched.
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dlg.isShowEnabled());
    EXPECT_EQ("Arc.PopUpWindowEn=1", storedBagLine(section("ArcCfg"), "Arc.PopUpWindowEn"));
    ASSERT_TRUE(popUp());
    // Ticking the box takes effect with OK, which turns off the dialog's own flag and also writes
    // the pop-up flag to the registry. That is why resetting the dialog's flag below does not
    // bring the window back.
    clickButton(&dlg, CArcMsgDlg::IDC_DONT_SHOW);
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dlg.isShowEnabled());
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ("Arc.PopUpWindowEn=0", storedBagLine(section("ArcCfg"), "Arc.PopUpWindowEn"));
    EXPECT_FALSE(popUp());
    // A new acquisition offers the window again, but the stored pop-up flag keeps it silent.
    dlg.resetDontShow();
    EXPECT_TRUE(dlg.isShowEnabled());
    EXPECT_FALSE(popUp());
    dlg.DestroyWindow();
}

// What the transient window says of a record names folders and files, each one word however long: the window
// widens for a long name, within the screen, a name wider than the screen wraps, and all of it shows above the
// box and OK. A short text afterwards gives the window back its own size.
TEST_F(PagesTest, TheTransientWindowShowsLongFileNamesWhole)
{
    CArcMsgDlg dlg(&owner);
    ASSERT_TRUE(dlg.Create(CArcMsgDlg::IDD_ARC, &owner));
    QWidget* p_window = dlg.widget();
    // The size is noted before any text is set, as the reference for both short rows. The last
    // row, coming after the widest one, checks that the window shrinks again.
    const QSize own = p_window->size();
    const std::string folder = "/home/operator/captures/Line3/transients";
    // A record's name: the host's description and the time, one word however long.
    const std::string record = "Arc_Chamber3_Wafer12_Lot9_2026-12-13_2359_59_123_VI_4711.csv";
    // The name grows from 3 characters by 22 at a time, so it ends at 245, or 249 with ".csv".
    // That is still within the 255 bytes Linux file systems commonly allow for one name.
    std::string longest = "Arc";
    while (longest.size() < 240)
        longest += "_Chamber3_Wafer12_Lot9";
    const std::string shortText = "Transient detected!\r\nData saved to your specified location on disk.";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"short", shortText},
        {"a long file name",
         "Transient detected!\r\nThe record is lost: it could not be saved to your specified location. It could "
         "not be saved to " +
             folder + "/" + record + " either: No space left on device."},
        {"a name wider than the screen",
         "Transient detected!\r\nThe record could not be saved to your specified location. The record was "
         "saved to " +
             folder + "/" + longest + ".csv instead."},
        {"short again", shortText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.setText(c.text);
        dlg.enableDontShow();
        dlg.ShowWindow(SW_SHOW);
        pumpEvents();
        std::string text;
        dlg.getText(text);
        EXPECT_EQ(c.text, text);
        const std::vector<std::string> cut = layoutcheck::pageFaults(CArcMsgDlg::CAPTION, p_window);
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
        // The available area leaves out panels and docks, and the frame geometry includes the
        // title bar and borders, so the whole window has to fit in the space the user can really
        // see.
        const QRect screen = p_window->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(p_window->frameGeometry()))
            << p_window->frameGeometry().x() << "," << p_window->frameGeometry().y() << " "
            << p_window->frameGeometry().width() << "x" << p_window->frameGeometry().height() << " on "
            << screen.width() << "x" << screen.height();
        // The button's position is relative to its parent, so its corner is mapped to window
        // coordinates before it is compared with the window's rectangle.
        QWidget* p_ok = dlg.GetDlgItem(IDOK)->widget();
        EXPECT_TRUE(p_window->rect().contains(QRect(p_ok->mapTo(p_window, QPoint(0, 0)), p_ok->size())))
            << "OK inside the window";
        if (c.text == shortText)
            EXPECT_EQ(own, p_window->size()) << "the window's own size for a short text";
        else
            saveReview(&dlg, std::string("transient_window_") +
                                 (c.name[2] == 'l' ? "long_name" : "wide_name") + ".png");
    }
}

TEST_F(PagesTest, LineSectionRecomputesOnlyWhatTheUserChanged)
{
    CLineSecPage page;
    runPages({&page}, [&](PageSheet& sheet) {
        EXPECT_EQ("50", textOf(&page, CLineSecPage::IDC_Z0));
        EXPECT_EQ("1.667", textOf(&page, CLineSecPage::IDC_L));
        EXPECT_EQ("0.667", textOf(&page, CLineSecPage::IDC_C));
        EXPECT_FALSE(page.isModified());
        // Leaving an unchanged field must not recompute the others. The impedance is the root of L
        // over C, and 1.667 / 0.667 is 2.4993 instead of 2.5, so working back from the rounded
        // texts would turn 50 into about 49.99.
        tabThrough(&page, CLineSecPage::IDC_L, CLineSecPage::IDC_C);
        tabThrough(&page, CLineSecPage::IDC_C, CLineSecPage::IDC_PHASE_VEL);
        EXPECT_EQ("50", textOf(&page, CLineSecPage::IDC_Z0));
        // The relative phase velocity is 1 over the root of the permittivity, so 4 gives 0.5. The
        // value is worked out when the focus leaves the edited field, hence the tab after the
        // typing.
        typeInto(&page, CLineSecPage::IDC_ER, "4");
        tabThrough(&page, CLineSecPage::IDC_ER, CLineSecPage::IDC_Z0);
        EXPECT_EQ("0.5", textOf(&page, CLineSecPage::IDC_PHASE_VEL));
        // The way back divides by the square of the velocity, so 0 is a special case: the
        // permittivity is shown as 0, not as an infinite value.
        typeInto(&page, CLineSecPage::IDC_PHASE_VEL, "0");
        tabThrough(&page, CLineSecPage::IDC_PHASE_VEL, CLineSecPage::IDC_Z0);
        EXPECT_EQ("0", textOf(&page, CLineSecPage::IDC_ER));
        // The defaults bring back a permittivity of 1 after the zero velocity, so the next step
        // starts from usable values. L grows in proportion to the impedance: 1.667 x 75 / 50 =
        // 2.5.
        clickButton(&page, CLineSecPage::IDC_DEFAULTS);
        EXPECT_EQ("1", textOf(&page, CLineSecPage::IDC_ER));
        typeInto(&page, CLineSecPage::IDC_Z0, "75");
        tabThrough(&page, CLineSecPage::IDC_Z0, CLineSecPage::IDC_L);
        EXPECT_EQ("2.5", textOf(&page, CLineSecPage::IDC_L));
        saveReview(&page, "line_section_page.png");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ("75.000000", storedText(section("LineSec"), "Z0"));
}

}  // namespace
