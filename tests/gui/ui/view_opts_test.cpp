// The tracking view options: the page bases, the time plot and Smith chart pages and their sheet,
// driven through their controls inside the sheet's modal run, read back from records and registry.

#include "gui/graph/FakeChart.h"
#include "support/TestLocale.h"
#include "support/RecordsProfile.h"
#include "gui/ui/ViewOptsTestSupport.h"

#include "qtx2gui/source/ui/ShellIds.h"

#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdGraphPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
#include "support/DialogPeer.h"

namespace {

// IDC_FUND, IDC_HARM, IDC_ADD, IDC_STATE and IDC_SUBSETS are looked up on both pages, so each
// helper call also names the page. The two point-count edits have separate ids.
constexpr int IDC_FUND = 1027;
constexpr int IDC_HARM = 1028;
constexpr int IDC_ADD = 1031;
constexpr int IDC_REMOVE = 1032;
constexpr int IDC_SUBSETS = 1033;
constexpr int IDC_TIME_POINTS = 1034;
constexpr int IDC_CUSTOMIZE = 1035;
constexpr int IDC_STATE = 1334;
constexpr int IDC_SINGLE = 1109;
constexpr int IDC_HISTORICAL = 1108;
constexpr int IDC_NORMALIZE = 1127;
constexpr int IDC_SMITH_POINTS = 1421;

// Compared as whole strings, so the space after the newline and the quoted button caption are part
// of what is checked.
const char* const MAX_SUBSETS_MESSAGE =
    "Only 10 subsets can be added.\n Select undesired subsets and click the \"<< Remove\" button to delete them "
    "from this list.";
// Both pages use this text for a refused point count. The uneven spacing and the trailing newline
// belong to the expected string.
const char* const POINTS_MESSAGE = "The number of points range must be (2- 20000)\n";

// Fixture for the tests that need a profile or the whole sheet. A test saves records first, then
// calls open(), which loads them into both pages, hands over the configuration and runs a script
// while the sheet is modal. Afterwards it checks three things: what the store holds, which message
// boxes appeared in boxes, and which messages reached view.
class ViewOptsTest : public ProfileTest {
protected:
    // Declared before the sheet because the sheet is built with its address. Members are destroyed
    // in reverse order, so the window outlives the sheet.
    RecordingWindow view;
    MessageBoxRecorder boxes;
    CStdGraphPropertySheet sheet{"View Options", &view, 0};
    // The casts are unchecked and rely on the sheet's page order: 0 is the time plot, 1 the Smith
    // chart. Reordering the pages would make both casts wrong without a compile error.
    CTimePage* time() { return static_cast<CTimePage*>(sheet.getGraphPage(0)); }
    CSmithChartPage* smith() { return static_cast<CSmithChartPage*>(sheet.getGraphPage(1)); }

    // 13.56 MHz with harmonics 2 and 4, and 2 MHz with harmonic 3, in multi-level mode with 2 states.
    StdCfgObj cfg = makeStdCfg({{13560000, 0x0B, 0}, {2000000, 0x05, 2}}, 2);

    // Saves a list under the given section for a page to load later. The tuple order is title,
    // units, fundamental in hertz, zero-based harmonic index, state. A failed save ends only this
    // helper, because ASSERT_TRUE returns from the function it stands in; the calling test goes
    // on.
    void storeSubsets(const char* sectionName,
                      const std::vector<std::tuple<std::string, int, int, int, int>>& subsets)
    {
        PESubsetList list;
        list.setSection(sectionName);
        for (const auto& [title, units, fund, harm, state] : subsets)
            list.addSubset(title, 0, units, fund, harm, state);
        ASSERT_TRUE(list.save());
    }
    std::vector<std::string> titles(const PESubsetList& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.getNumSubsets(); ++i)
            out.push_back(list.getSubset(i)->getTitle());
        return out;
    }
    // Reads through a fresh list, so the result shows what was written to the store and not what a
    // page still holds in memory.
    std::vector<std::string> storedTitles(const char* sectionName)
    {
        PESubsetList list;
        list.setSection(sectionName);
        list.load();
        return titles(list);
    }
    // Refreshes both pages from the store, which lets a test call open() repeatedly on the same
    // sheet: each run starts from the records as they stand at that moment.
    void loadRecords()
    {
        for (int i = 0; i < 2; ++i) {
            sheet.getGraphPage(i)->getGraphOptsPtr()->load();
            sheet.getGraphPage(i)->getSubsetList()->load();
        }
    }
    // Loading has to come before setStdCfg, since setStdCfg drops series from the list the page
    // holds at that time. The script runs inside runSheet, so an ASSERT in it leaves only the
    // script, and the checks after open() still run. Values needed after the run are copied out
    // through captured locals.
    void open(int page, const std::function<void()>& script)
    {
        loadRecords();
        time()->setStdCfg(cfg);
        smith()->setStdCfg(cfg);
        sheet.SetActivePage(page);
        runSheet(sheet, script);
    }
};

