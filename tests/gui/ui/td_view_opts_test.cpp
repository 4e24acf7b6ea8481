// The time-domain view options: the measurement and trigger pages and their sheet, driven through
// their controls inside the sheet's modal run, read back from the "TdCfgOpts" record.

#include <string>
#include <vector>

#include "gui/ui/ViewOptsTestSupport.h"

#include "qtx2gui/source/ui/ShellIds.h"

#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/ui/pagesdialogs/CTdGraphPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"
#include "support/DialogPeer.h"
#include "support/WarningTexts.h"
#include "support/RecordsProfile.h"

namespace {

// Control ids of the measurement page. The helpers look controls up by number on the page they are
// given, so these must equal the ids the page uses.
constexpr int IDC_SERIES_FUND = 1027;
constexpr int IDC_SERIES_ADD = 1031;
constexpr int IDC_SERIES = 1033;
constexpr int IDC_TIME_SCALE = 1337;
constexpr int IDC_TIME_UNIT = 1338;
constexpr int IDC_AVG_FACTOR = 1376;
constexpr int IDC_PRESETS = 1359;
constexpr int IDC_PENDING = 1360;
constexpr int IDC_FUNDS = 1361;
constexpr int IDC_FUND_ADD = 1362;
constexpr int IDC_MIN_FREQ = 1364;
constexpr int IDC_MAX_FREQ = 1365;
constexpr int IDC_TYPED_FREQ = 1379;
constexpr int IDC_TOLERANCE = 1380;

// Control ids of the trigger page, used with trig(). The time edits have a unit combo of their
// own, except the holdoff time, for which no unit is chosen here.
constexpr int IDC_SETTLING = 1342;
constexpr int IDC_DELAY = 1343;
constexpr int IDC_SETTLING_UNIT = 1344;
constexpr int IDC_EXPIRE = 1345;
constexpr int IDC_EXPIRE_UNIT = 1346;
constexpr int IDC_HOLDOFF = 1347;
constexpr int IDC_SOURCE = 1366;
constexpr int IDC_EDGE = 1367;
constexpr int IDC_LOWER = 1370;
constexpr int IDC_UPPER = 1373;
constexpr int IDC_UPPER_UNIT = 1374;
constexpr int IDC_LOWER_UNIT = 1375;

// The %d is in microseconds whatever unit was typed. Tests compare the text whole, so the line
// breaks and the space after them count.
const char* const SETTLING_FORMAT =
    "The settling time (%d) is out of range:\n must (0 - 1000000 microSeconds).\nThe default value will be used.";

// Builds the text expected for a refused settling time: 1001 typed in milliseconds is
// settlingMessage(1001000). The buffer of 200 holds the text with the longest int.
std::string settlingMessage(int value)
{
    char text[200];
    std::snprintf(text, sizeof text, SETTLING_FORMAT, value);
    return text;
}

// Gives a test one sheet, a window recording the commands sent to it and a recorder of message
// boxes. A test may run the sheet several times through open(), and checks what was saved through
// stored() rather than the sheet's own copy.
class TdViewOptsTest : public ProfileTest {
protected:
    // The limits belong to the QTXMngr singleton and would outlive the test, so they are kept in
    // saved_ for the destructor. Member initializers run before this body: the sheet is already
    // built when the limits change.
    TdViewOptsTest()
    {
        ReceiverLimits* limits = QTXMngr::getInstance()->getReceiverLimits();
        saved_ = *limits;
        // 100 kHz to 300 MHz is wider than the 300 kHz to 253 MHz the measurement page reports, so
        // a test seeing the narrower bounds is not just reading these back.
        limits->minFreq = 100000;
        limits->maxFreq = 300000000;
    }
    // Runs before the members are destroyed, so the sheet still exists while the limits are put
    // back.
    ~TdViewOptsTest() override { *QTXMngr::getInstance()->getReceiverLimits() = saved_; }