TEST(ViewOptsBases, FormatFundFreqGivesMegahertzInTheUsersSymbol)
{
    struct Case {
        const char* locale;
        uint32_t hz;
        const char* text;
    };
    // Whole megahertz keep one decimal (2000000 gives "2.0"), and single hertz are not rounded
    // away (160000001 gives "160.000001"). Only the decimal symbol changes with the locale.
    const Case cases[] = {
        {"C", 13560000, "13.56"},        {"C", 2000000, "2.0"}, {"de_DE.UTF-8", 13560000, "13,56"},
        {"de_DE.UTF-8", 2000000, "2,0"}, {"C", 400000, "0.4"},  {"C", 160000001, "160.000001"}};
    CTimePage time;
    CTimeDomainMeasPage meas;
    for (const Case& c : cases) {
        // Built anew for each case, so both pages format under that case's locale. If the system
        // lacks the locale, the assertion below stops the test instead of comparing with the wrong
        // symbol.
        TestLocale locale(c.locale);
        ASSERT_TRUE(locale.ok()) << c.locale;
        EXPECT_EQ(c.text, time.formatFundFreq(c.hz)) << c.locale << " " << c.hz;
        EXPECT_EQ(c.text, meas.formatFundFreq(c.hz)) << c.locale << " " << c.hz;
    }
}

TEST(ViewOptsBases, QuantityMapsOfEachPage)
{
    CTimePage time;
    CSmithChartPage smith;
    CTimeDomainMeasPage meas;
    struct Case {
        CViewOptsPropPage* page;
        int units;
        int index;
        int position;
        int code;
    };
    // Each row checks two separate mappings: units to index, and position to code. On the time
    // page the index is units minus 3, so 3 gives 0 and 14 gives 11; units 2 or 15 fall back to
    // index 1, and positions 12 or -1 to code 4. The measurement page starts at 4, and its stray
    // units fall back to index 0. The Smith page returns units unchanged, even 99, and gives code
    // 4 for both positions tried.
    const Case cases[] = {
        {&time, 3, 0, 0, 3},  {&time, 14, 11, 11, 14}, {&time, 2, 1, 12, 4}, {&time, 15, 1, -1, 4},
        {&smith, 7, 7, 0, 4}, {&smith, 99, 99, 5, 4},  {&meas, 4, 0, 0, 4},  {&meas, 8, 4, 4, 8},
        {&meas, 3, 0, 5, 4},  {&meas, 9, 0, -1, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.index, c.page->unitsToIndex(c.units)) << c.units;
        EXPECT_EQ(c.code, c.page->indexToUnits(c.position)) << c.position;
    }
}

TEST(ViewOptsBases, CopySubsetsMakesEmptyRingsAndReplacesEqualTitles)
{
    CTimePage page;
    PESubsetList src;
    src.addSubset("13.56: 1: 1: Voltage", 500, 4, 13560000, 0, 1);
    src.addSubset("2.0: 3: 2: Current", 300, 5, 2000000, 2, 2);
    PESubsetList dest;
    // An entry that the source lacks, to show that copying replaces the destination's contents and
    // does not merge into them.
    dest.addSubset("old", 10, 4, 1, 0, 1);
    page.copySubsets(dest, src);
    ASSERT_EQ(2, dest.getNumSubsets());
    // The source entry was added with 300 as its second argument, yet its copy must report a ring
    // capacity of 0. Units, fundamental, harmonic index and state carry over unchanged.
    const PESubset* second = dest.getSubset(1);
    EXPECT_EQ("2.0: 3: 2: Current", second->getTitle());
    EXPECT_EQ((std::vector<int>{0, 5, 2000000, 2, 2}),
              (std::vector<int>{second->getPoints().getCapacity(), second->getUnits(), second->getFund(),
                                second->getHarm(), second->getState()}));
    EXPECT_EQ(nullptr, dest.findByTitle("old"));
    // A source holding one title twice leaves one entry, in the later one's place.
    src.addSubset("13.56: 1: 1: Voltage", 1, 6, 13560000, 0, 1);
    page.copySubsets(dest, src);
    ASSERT_EQ(2, dest.getNumSubsets());
    // Units 6 belong to the repeated title. Its first entry, with units 4, has given way, so
    // "Current" moves up to index 0 and the repeat follows at index 1.
    EXPECT_EQ(6, dest.getSubset(1)->getUnits());
}

// Checks which series survive a change of configuration. A series needs its fundamental to be
// present, its harmonic's bit to be set and its state to be within the state count; failing one of
// these is enough to lose it.
TEST_F(ViewOptsTest, NewConfigurationsDropTheSeriesTheyInvalidate)
{
    struct Case {
        const char* what;
        StdCfgObj cfg;
        std::vector<std::string> kept;
    };
    const std::vector<std::string> all = {"13.56: 1: 1: Voltage", "13.56: 2: 1: Voltage",
                                          "2.0: 3: 2: Current", "13.56: 4: 1: Phase"};
    std::vector<Case> cases;
    cases.push_back({"all still valid", makeStdCfg({{13560000, 0x0B, 0}, {2000000, 0x05, 2}}, 2), all});
    // 0x0B has bits 0, 1 and 3 set, and 0x09 clears bit 1. That is harmonic index 1, shown as 2 in
    // the title, so only the "13.56: 2: 1" series goes.
    cases.push_back({"harmonic 2 removed",
                     makeStdCfg({{13560000, 0x09, 0}, {2000000, 0x05, 2}}, 2),
                     {"13.56: 1: 1: Voltage", "2.0: 3: 2: Current", "13.56: 4: 1: Phase"}});
    // With one state left, the series for state 2 is dropped although its fundamental and harmonic
    // are still present.
    cases.push_back({"fewer states",
                     makeStdCfg({{13560000, 0x0B, 0}, {2000000, 0x05, 2}}, 1),
                     {"13.56: 1: 1: Voltage", "13.56: 2: 1: Voltage", "13.56: 4: 1: Phase"}});
    cases.push_back({"fundamental gone", makeStdCfg({{2000000, 0x05, 2}}, 2), {"2.0: 3: 2: Current"}});
    cases.push_back({"no fundamentals", makeStdCfg({}, 2), {}});
    for (Case& c : cases) {
        // The harmonic is stored as a zero-based index while the title shows it one-based: index 3
        // stands behind "13.56: 4: 1: Phase".
        storeSubsets("TimeGraphSS", {{all[0], 4, 13560000, 0, 1},
                                     {all[1], 4, 13560000, 1, 1},
                                     {all[2], 5, 2000000, 2, 2},
                                     {all[3], 6, 13560000, 3, 1}});
        CTimePage page;
        page.getSubsetList()->load();
        const std::string before = fileBytes(path_);
        // This call both prunes the page's list and writes the result back. The test never saves
        // the list itself after this, so the stored titles checked below can only come from here.
        page.setStdCfg(c.cfg);
        EXPECT_EQ(c.kept, titles(*page.getSubsetList())) << c.what;
        EXPECT_EQ(c.kept, storedTitles("TimeGraphSS")) << c.what;
        if (c.kept.size() == all.size()) {
            EXPECT_EQ(before, fileBytes(path_)) << c.what;  // nothing invalid: not written at all
        }
        EXPECT_EQ(c.cfg.getNumFundamentals(), page.getStdCfg().getNumFundamentals()) << c.what;
    }
}

TEST_F(ViewOptsTest, HarmonicIndexOutsideTheWordIsNotValidAndTitlesMatchAcrossDecimalSymbols)
{
    // Index 40 has no bit in the harmonic word, so the series is invalid even with 0xFFFF, where
    // every bit is set. The second entry has a decimal comma in its title and must be kept under
    // the "C" locale too, where the page itself would write "13.56".
    storeSubsets("TimeGraphSS", {{"13.56: 41: 1: Voltage", 4, 13560000, 40, 1},
                                 {"13,56: 1: 1: Voltage", 4, 13560000, 0, 1}});
    storeSubsets("SmithChartSS",
                 {{"Signal 13.56: 41: 1", 7, 13560000, 40, 1}, {"Signal 13,56: 2: 1", 7, 13560000, 1, 1}});
    for (const char* localeName : {"C", "de_DE.UTF-8"}) {
        TestLocale locale(localeName);
        CTimePage page;
        page.getSubsetList()->load();
        page.setStdCfg(makeStdCfg({{13560000, 0xFFFF, 0}}));
        EXPECT_EQ((std::vector<std::string>{"13,56: 1: 1: Voltage"}), titles(*page.getSubsetList()))
            << localeName;
        CSmithChartPage smithPage;
        smithPage.getSubsetList()->load();
        // 0x0003 allows harmonic indexes 0 and 1, so the series with index 1 is kept. The stored
        // title keeps its comma; it is not rewritten in the current locale's form.
        smithPage.setStdCfg(makeStdCfg({{13560000, 0x0003, 0}}));
        EXPECT_EQ((std::vector<std::string>{"Signal 13,56: 2: 1"}), titles(*smithPage.getSubsetList()))
            << localeName;
    }
}