    // Declared before p_sheet because the sheet is given its address: members are destroyed in
    // reverse order, so the window outlives the sheet.
    RecordingWindow view;
    MessageBoxRecorder boxes;
    ReceiverLimits saved_;
    std::unique_ptr<CTdGraphPropertySheet> p_sheet =
        std::make_unique<CTdGraphPropertySheet>("View Time Domain Options", &view, 0);
    // The casts are unchecked and rest on the page order: 0 is the measurement page, 1 the trigger
    // page. Changing the order in the sheet means changing both accessors.
    CTimeDomainMeasPage* meas() { return static_cast<CTimeDomainMeasPage*>(p_sheet->getGraphPage(0)); }
    CTimeDomainTrigPage* trig() { return static_cast<CTimeDomainTrigPage*>(p_sheet->getGraphPage(1)); }

    // Loads the graph options and series of both pages from the profile, then runs the sheet with
    // the script inside its modal run. The loading matters on a second open() in a test, as the
    // same sheet would otherwise keep the series of the run before.
    void open(int page, const std::function<void()>& script)
    {
        for (int i = 0; i < 2; ++i) {
            p_sheet->getGraphPage(i)->getGraphOptsPtr()->load();
            p_sheet->getGraphPage(i)->getSubsetList()->load();
        }
        p_sheet->SetActivePage(page);
        runSheet(*p_sheet, script);
    }
    // Loads a fresh record from the profile, so a check sees what an apply really wrote and not
    // what the sheet holds in memory.
    static TdCfgObj stored()
    {
        TdCfgOpts opts;
        opts.load();
        return opts.getTdCfgObj();
    }
    // Reads the fundamental at index 0 without checking that there is one, so a test that has
    // cleared the list checks getNumFundamentals() first.
    static TdFundamental storedFund()
    {
        TdCfgObj cfg = stored();
        TdFundamental fund;
        cfg.getFundamental(fund, 0);
        return fund;
    }
    // Loads, changes and saves the record, so fields the change leaves alone keep their stored
    // values. A failed ASSERT_TRUE here returns from this function only; the calling test goes on.
    static void store(const std::function<void(TdCfgObj&)>& change)
    {
        TdCfgOpts opts;
        opts.load();
        change(opts.getTdCfgObj());
        ASSERT_TRUE(opts.save());
    }
    // A series of the first fundamental, so that the measurement page's apply gets past its checks.
    void addSeries()
    {
        // Quantity 0 is the one listed as "Voltage". The quantity is chosen first, as Add takes
        // what is selected.
        choose(meas(), IDC_QUANTITY, 0);
        click(meas(), IDC_SERIES_ADD);
    }
};

// One modal run follows the fundamental through a repeated entry, a refused one and a preset. The
// steps depend on each other: each starts from the lists the step before left.
TEST_F(TdViewOptsTest, MeasurementPageLimitsFundamentalsAndTolerance)
{
    open(0, [&] {
        // The page gives its limits in Hz and shows them in MHz: 300000 reads "0.3" and 253000000
        // reads "253.0".
        EXPECT_EQ(300000, DialogPeer::getMinFreq(*meas()));
        EXPECT_EQ(253000000, DialogPeer::getMaxFreq(*meas()));
        EXPECT_EQ("0.3", meas()->GetDlgItemText(IDC_MIN_FREQ));
        EXPECT_EQ("253.0", meas()->GetDlgItemText(IDC_MAX_FREQ));
        // The trailing blanks are part of the list's text and are compared; the series combo shows
        // the same frequency without them.
        EXPECT_EQ((std::vector<std::string>{"13.56     "}),
                  listTexts(meas(), IDC_FUNDS));  // the stored default
        EXPECT_EQ((std::vector<std::string>{"0.4", "1.0", "2.0", "3.2", "13.56", "27.12", "40.68", "60.0",
                                            "100.0", "160.0"}),
                  listTexts(meas(), IDC_PRESETS));
        EXPECT_EQ("10", meas()->GetDlgItemText(IDC_TIME_SCALE));
        EXPECT_EQ("mSecs", comboText(meas(), IDC_TIME_UNIT));
        EXPECT_FALSE(meas()->isModified());

        // Adding the frequency that is already listed leaves one entry, not two.
        type(meas(), IDC_TYPED_FREQ, "13.56");
        click(meas(), IDC_FUND_ADD);
        EXPECT_EQ((std::vector<std::string>{"13.56     "}), listTexts(meas(), IDC_FUNDS));
        EXPECT_EQ((std::vector<std::string>{"13.56"}), comboTexts(meas(), IDC_SERIES_FUND));
        EXPECT_EQ("5", meas()->GetDlgItemText(IDC_TOLERANCE));
        // The tolerance follows the pending frequency: it reads 5 with 13.56 and 10 once 1 is
        // entered.
        type(meas(), IDC_PENDING, "1");
        EXPECT_EQ("10", meas()->GetDlgItemText(IDC_TOLERANCE));
        addSeries();
        EXPECT_EQ((std::vector<std::string>{"13.56: Voltage"}), listTexts(meas(), IDC_SERIES));

        // Out of range: the fundamental and its series are gone when the message shows.
        type(meas(), IDC_TYPED_FREQ, "500");
        click(meas(), IDC_FUND_ADD);
        EXPECT_EQ(
            (std::vector<std::string>{"The entered fundamental or its selected harmonic frequency is "
                                      "out-of-range.\nFundamental and harmonic frequencies must be between "
                                      "300 kHz and 253 MHz."}),
            boxes.texts());
        EXPECT_TRUE(listTexts(meas(), IDC_FUNDS).empty());
        EXPECT_TRUE(listTexts(meas(), IDC_SERIES).empty());
        // The working list is checked besides the list box, since it could still hold a series
        // that is no longer shown.
        EXPECT_EQ(0, DialogPeer::workingList(*meas()).getNumSubsets());

        // A preset while one is typed clears the typed one; Add takes the preset.
        pick(meas(), IDC_PRESETS, 5);
        EXPECT_EQ("", meas()->GetDlgItemText(IDC_TYPED_FREQ));
        // Row 5, counted from 0, of the presets listed above is 27.12.
        EXPECT_EQ("27.12", meas()->GetDlgItemText(IDC_PENDING));
        click(meas(), IDC_FUND_ADD);
        EXPECT_EQ((std::vector<std::string>{"27.12     "}), listTexts(meas(), IDC_FUNDS));
        addSeries();
        p_sheet->PressButton(PSBTN_OK);
    });
    // The typed and listed values are MHz, the stored one is Hz: 27.12 becomes 27120000.
    EXPECT_EQ(27120000u, storedFund().freq);
    EXPECT_EQ(100.0f, storedFund().upperThreshold);  // the trigger page's fields stay
    ASSERT_EQ(1u, view.received.size());
}

// The accepted time scale runs from 10 microseconds to 10 milliseconds, both ends included. A
// refused value brings one message and the maximum into the controls.
TEST_F(TdViewOptsTest, MeasurementPageTimeScaleAndFactor)
{
    struct Case {
        const char* text;
        int unit;  // 0 uSecs, 1 mSecs
        bool accepted;
        int stored;
    };
    // Stored values are microseconds. 10 in mSecs is 10000, the upper end; 20 in mSecs is 20000
    // and refused; 0.011 in mSecs must become 11, so the fraction has to survive until the unit is
    // applied.
    const Case cases[] = {{"5", 0, false, 0},
                          {"10", 0, true, 10},
                          {"10", 1, true, 10000},
                          {"20", 1, false, 0},
                          {"0.011", 1, true, 11}};
    for (const Case& c : cases) {
        boxes.requests.clear();
        // The texts are copied inside the script because the checks on them come after the modal
        // run has ended.
        std::string shownText;
        std::string shownUnit;
        open(0, [&] {
            addSeries();
            // 150 is entered on purpose: the accepted cases find 100 stored, with no message box
            // about it.
            type(meas(), IDC_AVG_FACTOR, "150");
            type(meas(), IDC_TIME_SCALE, c.text);
            choose(meas(), IDC_TIME_UNIT, c.unit);
            p_sheet->PressButton(PSBTN_APPLYNOW);
            shownText = meas()->GetDlgItemText(IDC_TIME_SCALE);
            shownUnit = comboText(meas(), IDC_TIME_UNIT);
        });
        if (c.accepted) {
            EXPECT_TRUE(boxes.requests.empty()) << c.text;
            EXPECT_EQ(c.stored, stored().getTimeScale()) << c.text;
            EXPECT_EQ(100.0f, stored().getAvgFactor()) << c.text;
        } else {
            ASSERT_EQ(1u, boxes.requests.size()) << c.text;
            char expected[200];
            // The message names the value in microseconds, so "20" in mSecs is expected as 20000.
            // atoi drops a fraction, which is fine for whole numbers only: a refused case such as
            // "20.5" would need another conversion.
            std::snprintf(
                expected, sizeof expected,
                "The time scale  (%d microseconds) must be in the time scale range( 10 microseconds,  10 "
                "milliseconds).",
                c.unit == 1 ? std::atoi(c.text) * 1000 : std::atoi(c.text));
            EXPECT_EQ(expected, boxes.requests[0].text);
            EXPECT_EQ("10", shownText) << c.text;  // the maximum, in the unit that reads it so
            EXPECT_EQ("mSecs", shownUnit) << c.text;
        }
    }
}

TEST_F(TdViewOptsTest, MeasurementPageRefusalsAndOptionsWithoutFundamental)
{
    open(0, [&] {
        // Nothing has been entered yet, so the page is marked by hand to give the apply something
        // to check.
        p_sheet->getGraphPage(0)->setModified(TRUE);
        p_sheet->PressButton(PSBTN_APPLYNOW);  // the stored fundamental, no series
        type(meas(), IDC_TYPED_FREQ, "500");
        click(meas(), IDC_FUND_ADD);
        // Drops the boxes of the first apply and of the refused frequency, leaving the next
        // apply's message alone to be compared.
        boxes.requests.clear();
        p_sheet->PressButton(PSBTN_APPLYNOW);
    });
    // Both the fundamental and the series are missing here, yet one message comes: the fundamental
    // is checked first and ends the apply.
    EXPECT_EQ((std::vector<std::string>{"Please select a fundamental."}), boxes.texts());
    boxes.requests.clear();
    // A new run brings the stored fundamental back, so the missing series is now what stops the
    // apply.
    open(0, [&] {
        meas()->setModified(TRUE);
        p_sheet->PressButton(PSBTN_APPLYNOW);
    });
    EXPECT_EQ((std::vector<std::string>{"Please add a graph measurement subset."}), boxes.texts());

    // Stored options without a fundamental: the default one is shown, and the chosen one is stored.
    store([](TdCfgObj& cfg) { cfg.clearFundamentals(); });
    // Makes sure an empty list survives saving and loading; otherwise the run below would show a
    // stored fundamental and prove nothing.
    ASSERT_EQ(0, stored().getNumFundamentals());
    open(0, [&] {
        EXPECT_EQ((std::vector<std::string>{"13.56     "}), listTexts(meas(), IDC_FUNDS));
        type(meas(), IDC_TYPED_FREQ, "2");
        click(meas(), IDC_FUND_ADD);
        addSeries();
        p_sheet->PressButton(PSBTN_OK);
    });
    ASSERT_EQ(1, stored().getNumFundamentals());
    EXPECT_EQ(2000000u, storedFund().freq);
    // The expire time was not touched: the new 2 MHz fundamental is stored with 1000000
    // microseconds, not with 0.
    EXPECT_EQ(1000000u, storedFund().expireTime);
}

// The stored trigger type is one number holding both source and edge. The test checks how it is
// split into the two combos, then how the combos are put together again.
TEST_F(TdViewOptsTest, TriggerTypesShowAsSourceAndEdge)
{
    struct Case {
        uint16_t type;
        const char* source;
        const char* edge;
        // One flag for three controls: the upper threshold, the lower threshold and the edge are
        // enabled or disabled together.
        BOOL thresholds;
        const char* unit;
    };
    // With "Trigger Setup" the unit follows the edge's quantity, Amps for current and Volts for
    // voltage. Type 6 is the exception: it shows a current edge with Volts, and its controls are
    // disabled.
    const Case cases[] = {
        {6, "Internal Auto", "Rising Edge: Current", FALSE, "Volts"},  // the labels keep their text
        {4, "Trigger Setup", "Rising Edge: Current", TRUE, "Amps"},
        {3, "Trigger Setup", "Rising Edge: Voltage", TRUE, "Volts"},
        {20, "Trigger Setup", "Rising Edge: Voltage", TRUE, "Volts"},
        {12, "Trigger Setup", "Falling Edge: Current", TRUE, "Amps"},
    };
    for (const Case& c : cases) {
        store([&](TdCfgObj& cfg) { cfg.setTriggerType(c.type); });
        open(1, [&] {
            EXPECT_EQ(c.source, comboText(trig(), IDC_SOURCE)) << c.type;
            EXPECT_EQ(c.edge, comboText(trig(), IDC_EDGE)) << c.type;
            for (int id : {IDC_UPPER, IDC_LOWER, IDC_EDGE})
                EXPECT_EQ(c.thresholds, trig()->GetDlgItem(id)->IsWindowEnabled()) << c.type << " " << id;
            EXPECT_EQ(c.unit, trig()->GetDlgItemText(IDC_UPPER_UNIT)) << c.type;
            EXPECT_EQ(c.unit, trig()->GetDlgItemText(IDC_LOWER_UNIT)) << c.type;
            EXPECT_TRUE(boxes.requests.empty());
            // Choosing the edge and source composes the type.
            choose(trig(), IDC_EDGE, 3);
            choose(trig(), IDC_SOURCE, 1);
            // The thresholds are disabled as soon as the source is chosen, before anything is
            // applied.
            EXPECT_FALSE(trig()->GetDlgItem(IDC_UPPER)->IsWindowEnabled());
            p_sheet->PressButton(PSBTN_APPLYNOW);
        });
        // Edge row 3 with source row 1 gives 13 from every starting type, so nothing of the old
        // type may remain in the new one.
        EXPECT_EQ(13, stored().getTriggerType()) << c.type;
    }
}

// Each case enters settling time, expire time and delay and applies. A valid case must be stored
// in microseconds; a refused one must leave defaults that a second apply accepts.
TEST_F(TdViewOptsTest, TriggerChecksInOrderWithDefaultsInMilliseconds)
{
    struct Case {
        const char* what;
        const char* settling;
        int settlingUnit;
        const char* expire;
        int expireUnit;
        const char* delay;
        std::vector<std::string> messages;
        // The three stored values are compared only for cases without messages; in the others the
        // zeros are not read.
        uint32_t storedSettling;
        uint32_t storedExpire;
        float storedDelay;
    };
    // The cases sit close to the limits: 1000.001 ms is 1000001 microseconds, one above the
    // maximum, and 4.99 and 95.01 lie just outside the delay's 5 to 95. Delays of exactly 5 and 95
    // bring no message.
    const std::vector<Case> cases = {
        {"2 ms", "2", 1, "1000", 1, "5", {}, 2000, 1000000, 5.0f},
        {"1001 ms", "1001", 1, "1000", 1, "95", {settlingMessage(1001000)}, 0, 0, 0},
        {"expire one above",
         "0",
         1,
         "1000.001",
         1,
         "50",
         {"The expire time (1000001) is out of range:\n must (0 - 1000000 microSeconds).\nThe default value will be "
          "used."},
         0,
         0,
         0},
        {"delay 4.99",
         "0",
         1,
         "1000",
         1,
         "4.99",
         {"The pre-trigger delay (4.99 percent) is out of range:\n must (5.00 - 95.00 percent).\nThe default value "
          "will be used."},
         0,
         0,
         0},
        {"delay 95.01",
         "0",
         1,
         "1000",
         1,
         "95.01",
         {"The pre-trigger delay (95.01 percent) is out of range:\n must (5.00 - 95.00 percent).\nThe default value "
          "will be used."},
         0,
         0,
         0},
        {"5 us kept", "5", 0, "999999", 0, "50", {}, 5, 999999, 50.0f},
    };
    for (const Case& c : cases) {
        boxes.requests.clear();
        std::vector<std::string> after;
        bool secondApplyPassed = false;
        open(1, [&] {
            type(trig(), IDC_SETTLING, c.settling);
            choose(trig(), IDC_SETTLING_UNIT, c.settlingUnit);
            type(trig(), IDC_EXPIRE, c.expire);
            choose(trig(), IDC_EXPIRE_UNIT, c.expireUnit);
            type(trig(), IDC_DELAY, c.delay);
            p_sheet->PressButton(PSBTN_APPLYNOW);
            // Taken between the two applies, so it shows what the first one left in the controls.
            // The order is settling time, its unit, expire time, its unit, delay.
            after = {trig()->GetDlgItemText(IDC_SETTLING), comboText(trig(), IDC_SETTLING_UNIT),
                     trig()->GetDlgItemText(IDC_EXPIRE), comboText(trig(), IDC_EXPIRE_UNIT),
                     trig()->GetDlgItemText(IDC_DELAY)};
            // A refused page stays modified, so the next apply checks and saves it again.
            EXPECT_EQ(c.messages.empty() ? FALSE : TRUE, trig()->isModified()) << c.what;
            if (!c.messages.empty()) {
                // The defaults now in the edits pass the next apply.
                const size_t shown = boxes.requests.size();
                p_sheet->PressButton(PSBTN_APPLYNOW);
                // No new box and a cleared mark together mean that the second apply went through.
                // The count is compared because the first apply's messages are still recorded.
                secondApplyPassed = boxes.requests.size() == shown && !trig()->isModified();
            }
        });
        EXPECT_EQ(c.messages, boxes.texts()) << c.what;
        if (c.messages.empty()) {
            EXPECT_EQ(c.storedSettling, storedFund().settlingTime) << c.what;
            EXPECT_EQ(c.storedExpire, storedFund().expireTime) << c.what;
            EXPECT_EQ(c.storedDelay, stored().getTriggerDelay()) << c.what;
        } else {
            EXPECT_TRUE(secondApplyPassed) << c.what;
            // Entries 1 and 3 are the two unit combos.
            EXPECT_EQ("mSecs", after[1]) << c.what;
            EXPECT_EQ("mSecs", after[3]) << c.what;
        }
    }
    // 5 us shows as 0.005 ms, and the next apply keeps it.
    open(1, [&] {
        // This run depends on the last case of the table being stored: 5 and 999999 microseconds
        // read 0.005 and 999.999 ms. A case added after it would change these texts.
        EXPECT_EQ("0.005", trig()->GetDlgItemText(IDC_SETTLING));
        EXPECT_EQ("999.999", trig()->GetDlgItemText(IDC_EXPIRE));
        trig()->setModified(TRUE);
        p_sheet->PressButton(PSBTN_OK);
    });
    // The value goes from 5 to "0.005" and back. A conversion that cut off a rounding error
    // instead of rounding would store 4.
    EXPECT_EQ(5u, storedFund().settlingTime);
}

// The units are left as loaded, milliseconds, so 2000 is reported as 2000000. One failure does not
// end the checks: settling, expire, holdoff and delay are each reported, in that order.
TEST_F(TdViewOptsTest, SeveralFailuresShowOneMessageEachInOrder)
{
    open(1, [&] {
        for (int id : {IDC_SETTLING, IDC_EXPIRE, IDC_HOLDOFF})
            type(trig(), id, "2000");
        type(trig(), IDC_DELAY, "1");
        p_sheet->PressButton(PSBTN_OK);
    });
    // An assertion rather than an expectation, because the lines below index the four requests.
    ASSERT_EQ(4u, boxes.requests.size());
    EXPECT_EQ(settlingMessage(2000000), boxes.requests[0].text);
    EXPECT_EQ(0u, boxes.requests[1].text.find("The expire time (2000000)"));
    EXPECT_EQ(0u, boxes.requests[2].text.find("The holdoff time (2000000)"));
    EXPECT_EQ(0u, boxes.requests[3].text.find("The pre-trigger delay (1.00 percent)"));
}

// A stored value outside its page's range comes in as the nearest bound, told once (not as the page's
// refusal of a typed value, which would put the default in its place).
TEST_F(TdViewOptsTest, BadStoredConfigurationComesInAsTheNearestBoundToldOnce)
{
    std::string text;
    // Empties the warnings waiting in the QTXMngr singleton, so that the list collected below
    // holds those of this test alone.
    while (takeWarningText(*QTXMngr::getInstance(), text)) {
    }
    store([](TdCfgObj& cfg) {
        TdFundamental fund;
        cfg.getFundamental(fund, 0);
        fund.expireTime = 2000000;
        // 7.5 is a valid threshold: it must come through unchanged and unreported beside the
        // values that are bounded.
        fund.upperThreshold = 7.5f;
        cfg.setFundamental(fund, 0);
        cfg.setTriggerDelay(99.0f);
        cfg.setTriggerType(2);
    });
    open(1, [&] {
        // Bounded values are told as warnings through QTXMngr, not in a message box.
        EXPECT_TRUE(boxes.requests.empty());
        // 2000000 microseconds is bounded to 1000000, shown as 1000 ms; the delay of 99 is bounded
        // to 95.
        EXPECT_EQ("1000", trig()->GetDlgItemText(IDC_EXPIRE));
        EXPECT_EQ("mSecs", comboText(trig(), IDC_EXPIRE_UNIT));
        EXPECT_EQ("95", trig()->GetDlgItemText(IDC_DELAY));
        EXPECT_EQ("7.5", trig()->GetDlgItemText(IDC_UPPER));
        EXPECT_EQ("Internal Auto", comboText(trig(), IDC_SOURCE));
        EXPECT_EQ("0", trig()->GetDlgItemText(IDC_SETTLING));
        // Loading alone does not write the bounds back; the page is marked so that OK saves them,
        // as the last two checks expect.
        trig()->setModified(TRUE);
        p_sheet->PressButton(PSBTN_OK);
    });
    std::vector<std::string> told;
    while (takeWarningText(*QTXMngr::getInstance(), text))
        told.push_back(text);
    // Comparing the whole list proves three things: each setting is told once, the delay comes
    // before the expire time, and trigger type 2 and the threshold bring no warning.
    EXPECT_EQ(
        (std::vector<std::string>{
            "The stored setting \"pre-trigger delay\" of the Time Domain Trigger page (99) is outside the "
            "range the page accepts (5 to 95); 95 is used.",
            "The stored setting \"expire time\" of the Time Domain Trigger page (2000000) is outside the range "
            "the page accepts (0 to 1000000); 1000000 is used."}),
        told);
    EXPECT_EQ(1000000u, storedFund().expireTime);
    EXPECT_EQ(95.0f, stored().getTriggerDelay());
}

// Runs the same sheet three times: both pages changed, nothing changed, and the second page
// refused. Each run starts from the record the one before stored.
TEST_F(TdViewOptsTest, SheetKeepsBothPagesFieldsReloadsAndMarks)
{
    open(0, [&] {
        addSeries();
        type(meas(), IDC_TIME_SCALE, "5");
        p_sheet->SetActivePage(1);
        // Lets the page change be processed before the trigger page's controls are used.
        pumpEvents();
        type(trig(), IDC_DELAY, "30");
        type(trig(), IDC_UPPER, "12.25");
        p_sheet->PressButton(PSBTN_OK);
    });
    // Both pages write the same record, each its own fields. The time scale beside the delay and
    // threshold shows that the second save did not overwrite the first; 5 in mSecs is 5000.
    EXPECT_EQ(5000, stored().getTimeScale());
    EXPECT_EQ(30.0f, stored().getTriggerDelay());
    EXPECT_EQ(12.25f, storedFund().upperThreshold);
    EXPECT_EQ(13560000u, storedFund().freq);
    // The modified flag of the sheet's own configuration is the mark that it was reloaded after
    // OK.
    EXPECT_TRUE(p_sheet->getTdCfgOpts()->getTdCfgObj().isModified());
    EXPECT_EQ(5000, p_sheet->getTdCfgOpts()->getTdCfgObj().getTimeScale());
    // Two modified pages still send one command, not one each.
    ASSERT_EQ(1u, view.received.size());
    EXPECT_EQ((Received{WM_COMMAND, shell_ids::ID_TD_VIEW_OPTS_APPLIED, 0}), view.received[0]);

    // OK with nothing modified: reloaded and marked, no command.
    view.received.clear();
    // Cleared by hand, so that finding it set afterwards is the work of this OK and not left from
    // the last one.
    p_sheet->getTdCfgOpts()->getTdCfgObj().setModified(false);
    open(0, [&] { p_sheet->PressButton(PSBTN_OK); });
    EXPECT_TRUE(p_sheet->getTdCfgOpts()->getTdCfgObj().isModified());
    EXPECT_TRUE(view.received.empty());

    // The trigger page refuses: the measurement page's fields are saved, no command, no mark.
    p_sheet->getTdCfgOpts()->getTdCfgObj().setModified(false);
    BOOL trigModified = FALSE;
    open(0, [&] {
        type(meas(), IDC_TIME_SCALE, "7");
        p_sheet->SetActivePage(1);
        pumpEvents();
        type(trig(), IDC_DELAY, "1");
        p_sheet->PressButton(PSBTN_OK);
        trigModified = trig()->isModified();
    });
    // The pages are saved one after another with no rollback: 7 ms is stored as 7000 although the
    // trigger page then refuses, and the delay keeps its earlier 30.
    EXPECT_EQ(7000, stored().getTimeScale());
    EXPECT_EQ(30.0f, stored().getTriggerDelay());
    EXPECT_TRUE(trigModified);
    EXPECT_TRUE(view.received.empty());
    EXPECT_FALSE(p_sheet->getTdCfgOpts()->getTdCfgObj().isModified());
}

// The store is made unwritable by giving it a path below "blocker", which is a plain file, so no
// folder can exist there for the registry file.
TEST_F(TdViewOptsTest, AppliesFailWhenTheStoreRefusesTheirWrites)
{
    writeFileBytes(dir_.file("blocker"), "not a folder");
    RegistryStore blocked(dir_.file("blocker/registry.reg"));
    AppProfile blockedProfile(blocked);
    for (int page : {0, 1}) {
        boxes.requests.clear();
        BOOL modified = FALSE;
        open(page, [&] {
            if (page == 0)
                addSeries();
            else
                type(trig(), IDC_DELAY, "40");
            // The blocked profile is in place only while OK is pressed. open() has already loaded
            // from the real one, and it must be set back before the next page is opened and before
            // blockedProfile goes out of scope.
            recordsprofile::set(&blockedProfile);
            p_sheet->PressButton(PSBTN_OK);
            recordsprofile::set(&profile_);
            modified = p_sheet->getGraphPage(page)->isModified();
        });
        EXPECT_TRUE(modified) << page;
        // Asserted first because back() on an empty list is undefined.
        ASSERT_FALSE(boxes.requests.empty()) << page;
        EXPECT_EQ(0u, boxes.requests.back().text.find("Unable to save the settings (section 0\\")) << page;
    }
    // A failed save must not tell the view that options were applied, on either page.
    EXPECT_TRUE(view.received.empty());
}

// Checks that the controls are visible and takes a picture of three states. Nothing is applied, so
// the profile keeps its defaults.
TEST_F(TdViewOptsTest, ReviewImages)
{
    open(0, [&] {
        addSeries();
        // The measurement page: the added series listed, the time scale and its limits shown.
        EXPECT_EQ(1u, listTexts(meas(), IDC_SERIES).size());
        for (int id : {IDC_SERIES, IDC_SERIES_ADD, IDC_QUANTITY, IDC_TIME_SCALE, IDC_TIME_UNIT, 1340, 1341})
            EXPECT_TRUE(shown(meas(), id)) << id;
        grabReview(p_sheet.get(), "viewopts-tdmeas.png");
        p_sheet->SetActivePage(1);
        pumpEvents();
        // Internal auto: the thresholds and the edge are shown but cannot be changed.
        for (int id : {IDC_SOURCE, IDC_EDGE, IDC_UPPER, IDC_LOWER, IDC_SETTLING, IDC_EXPIRE, IDC_HOLDOFF})
            EXPECT_TRUE(shown(trig(), id)) << id;
        // No trigger type was stored, so this is the default one, with the thresholds disabled.
        EXPECT_FALSE(trig()->GetDlgItem(IDC_UPPER)->IsWindowEnabled());
        grabReview(p_sheet.get(), "viewopts-tdtrig-internal-auto.png");
        // Source row 0 is "Trigger Setup". The thresholds become editable at once, without an
        // apply.
        choose(trig(), IDC_SOURCE, 0);
        EXPECT_TRUE(trig()->GetDlgItem(IDC_UPPER)->IsWindowEnabled());
        EXPECT_TRUE(trig()->GetDlgItem(IDC_LOWER)->IsWindowEnabled());
        grabReview(p_sheet.get(), "viewopts-tdtrig-trigger-setup.png");
    });
}

}  // namespace