TEST_F(ViewOptsTest, CustomizeOpensTheChartDialogOnlyWithAGraph)
{
    // Declared before the graph, which holds its address, so that it is destroyed after the graph.
    FakeChart chart;
    PESubsetList subsets;
    PETimeGraph graph("Time Plot (TRK)", ChartRect{0, 0, 400, 300}, ChartParent{}, 115, &chart);
    graph.create(ChartRect{0, 0, 400, 300});
    for (PEGraph* p_graph : {static_cast<PEGraph*>(nullptr), static_cast<PEGraph*>(&graph)}) {
        chart.log.clear();
        time()->setGraph(p_graph);
        // Starts as neither TRUE nor FALSE, so a script that never ran fails the comparison below.
        BOOL enabled = -1;
        open(0, [&] {
            enabled = time()->GetDlgItem(IDC_CUSTOMIZE)->IsWindowEnabled();
            click(time(), IDC_CUSTOMIZE);  // a click that still arrives
        });
        EXPECT_EQ(p_graph != nullptr ? TRUE : FALSE, enabled);
        EXPECT_EQ(p_graph != nullptr ? 1u : 0u, chart.calls("customize").size());
    }
}

// Checks what the controls show right after opening. The state list follows the state count in
// every case, but the combo is enabled only for a multi-level fundamental, and a stored point
// count above 20000 is shown as 20000.
TEST_F(ViewOptsTest, TimePlotOpenings)
{
    struct Case {
        const char* what;
        StdCfgObj cfg;
        int numPts;
        std::vector<std::string> funds;
        std::vector<std::string> harms;
        BOOL stateEnabled;
        std::string points;
    };
    std::vector<Case> cases;
    // Mask 0x0B has bits 0, 1 and 3 set, so the combo offers "1", "2" and "4".
    cases.push_back({"harmonics 1 and 3",
                     makeStdCfg({{13560000, 0x0B, 0}}, 3),
                     200,
                     {"13.56"},
                     {"1", "2", "4"},
                     FALSE,
                     "200"});
    cases.push_back(
        {"multi-level", makeStdCfg({{2000000, 0x01, 2}}, 3), 25000, {"2.0"}, {"1"}, TRUE, "20000"});
    cases.push_back({"no fundamental", makeStdCfg({}, 3), 19999, {}, {}, FALSE, "19999"});
    for (Case& c : cases) {
        // Replaces the fixture's configuration, because open() passes that member to both pages.
        cfg = c.cfg;
        GraphOpts opts;
        opts.setSection("TimeGraphOpts");
        opts.setNumPts(c.numPts);
        ASSERT_TRUE(opts.save());
        open(0, [&] {
            EXPECT_EQ(c.funds, comboTexts(time(), IDC_FUND)) << c.what;
            EXPECT_EQ(c.harms, comboTexts(time(), IDC_HARM)) << c.what;
            EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), comboTexts(time(), IDC_STATE)) << c.what;
            EXPECT_EQ("1", comboText(time(), IDC_STATE)) << c.what;
            EXPECT_EQ(c.stateEnabled, time()->GetDlgItem(IDC_STATE)->IsWindowEnabled()) << c.what;
            EXPECT_EQ(c.points, time()->GetDlgItemText(IDC_TIME_POINTS)) << c.what;
            EXPECT_EQ("2-20000", time()->GetDlgItemText(1416));
            EXPECT_EQ(12u, comboTexts(time(), IDC_QUANTITY).size());
            // Filling the controls must not count as an edit by the user; otherwise OK would apply
            // and post for an untouched page.
            EXPECT_FALSE(time()->isModified()) << c.what;
            // Without a fundamental Add does nothing.
            if (c.funds.empty()) {
                click(time(), IDC_ADD);
                EXPECT_TRUE(listTexts(time(), IDC_SUBSETS).empty());
            }
        });
    }
}

TEST_F(ViewOptsTest, TimePlotAddRemoveAndApply)
{
    // The fundamental and state stay at their opening choices, 13.56 and 1, so harmonic and
    // quantity alone decide each title.
    open(0, [&] {
        choose(time(), IDC_HARM, 1);  // "2"
        choose(time(), IDC_QUANTITY, 1);  // "Voltage"
        click(time(), IDC_ADD);
        click(time(), IDC_ADD);  // the same title: ignored without a message
        EXPECT_EQ((std::vector<std::string>{"13.56: 2: 1: Voltage"}), listTexts(time(), IDC_SUBSETS));
        const PESubset* added = DialogPeer::workingList(*time()).findByTitle("13.56: 2: 1: Voltage");
        ASSERT_NE(nullptr, added);
        // The choices are stored as values, not positions: quantity position 1 becomes units 4,
        // and harmonic "2" becomes index 1.
        EXPECT_EQ(
            (std::vector<int>{4, 13560000, 1, 1}),
            (std::vector<int>{added->getUnits(), added->getFund(), added->getHarm(), added->getState()}));
        // Nine more series, then an eleventh.
        for (int q = 2; q <= 10; ++q) {
            choose(time(), IDC_QUANTITY, q);
            click(time(), IDC_ADD);
        }
        EXPECT_TRUE(boxes.requests.empty());
        choose(time(), IDC_QUANTITY, 11);
        click(time(), IDC_ADD);
        ASSERT_EQ(1u, boxes.requests.size());
        EXPECT_EQ(MAX_SUBSETS_MESSAGE, boxes.requests[0].text);
        EXPECT_EQ(nullptr, boxes.requests[0].owner);
        EXPECT_EQ(MB_OK | MB_ICONWARNING, boxes.requests[0].type);
        EXPECT_EQ(10u, listTexts(time(), IDC_SUBSETS).size());
        // Remove the first entry; nothing selected removes nothing.
        pick(time(), IDC_SUBSETS, 0);
        click(time(), IDC_REMOVE);
        // Clears the selection explicitly, so the second Remove is certain to have no entry to act
        // on.
        dynamic_cast<CListBox*>(time()->GetDlgItem(IDC_SUBSETS))->SetCurSel(-1);
        click(time(), IDC_REMOVE);
        EXPECT_EQ(9, DialogPeer::workingList(*time()).getNumSubsets());
        EXPECT_EQ(nullptr, DialogPeer::workingList(*time()).findByTitle("13.56: 2: 1: Voltage"));
        // Add and Remove change only the working list. The applied list, which getSubsetList
        // returns, is still empty until OK is pressed.
        EXPECT_TRUE(time()->getSubsetList()->getNumSubsets() == 0);  // applied list untouched so far
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(9u, storedTitles("TimeGraphSS").size());
    EXPECT_EQ("13.56: 2: 1: Current", storedTitles("TimeGraphSS").front());
    // Nine series are applied, yet the view gets a single command.
    ASSERT_EQ(1u, view.received.size());
    EXPECT_EQ((Received{WM_COMMAND, shell_ids::ID_TD_VIEW_OPTS_APPLIED, 0}), view.received[0]);
}

TEST_F(ViewOptsTest, TimePlotPointsAreCheckedBeforeAnythingIsStored)
{
    struct Case {
        const char* text;
        bool accepted;
        int stored;
    };
    const Case cases[] = {{"1", false, 0}, {"2", true, 2},    {"20000", true, 20000},   {"20001", false, 0},
                          {"", false, 0},  {"abc", false, 0}, {"99999999999", false, 0}};
    for (const Case& c : cases) {
        boxes.requests.clear();
        view.received.clear();
        GraphOpts initial;
        initial.setSection("TimeGraphOpts");
        initial.setNumPts(200);
        ASSERT_TRUE(initial.save());
        // Taken after the initial record is saved. A refused count must leave these bytes alone,
        // which also covers the series added in the script: neither section may be written.
        const std::string before = fileBytes(path_);
        bool open_ = false;
        open(0, [&] {
            choose(time(), IDC_QUANTITY, 1);
            click(time(), IDC_ADD);
            // The layout's edit keeps at most 5 digits; the text reaches apply as typed.
            time()->GetDlgItem(IDC_TIME_POINTS)->widget()->setProperty("text", QString::fromLatin1(c.text));
            notify(time(), IDC_TIME_POINTS, EN_CHANGE);
            sheet.PressButton(PSBTN_OK);
            // Read inside the script, because the sheet's visibility after the modal run would not
            // tell whether OK had closed it.
            open_ = sheet.IsWindowVisible() != FALSE;
            EXPECT_EQ(c.accepted ? FALSE : TRUE, time()->isModified()) << c.text;
        });
        EXPECT_EQ(!c.accepted, open_) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(boxes.requests.empty()) << c.text;
            EXPECT_EQ(c.stored, storedInt(section("TimeGraphOpts"), "NumPts")) << c.text;
            // Stays 1 across the accepted cases: the "20000" case loads the series stored by the
            // "2" case, and adding the same title again is ignored.
            EXPECT_EQ(1, storedInt(section("TimeGraphSS"), "NumSubsets")) << c.text;
        } else {
            EXPECT_EQ((std::vector<std::string>{POINTS_MESSAGE}), boxes.texts()) << c.text;
            EXPECT_EQ(before, fileBytes(path_)) << c.text;
            EXPECT_TRUE(view.received.empty()) << c.text;
        }
    }
}

TEST_F(ViewOptsTest, SmithChartSignalsDisplayModeAndNormalize)
{
    GraphOpts initial;
    initial.setSection("SmithChartOpts");
    initial.setNumPts(15000);
    ASSERT_TRUE(initial.save());
    open(1, [&] {
        EXPECT_EQ("1000", smith()->GetDlgItemText(IDC_SMITH_POINTS));  // the free-run default caps it
        EXPECT_EQ("2-10000", smith()->GetDlgItemText(1420));
        EXPECT_EQ((UINT)BST_CHECKED, smith()->IsDlgButtonChecked(IDC_HISTORICAL));
        EXPECT_EQ("50", smith()->GetDlgItemText(IDC_NORMALIZE));
        EXPECT_FALSE(smith()->GetDlgItem(IDC_STATE)->IsWindowEnabled());  // 13.56 is not multi-level
        choose(smith(), IDC_FUND, 1);  // 2 MHz: harmonics 1 and 3, multi-level
        EXPECT_EQ((std::vector<std::string>{"1", "3"}), comboTexts(smith(), IDC_HARM));
        EXPECT_TRUE(smith()->GetDlgItem(IDC_STATE)->IsWindowEnabled());
        choose(smith(), IDC_HARM, 1);
        choose(smith(), IDC_STATE, 1);
        click(smith(), IDC_ADD);
        EXPECT_EQ((std::vector<std::string>{"Signal 2.0: 3: 2"}), listTexts(smith(), IDC_SUBSETS));
        const PESubset* added = DialogPeer::workingList(*smith()).findByTitle("Signal 2.0: 3: 2");
        ASSERT_NE(nullptr, added);
        // Position 1 of the list "1", "3" is harmonic 3, stored as index 2. Storing the position
        // itself would give 1, a harmonic that this fundamental does not have.
        EXPECT_EQ(
            (std::vector<int>{7, 2000000, 2, 2}),
            (std::vector<int>{added->getUnits(), added->getFund(), added->getHarm(), added->getState()}));
        type(smith(), IDC_NORMALIZE, "75.5");
        type(smith(), IDC_SMITH_POINTS, "1500");
        sheet.PressButton(PSBTN_APPLYNOW);
        // Above the free-run sample count: the message, and the edit holds the count.
        EXPECT_EQ((std::vector<std::string>{
                      "The number of points (1500) cannot be greater than the free run number "
                      "of samples(1000). \n"}),
                  boxes.texts());
        EXPECT_EQ("1000", smith()->GetDlgItemText(IDC_SMITH_POINTS));
        EXPECT_TRUE(view.received.empty());
        // The refused apply left 1000 in the edit, equal to the free-run count, so this second
        // press succeeds with no further message. It is the press that stores the values and sends
        // the one command checked below.
        sheet.PressButton(PSBTN_APPLYNOW);
        EXPECT_EQ(1u, boxes.requests.size());
    });
    EXPECT_EQ(1000, storedInt(section("SmithChartOpts"), "NumPts"));
    EXPECT_EQ("75.500000", storedText(section("SmithChartOpts"), "Normalize"));
    EXPECT_EQ((std::vector<std::string>{"Signal 2.0: 3: 2"}), storedTitles("SmithChartSS"));
    EXPECT_EQ(1u, view.received.size());
}

TEST_F(ViewOptsTest, SmithChartPointsAndModes)
{
    struct Case {
        const char* points;
        bool single;
        const char* normalize;
        bool accepted;
        int numPts;
        const char* shownNormalize;
    };
    // The row that is accepted last must be a single-point one, since the checks after the loop
    // expect a stored count of 1.
    const Case cases[] = {
        {"1", true, "60", true, 1, "60"},  // the single-point test keeps 1
        {"1", false, "60", false, 0, "60"},  // a history of one point is refused
        {"2", false, "60", true, 2, "60"},  {"0", true, "60", false, 0, "60"},
        {"", false, "60", false, 0, "60"},  {"20001", false, "60", false, 0, "60"},
        {"500", true, "0", true, 1, "50"},  // single point stores 1; 0 ohms becomes 50
    };
    // Raises the free-run count to the upper end of the range, so that the free-run limit does not
    // get in the way and refusals come from the range check with its own message.
    FreeRunOpts freeRun;
    freeRun.setNumSamples(20000);
    ASSERT_TRUE(freeRun.save());
    for (const Case& c : cases) {
        boxes.requests.clear();
        std::string shown;
        open(1, [&] {
            type(smith(), IDC_SMITH_POINTS, c.points);
            type(smith(), IDC_NORMALIZE, c.normalize);
            smith()->CheckDlgButton(c.single ? IDC_SINGLE : IDC_HISTORICAL, BST_CHECKED);
            // The click follows the check so that the page also receives the button's command, as
            // it would from a user.
            click(smith(), c.single ? IDC_SINGLE : IDC_HISTORICAL);
            sheet.PressButton(PSBTN_APPLYNOW);
            shown = smith()->GetDlgItemText(IDC_NORMALIZE);
        });
        if (c.accepted) {
            EXPECT_TRUE(boxes.requests.empty()) << c.points;
            EXPECT_EQ(c.numPts, storedInt(section("SmithChartOpts"), "NumPts")) << c.points;
            EXPECT_EQ(c.shownNormalize, shown) << c.points;
        } else {
            EXPECT_EQ((std::vector<std::string>{POINTS_MESSAGE}), boxes.texts()) << c.points;
        }
    }
    // After a single-point apply the next opening shows 1 with Single Point chosen.
    EXPECT_EQ(1, storedInt(section("SmithChartOpts"), "NumPts"));
    open(1, [&] {
        EXPECT_EQ(1, smith()->getGraphOptsPtr()->getNumPts());
        EXPECT_EQ("1", smith()->GetDlgItemText(IDC_SMITH_POINTS));
        EXPECT_EQ((UINT)BST_CHECKED, smith()->IsDlgButtonChecked(IDC_SINGLE));
        EXPECT_EQ((UINT)BST_UNCHECKED, smith()->IsDlgButtonChecked(IDC_HISTORICAL));
    });
}

// OK and Apply Now visit only modified pages, in page order, and post once when all of them
// accept. One refusal keeps the sheet open and holds back the post, but pages applied before it
// stay applied.
TEST_F(ViewOptsTest, SheetAppliesModifiedPagesAndPostsOnce)
{
    struct Case {
        const char* what;
        bool timeModified;
        bool smithModified;
        bool smithRefuses;
        int button;
        size_t posts;
        bool open;
    };
    const Case cases[] = {
        {"nothing modified, OK", false, false, false, PSBTN_OK, 0, false},
        {"Smith only, Apply Now", false, true, false, PSBTN_APPLYNOW, 1, true},
        {"both, OK", true, true, false, PSBTN_OK, 1, false},
        {"Smith refuses, OK", true, true, true, PSBTN_OK, 0, true},
    };
    for (const Case& c : cases) {
        view.received.clear();
        bool open_ = false;
        CPropertyPage* active = nullptr;
        BOOL timeModified = FALSE;
        BOOL smithModified = FALSE;
        open(0, [&] {
            if (c.timeModified) {
                // Choosing a quantity already marks the page modified. The last row relies on
                // this, because its Add repeats the title that the row before it has stored.
                choose(time(), IDC_QUANTITY, 1);
                click(time(), IDC_ADD);
            }
            if (c.smithModified) {
                sheet.SetActivePage(1);
                pumpEvents();  // the page's own "not modified" after filling its controls
                // "0" is refused in either display mode, while "10" lies within the range and
                // below the free-run count.
                type(smith(), IDC_SMITH_POINTS, c.smithRefuses ? "0" : "10");
                sheet.SetActivePage(0);
            }
            pumpEvents();
            sheet.PressButton(c.button);
            open_ = sheet.IsWindowVisible() != FALSE;
            active = sheet.GetActivePage();
            timeModified = time()->isModified();
            smithModified = smith()->isModified();
        });
        // Lets a message that was posted but not yet delivered reach the view before the count is
        // checked.
        pumpEvents();
        EXPECT_EQ(c.posts, view.received.size()) << c.what;
        EXPECT_EQ(c.open, open_) << c.what;
        if (c.smithRefuses) {
            EXPECT_FALSE(timeModified) << c.what;  // applied before the Smith page refused
            EXPECT_TRUE(smithModified) << c.what;
        }
        (void)active;
    }
}

TEST_F(ViewOptsTest, ModalRunOfAnOpenSheetReturnsAtOnce)
{
    // Starts at 0, so the -1 expected below must come from the nested call.
    INT_PTR inner = 0;
    open(0, [&] {
        choose(time(), IDC_QUANTITY, 1);
        EXPECT_TRUE(time()->isModified());
        inner = sheet.DoModal();
        EXPECT_TRUE(time()->isModified());  // nothing touched
        EXPECT_NE(nullptr, sheet.GetSafeHwnd());
    });
    EXPECT_EQ(-1, inner);
}

TEST_F(ViewOptsTest, AppliesFailWhenTheStoreRefusesTheirWrites)
{
    // An ordinary file takes the place of the folder in the registry path below, so the store
    // cannot create its file there and every save through it fails.
    writeFileBytes(dir_.file("blocker"), "not a folder");
    RegistryStore blocked(dir_.file("blocker/registry.reg"));
    AppProfile blockedProfile(blocked);
    for (int page : {0, 1}) {
        boxes.requests.clear();
        view.received.clear();
        bool open_ = false;
        BOOL modified = FALSE;
        open(page, [&] {
            CViewOptsPropPage* p = sheet.getGraphPage(page);
            if (page == 0) {
                choose(p, IDC_QUANTITY, 1);
                click(p, IDC_ADD);
            } else {
                type(p, IDC_SMITH_POINTS, "10");
            }
            // Swapped in only around the button press: open() has already loaded the pages through
            // the working profile. It has to be put back before the next pass loads records, and
            // before the blocked profile goes out of scope.
            recordsprofile::set(&blockedProfile);
            sheet.PressButton(PSBTN_OK);
            recordsprofile::set(&profile_);
            open_ = sheet.IsWindowVisible() != FALSE;
            modified = p->isModified();
        });
        EXPECT_TRUE(open_) << page;
        EXPECT_TRUE(modified) << page;
        EXPECT_TRUE(view.received.empty()) << page;
        // One box, naming the options section, shows that the apply stops at its first failed
        // write and does not go on to report the series section too.
        ASSERT_EQ(1u, boxes.requests.size()) << page;
        EXPECT_EQ(std::string("Unable to save the settings (section 0\\") +
                      (page == 0 ? "TimeGraphOpts" : "SmithChartOpts") + ").",
                  boxes.requests[0].text);
    }
}

// Saves a picture of each page with series in its list, after checking that the listed controls
// can be seen, so that an image with hidden controls does not pass unnoticed.
TEST_F(ViewOptsTest, ReviewImages)
{
    open(0, [&] {
        choose(time(), IDC_QUANTITY, 1);
        click(time(), IDC_ADD);
        choose(time(), IDC_HARM, 1);
        click(time(), IDC_ADD);
        // The picture shows the series list with both series and the controls that choose them.
        EXPECT_EQ(2u, listTexts(time(), IDC_SUBSETS).size());
        for (int id : {IDC_FUND, IDC_HARM, IDC_QUANTITY, IDC_ADD, IDC_REMOVE, IDC_SUBSETS, IDC_TIME_POINTS})
            EXPECT_TRUE(shown(time(), id)) << id;
        grabReview(&sheet, "viewopts-time.png");
        sheet.SetActivePage(1);
        // Lets the page switch finish before the Smith page is clicked and grabbed.
        pumpEvents();
        click(smith(), IDC_ADD);
        EXPECT_EQ(1u, listTexts(smith(), IDC_SUBSETS).size());
        for (int id : {IDC_FUND, IDC_ADD, IDC_SUBSETS, IDC_SMITH_POINTS})
            EXPECT_TRUE(shown(smith(), id)) << id;
        EXPECT_FALSE(shown(time(), IDC_SUBSETS)) << "one page at a time";
        grabReview(&sheet, "viewopts-smith.png");
    });
}

}  // namespace
