/*
 * Tests how CQTXGUISetupDoc saves the program's options as a .reg setup file and recalls them. A
 * fixed answer takes the place of the file prompts, and the options live in the fixture's profile,
 * so a test can save a setup, change or delete keys, recall the file and compare the whole key
 * tree. Small factories return functions that store one piece of configuration when called. The
 * large table test runs such a function on top of a base setup, saves the result, restores the
 * base and then expects the recall to be taken or to be refused with one exact message.
 */
#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"

#include <climits>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/util/Properties.h"
#include "qtx2gui/source/regopts/AppInstanceOpts.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "support/LoopbackName.h"
#include "support/RecordsProfile.h"
#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/source/regopts/ArcRules.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TdRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

namespace {

// Answers the prompts with a fixed path, or cancels when it has none.
class FixedPrompt : public SetupFilePrompt {
public:
    // nullopt means that the user cancels. An empty string is a different case: the prompt is
    // accepted but gives no path, which the test of failing files uses.
    explicit FixedPrompt(std::optional<std::string> path) : path_(std::move(path)) {}
    bool promptSaveFile(std::string& path) override { return answer(path); }
    bool promptRecallFile(std::string& path) override { return answer(path); }
    // Counts save and recall prompts together, so a test can tell how often the document asked.
    int calls = 0;

private:
    // The call is counted before the check for cancelling, so a cancelled prompt counts too. When
    // cancelling, path keeps whatever the caller passed in.
    bool answer(std::string& path)
    {
        ++calls;
        if (!path_) {
            return false;
        }
        path = *path_;
        return true;
    }
    std::optional<std::string> path_;
};

// True for a folder as well as a file. A path that stat() refuses for another reason, such as its
// length, reads as absent.
bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

class SetupDocTest : public ProfileTest {
protected:
    SetupDocTest()
    {
        // The resolver belongs to the loopbackname namespace and not to this object, so it would
        // outlive the test. The destructor therefore sets it back to null; otherwise later tests
        // in the same process would keep getting "localhost".
        loopbackname::setResolver([] { return std::string("localhost"); });
    }
    ~SetupDocTest() override { loopbackname::setResolver(nullptr); }

    // Options of two instances and the shared instance table.
    void writeOptions()
    {
        AppInstanceOpts instances;
        // 0x5 has bits 0 and 2 set, and the options below are written for the instances 0 and 2.
        ASSERT_TRUE(instances.setAppInstancesCode(0x5));
        ConnectionOpts conn;
        conn.setTCPIP("receiver.lab", 10051);
        ASSERT_TRUE(conn.save());
        // The instance number decides which section the option classes save to, so the order
        // matters here: the connection goes to instance 0, the trigger and time-domain options to
        // instance 2. The number goes back to 0 at the end because the tests carry on with
        // instance 0, for example with "0\ConnOpts".
        setInstanceNum(2);
        TriggerOpts trig;
        parseStepList(trig.getStepTrigger(), "1-5;7");
        trig.setAboveThreshSec(33.0);
        ASSERT_TRUE(trig.save());
        TdCfgOpts td;
        td.getTdCfgObj().setTimeScale(400);
        ASSERT_TRUE(td.save());
        setInstanceNum(0);
    }

    // Gives the program's whole key as a value that can be kept and compared with ==. A key that
    // does not exist yet reads as an empty one, so a snapshot can be taken at any time.
    RegKey appTree() { return store_.readKey(profile_.appKey()).value_or(RegKey()); }
};

}  // namespace

TEST_F(SetupDocTest, ExportThenImportRestoresEverySection)
{
    writeOptions();
    const RegKey saved = appTree();
    // Blanks, shell characters and a path far beyond the 260 characters of a command buffer.
    std::string folder = dir_.file("Setups with blanks");
    // Each pass adds one more folder level, so the single names stay short while the whole path
    // grows past PATH_MAX. A path of that length cannot be handed to one system call on Linux, and
    // the added folders do not exist yet, so the export has to work its way down and create them.
    while (folder.size() <= PATH_MAX) {
        folder += "/a folder named at some length, with blanks";
    }
    // Quotes, a semicolon, $( ) and backquotes would all mean something to a shell. They must end
    // up as plain characters of the file name.
    const std::string path = folder + "/QTX Setup \"quoted\"; $(touch pwned) `touch pwned2`.reg";
    FixedPrompt prompt(path);
    CQTXGUISetupDoc doc(prompt);
    ASSERT_EQ(e_setupDone, doc.saveSetup()) << doc.getLastError();
    EXPECT_EQ("", doc.getLastError());
    EXPECT_EQ(1, prompt.calls);

    // Deletes the sections of instance 2 and the instance table, and changes two values of
    // instance 0. The import thus has to create missing keys as well as overwrite existing values.
    ASSERT_NO_THROW(profile_.store().deleteKey(profile_.sectionKey("2")));
    ASSERT_NO_THROW(profile_.store().deleteKey(profile_.sectionKey("AppInstanceOpts")));
    putText("0\\ConnOpts", "TCPIPHost", "changed");
    putInt("0\\ConnOpts", "TCPIPPort", 1);

    ASSERT_EQ(e_setupDone, doc.recallSetup()) << doc.getLastError();
    // The comparison covers the complete tree, so a key too many fails as well as one too few. The
    // checks after it read the same data through the option classes.
    EXPECT_TRUE(saved == appTree());
    setInstanceNum(2);
    TriggerOpts trig;
    trig.load();
    EXPECT_EQ(33.0, trig.getAboveThreshSec());
    // "1-5;7" holds the steps 1 to 5 and 7, which makes six.
    EXPECT_EQ(6, trig.getStepTrigger().getNumSteps());
    TdCfgOpts td;
    td.load();
    EXPECT_EQ(400, td.getTdCfgObj().getTimeScale());
    setInstanceNum(0);
    AppInstanceOpts instances;
    EXPECT_EQ(0x5, instances.getAppInstancesCode());
    ConnectionOpts conn;
    conn.load();
    EXPECT_EQ("receiver.lab", conn.getTCPIPHost());
    EXPECT_EQ(10051, conn.getTCPIPPort());

    // No command line ran: the shell characters only named the file.
    EXPECT_FALSE(exists("pwned"));
    EXPECT_FALSE(exists("pwned2"));
    EXPECT_FALSE(exists(folder + "/pwned"));
}

TEST_F(SetupDocTest, ASetupFileHoldsTheProgramsKey)
{
    writeOptions();
    const std::string path = dir_.file("QTXSetup.reg");
    FixedPrompt prompt(path);
    CQTXGUISetupDoc doc(prompt);
    ASSERT_EQ(e_setupDone, doc.saveSetup()) << doc.getLastError();
    const std::string text = readFileBytes(path);
    // The file is checked as text: the key path in brackets, a string value in quotes, and an
    // integer as eight hexadecimal digits, so 0x5 reads dword:00000005.
    EXPECT_NE(std::string::npos, text.find("[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\2\\TriggerOpts]"));
    EXPECT_NE(std::string::npos, text.find("\"SC.Steps\"=\"1-5;7\""));
    EXPECT_NE(std::string::npos, text.find("\"AppInstancesCode\"=dword:00000005"));

    // A fresh profile exports too.
    TempDir other;
    RegistryStore emptyStore(other.file("registry.reg"));
    AppProfile emptyProfile(emptyStore);
    // Puts the empty profile in use for one export and the fixture's back right after it. Between
    // the two calls only EXPECT may stand: a failing ASSERT would leave the test early,
    // emptyProfile would be destroyed, and the pointer to it would stay set.
    recordsprofile::set(&emptyProfile);
    FixedPrompt emptyPrompt(other.file("empty.reg"));
    CQTXGUISetupDoc emptyDoc(emptyPrompt);
    EXPECT_EQ(e_setupDone, emptyDoc.saveSetup()) << emptyDoc.getLastError();
    recordsprofile::set(&profile_);
    EXPECT_TRUE(exists(other.file("empty.reg")));
}

TEST_F(SetupDocTest, CancellingRunsNothing)
{
    writeOptions();
    const RegKey before = appTree();
    FixedPrompt prompt(std::nullopt);
    CQTXGUISetupDoc doc(prompt);
    // Cancelling is a result of its own and not a failure, so the last error stays empty and the
    // tree does not change.
    EXPECT_EQ(e_setupCancelled, doc.saveSetup());
    EXPECT_EQ(e_setupCancelled, doc.recallSetup());
    EXPECT_EQ(2, prompt.calls);
    EXPECT_EQ("", doc.getLastError());
    EXPECT_TRUE(before == appTree());
}

TEST_F(SetupDocTest, FailedExportsAndImportsAreReportedAndChangeNothing)
{
    writeOptions();
    const RegKey before = appTree();
    // A plain file that the first row below uses as if it were a folder, so nothing can be created
    // beneath it.
    writeFileBytes(dir_.file("plainfile"), "x");
    // The value A is well formed and B is not. Since the tree must stay as it was, the file has to
    // be read to its end before the first value is written; an import line by line would leave A
    // behind.
    writeFileBytes(dir_.file("damaged.reg"),
                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\0\\X]\r\n"
                   "\"A\"=dword:00000001\r\n\"B\"=nonsense\r\n");
    // The format is right but the key lies outside the program's own, so a recall must refuse the
    // file instead of writing there.
    writeFileBytes(dir_.file("foreign.reg"), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                                             "\"A\"=dword:00000001\r\n");
    struct Case {
        std::string path;
        bool save;
    };
    // The saves fail because a parent is a plain file, because the path ends in a slash and names
    // no file, and because it is empty. The recalls fail on a file that is missing, damaged or
    // foreign, on a folder, and on an empty path.
    const Case cases[] = {
        {dir_.file("plainfile/QTXSetup.reg"), true},
        {dir_.file("folder/"), true},
        {"", true},
        {dir_.file("missing.reg"), false},
        {dir_.file("damaged.reg"), false},
        {dir_.file("foreign.reg"), false},
        {dir_.path(), false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FixedPrompt prompt(c.path);
        CQTXGUISetupDoc doc(prompt);
        EXPECT_EQ(e_setupFailed, c.save ? doc.saveSetup() : doc.recallSetup());
        EXPECT_NE("", doc.getLastError());
        EXPECT_TRUE(before == appTree());
    }
}

namespace {

// A sweep as the Sweep page's section stores it, the count's Fixed box cleared.
struct StoredSweep {
    // The raw texts of five properties, so a row can hold values beyond what a page would take.
    // Only the pointers are kept: they must outlive the function that sweep() returns, as string
    // literals do.
    const char *start, *stop, *step, *stepMode, *numPts;
};

void storeSweep(const StoredSweep& s)
{
    // The options are saved first and the five properties replaced in the stored bag afterwards.
    // The rest of the section so comes from SweepCfgOpts, while the values under test do not pass
    // through its setters. In the other order the save would overwrite them.
    SweepCfgOpts opts;
    opts.setNumPtsFixed(false);
    ASSERT_TRUE(opts.save());
    Persistent bag;
    bag.loadProperties("SweepCfgOpts");
    Properties* p_props = bag.getProperties();
    p_props->setProperty("Sweep.Freq.Start", s.start, true);
    p_props->setProperty("Sweep.Freq.Stop", s.stop, true);
    p_props->setProperty("Sweep.Freq.Step", s.step, true);
    p_props->setProperty("Sweep.StepMode", s.stepMode, true);
    p_props->setProperty("Sweep.NumPts", s.numPts, true);
    ASSERT_TRUE(bag.saveProperties("SweepCfgOpts"));
}

// Nothing is stored yet when this returns. The struct is taken and captured by value, so a row can
// pass a braced temporary and have it stored later, when its turn comes in the loop.
std::function<void()> sweep(StoredSweep s)
{
    return [s] { storeSweep(s); };
}

std::function<void()> sweepsToAverage(int n)
{
    return [n] {
        SweepAvgOpts opts;
        opts.setEnabled(true);
        // A valid size is saved first, and the real one then goes straight into the registry, so
        // that 101 or -1 gets there without passing setWinSize(). The cast turns -1 into the dword
        // ffffffff, which the check reads back as -1 and names so in its refusal.
        opts.setWinSize(1);
        ASSERT_TRUE(opts.save());
        Persistent::profile().store().setValue(
            Persistent::profile().sectionKey(Persistent::instanceSection("SweepAvgOpts")), "WinSize",
            RegValue::fromDword(static_cast<uint32_t>(n)));
    };
}

std::function<void()> fixedAveragingWindow(int n)
{
    return [n] {
        // The size takes the normal way through the setter and toProps(), and the row with 17
        // depends on both keeping it: its refusal has to name 17. The base uses 16, the largest
        // size accepted.
        AvgExObj avg;
        avg.setEnabled(true);
        avg.setMode(1);
        avg.setWinSize(n);
        Persistent bag;
        avg.toProps(bag.getProperties());
        ASSERT_TRUE(bag.saveProperties(AVG_EX_SECTION));
    };
}

std::function<void()> stepList(const char* text)
{
    return [text] {
        TriggerOpts opts;
        // Saves a complete trigger section before the step text is replaced, so only that one
        // value differs. Writing the text directly lets a malformed list such as "1--3" reach the
        // store without going through parseStepList().
        ASSERT_TRUE(opts.save());
        Persistent::profile().store().setValue(
            Persistent::profile().sectionKey(Persistent::instanceSection("TriggerOpts")), "SC.Steps",
            RegValue::fromString(text));
    };
}

// A fundamental of the standard tracking configuration: its frequency, the harmonics (bit n selects
// harmonic n + 1) and its intermodulation partner (position + 1) with the highest order.
struct Fund {
    uint32_t freq;
    uint16_t harmSel;
    uint8_t partner;
    uint8_t imSel;
};
// One bit stands for one harmonic, so these masks add 1, 3 and 5 frequency components. Two
// fundamentals with H1_TO_H5 and one with H1_TO_H3 make 5 + 5 + 3 = 13, one more than the 12
// allowed; with H1_ONLY as the third they make 11, too many for a receiver that allows 10.
constexpr uint16_t H1_ONLY = 0x01;
constexpr uint16_t H1_TO_H3 = 0x07;
constexpr uint16_t H1_TO_H5 = 0x1F;

std::function<void()> fundamentals(std::initializer_list<Fund> list)
{
    // The array behind an initializer_list is a temporary, and the returned function runs long
    // after it is gone. The list is therefore copied into a vector, and the function captures that
    // copy.
    std::vector<Fund> funds(list);
    return [funds] {
        std::vector<StdFundamental> records;
        for (const Fund& f : funds) {
            // The braces zero the record, so fields without a value here are 0 and do not vary
            // between rows.
            StdFundamental r{};
            r.Freq = f.freq;
            r.HarmSel = f.harmSel;
            r.IMF2 = f.partner;
            r.IMSel = f.imSel;
            r.DetFilter = 1;
            records.push_back(r);
        }
        StdCfgObj cfg;
        cfg.setDefaults();
        // setFundamentals() returns how many records it took. The check makes sure that the
        // configuration stored is the one the row describes, not a shortened one.
        ASSERT_EQ(static_cast<int>(records.size()),
                  cfg.setFundamentals(records.data(), static_cast<int>(records.size())));
        Persistent bag;
        cfg.toProps(bag.getProperties());
        ASSERT_TRUE(bag.saveProperties(STD_CFG_SECTION));
    };
}

// A fundamental at 13.56 MHz measured in `measMode` (2: multi-level states) through the 100 kHz filter
// (16 us delay), with its states' delays and durations in microseconds, their frames, and the pulse period.
struct State {
    // frames is the last member and defaults to 0, so the rows that test only times can leave it
    // out.
    int32_t delay;
    int32_t duration;
    int32_t frames = 0;
};
std::function<void()> states(int32_t measMode, std::initializer_list<State> list, int32_t period)
{
    std::vector<State> times(list);
    // The states must follow each other at least 5 us apart. With a first state of 10 + 100 = 110
    // us the second may start at 115, so 114 is refused. The row at the edges chains 5 + 16 = 21,
    // 26 + 16 = 42, 47 + 16 = 63 and 68 + 16 = 84, which is also its pulse period. The duration of
    // 16 us equals the filter's delay; 15 us is refused.
    return [=] {
        StdFundamental f{};
        f.Freq = 13560000;
        f.HarmSel = H1_ONLY;
        f.DetFilter = 1;
        f.MeasMode = measMode;
        StdCfgObj cfg;
        cfg.setDefaults();
        ASSERT_EQ(1, cfg.setFundamentals(&f, 1));
        // The count follows from the length of the list, from one to four states in the table, so
        // a row cannot give a count that disagrees with its times.
        cfg.setNumStates(static_cast<int>(times.size()));
        for (size_t s = 0; s < times.size(); ++s) {
            cfg.setTrkStateDelay(static_cast<int>(s), times[s].delay);
            cfg.setTrkStateDur(static_cast<int>(s), times[s].duration);
            cfg.setTrkStateNumFrames(static_cast<int>(s), times[s].frames);
        }
        cfg.setPulsePeriod(period);
        Persistent bag;
        cfg.toProps(bag.getProperties());
        ASSERT_TRUE(bag.saveProperties(STD_CFG_SECTION));
    };
}
constexpr int32_t MULTI_LEVEL = 2;

std::function<void()> displayDataRate(int ms)
{
    return [ms] {
        FreeRunOpts opts;
        // Loading first keeps the other free-run options as they are stored; saving a fresh object
        // would put its defaults in their place.
        opts.load();
        opts.setDisplayDataRate(ms);
        ASSERT_TRUE(opts.save());
    };
}

// Transient detection with the lowest frequency of the selection, sample period and arc length in ns and the
// minimum ADC level in percent.
std::function<void()> transients(bool enabled, int refFreqIndex, int periodNs, int windowNs, float minAdc)
{
    // The refusals show how the limits depend on each other. The frequency index sets the shortest
    // sample period, 1000 ns for index 0 and 25 ns for index 5. The arc length must then be 10 to
    // 1000 periods: 250 to 25000 ns at 25 ns, and 1000 to 100000 ns at 100 ns. A row for the arc
    // length therefore needs a valid period, or the period would be refused first.
    return [=] {
        ArcCfgObj cfg;
        cfg.setDefaults();
        cfg.setEnabled(enabled);
        cfg.setRefFreqIndex(refFreqIndex);
        cfg.setPeakSample(periodNs);
        cfg.setWindow(windowNs);
        cfg.setMinADCLevel(minAdc);
        Persistent bag;
        cfg.toProps(bag.getProperties());
        ASSERT_TRUE(bag.saveProperties(ARC_CFG_SECTION));
    };
}

// The time-domain options with the time scale as stored (the configuration would limit it), the trigger times
// of the fundamental in microseconds and the pre-trigger delay in percent.
std::function<void()> timeDomain(int timeScaleUs, uint32_t settling, uint32_t expire, uint32_t holdoff,
                                 float delay)
{
    return [=] {
        TdCfgOpts opts;
        opts.load();
        TdCfgObj& cfg = opts.getTdCfgObj();
        TdFundamental fund;
        // The stored fundamental is read and only its three trigger times are changed, so its
        // frequency and other fields stay valid and cannot cause a refusal of their own.
        ASSERT_TRUE(cfg.getFundamental(fund, 0));
        fund.settlingTime = settling;
        fund.expireTime = expire;
        fund.holdoffTime = holdoff;
        cfg.setFundamentals(&fund, 1);
        cfg.setTriggerDelay(delay);
        ASSERT_TRUE(opts.save());
        // The time scale is replaced only after opts.save(), which writes the whole section and
        // would otherwise overwrite it. Loading the bag again keeps the values just saved.
        Persistent bag;
        bag.loadProperties("TdCfgOpts");
        bag.getProperties()->setProperty("Td.TimeScale", std::to_string(timeScaleUs).c_str(), true);
        ASSERT_TRUE(bag.saveProperties("TdCfgOpts"));
    };
}

// The trigger page's auto-reset with its maximum time to collect in seconds, and the pre-trigger datasets.
std::function<void()> trigger(bool autoReset, double aboveThreshSec, int preTrigger)
{
    // These values do pass through the setters. The rows with 1.9 seconds and 501 datasets need
    // them to be stored unchanged, since the refusals name exactly these numbers.
    return [=] {
        TriggerOpts opts;
        opts.load();
        opts.setAutoResetTrigger(autoReset);
        opts.setAboveThreshSec(aboveThreshSec);
        opts.setPreTrigWin(preTrigger);
        ASSERT_TRUE(opts.save());
    };
}

// One integer of a section of this instance, stored as it stands.
std::function<void()> storeInt(const char* section, const char* key, int value)
{
    // Writes past the option classes, and so past their limits. The two names are captured as
    // pointers and must outlive the returned function; the callers pass literals and section
    // constants. An int of -1 is stored as the dword ffffffff.
    return [=] {
        Persistent::profile().store().setValue(
            Persistent::profile().sectionKey(Persistent::instanceSection(section)), key,
            RegValue::fromDword(static_cast<uint32_t>(value)));
    };
}

// One value of a section of this instance, stored as the text it stands in.
std::function<void()> storeText(const char* section, const char* key, const char* text)
{
    // Suits values that a section keeps as text, such as the threshold levels with their six
    // decimals, "-50.000000" for example. As with storeInt(), the pointers must stay valid until
    // the function runs.
    return [=] {
        Persistent::profile().store().setValue(
            Persistent::profile().sectionKey(Persistent::instanceSection(section)), key,
            RegValue::fromString(text));
    };
}

// One line of a configuration's property bag, the others as they were.
std::function<void()> bagLine(const char* section, const char* key, const char* text)
{
    return [=] {
        // Works on sections that hold a property bag, where a setting is a line of text and not a
        // registry value of its own, so storeInt() and storeText() cannot reach it by its name.
        Persistent bag;
        bag.loadProperties(section);
        bag.getProperties()->setProperty(key, text, true);
        ASSERT_TRUE(bag.saveProperties(section));
    };
}

// The display options of the sweep sheet and the tracking view options, each record with its defaults.
void storeDisplayOptions()
{
    // GraphOpts serves both the time plot and the Smith chart, and the section set before save()
    // decides which record it writes. Saving these records puts their keys into the base file, so
    // that importing the base overwrites what a row has planted in them.
    for (const char* section : {TIME_GRAPH_OPTS_SECTION, SMITH_CHART_OPTS_SECTION}) {
        GraphOpts graph;
        graph.setSection(section);
        ASSERT_TRUE(graph.save());
    }
    PeakLocatorOpts peaks;
    ASSERT_TRUE(peaks.save());
    SmoothingOpts smoothing;
    ASSERT_TRUE(smoothing.save());
}

// The refusal of a stored value out of its page's range: the sentence that names the value, its page and the
// range, then the page's warning.
std::string refusedValue(const char* namingSentence, const std::string& warning)
{
    // The two parts are joined by a single line break. The prefix that each refusal starts with is
    // not included here, because the loop adds it for all rows alike.
    return std::string(namingSentence) + "\n" + warning;
}

std::function<void()> all(std::initializer_list<std::function<void()>> list)
{
    // Copied for the same reason as in fundamentals(): the list does not live until the call. The
    // stores run in order, so a later one works on top of what an earlier one saved.
    std::vector<std::function<void()>> stores(list);
    return [stores] {
        // A failing ASSERT inside a store ends only that store's function. The wrapper notices it
        // and stops here, so that a setup stored by halves is not taken for the one the row
        // describes.
        for (const auto& store : stores)
            ASSERT_NO_FATAL_FAILURE(store());
    };
}

}  // namespace

// A setup that a page of the sweep or tracking sheet would refuse is refused whole, before anything is asked
// or imported, with the page's own warning for the first rule it breaks, and a stored value out of its page's
// range named with its page and the range first; one rule per row, at its edge.
TEST_F(SetupDocTest, ASetupThePagesRefuseIsRefusedWithThePagesWarning)
{
    writeOptions();
    // Step mode 0 is linear, and there the number of points follows from range and step, not from
    // the stored 991. From 1 to 2 MHz in steps of 1 kHz this gives 1001 points. The row from 1 to
    // 1.1 MHz in steps of 200 kHz gives 100000 / 200000 + 1 = 1 point and is refused, although it
    // stores 991 too. Step mode 1 is logarithmic and uses the stored count.
    const StoredSweep validSweep{"1000000", "2000000", "1000", "0", "991"};
    ASSERT_NO_FATAL_FAILURE(storeSweep(validSweep));
    // 100 sweeps and the window of 16 below are the largest values accepted. A taken row that
    // leaves them alone recalls them with its own change, so it also shows that these limits
    // themselves pass.
    ASSERT_NO_FATAL_FAILURE(sweepsToAverage(100)());
    ASSERT_NO_FATAL_FAILURE(fixedAveragingWindow(16)());
    ASSERT_NO_FATAL_FAILURE(stepList("1-5;7")());
    // Three fundamentals, so that every row's keys are among the base's and the base restores them all.
    ASSERT_NO_FATAL_FAILURE(
        fundamentals({{13560000, H1_ONLY, 0, 0}, {2000000, H1_ONLY, 0, 0}, {27120000, H1_ONLY, 0, 0}})());
    ASSERT_NO_FATAL_FAILURE(displayDataRate(50)());
    ASSERT_NO_FATAL_FAILURE(transients(true, 0, 1000, 10000, 5.0f)());
    ASSERT_NO_FATAL_FAILURE(timeDomain(400, 0, 1000000, 0, 50.0f)());
    ASSERT_NO_FATAL_FAILURE(storeDisplayOptions());
    const std::string basePath = dir_.file("base.reg");
    {
        FixedPrompt prompt(basePath);
        CQTXGUISetupDoc doc(prompt);
        ASSERT_EQ(e_setupDone, doc.saveSetup()) << doc.getLastError();
    }
    // Taken right after the export with nothing stored in between, so this is the tree that
    // importing base.reg has to bring back for each row.
    const RegKey before = appTree();
    const SetupLimits receiver;
    // A serial link's receiver with a narrower range that allows 10 frequency components.
    const SetupLimits narrow = setupLimits(1000000, 300000000, 10, 20);
    // One setup to recall: store changes the base, limits describe the connected receiver, and
    // refusal is the text expected after the common prefix.
    struct Case {
        const char* name;
        std::function<void()> store;
        SetupLimits limits;
        std::string refusal;  // empty: taken
        // Runs after the recall, so it reads what the import has really stored. It may stay empty,
        // since most rows need no more than the result.
        std::function<void()> verify = {};  // of a taken setup, as stored
    };
    // The line break at the end belongs to the message, because the loop compares the complete
    // text.
    const char* const POINTS_TEXT = "The number of points range must be (2- 20000)\n";
    // The Smith chart takes 1 point (its single-point display): its refusal names that range.
    const char* const SMITH_POINTS_TEXT = "The number of points range must be (1- 20000)\n";
    // The break in this warning is "\r\n", while the others use "\n" alone. As the comparison is
    // exact, the two must not be made alike here.
    const std::string arcAdcText = "The minimum ADC level defines the noise threshold for transient "
                                   "detection.\r\nIt must be between 2% and 12% for transient detection to "
                                   "work properly.";
    // A row should break just the rule it names, or keep to all of them. The 30 Hz step runs over
    // only 30 kHz, which makes 30000 / 30 + 1 = 1001 points, so the step itself is the only cause
    // for refusal. Where a limit has two sides, there are rows beyond it and rows that sit on it:
    // a settling time of 1000001 us is refused and one of 1000000 us is taken.
    const Case cases[] = {
        {"start at the stop", sweep({"50000000", "50000000", "1000", "0", "991"}), receiver,
         "The start frequency (50000000 Hz) must be less than the stop frequency (50000000 Hz)."},
        {"start below the range", sweep({"299999", "2000000", "1000", "0", "991"}), receiver,
         "The start frequency (0.299999 MHz) must be in the frequency range( 0.3MHz,  253MHz)."},
        {"start below a receiver's narrower range", sweep({"1000000", "3000000", "1000", "0", "991"}),
         setupLimits(2000000, 300000000, 12, 2),
         "The start frequency (1 MHz) must be in the frequency range( 2MHz,  253MHz)."},
        {"stop above the range", sweep({"1000000", "253000001", "100000", "0", "991"}), receiver,
         "The stop frequency (253.000001 MHz) must be in the frequency range( 0.3MHz,  253MHz)."},
        {"a 30 Hz step within the point limit", sweep({"1000000", "1030000", "30", "0", "991"}), receiver,
         "The step value (0.00003 MHz) must be in the frequency step range( 0.00006MHz,  100MHz)."},
        {"a step above 100 MHz", sweep({"1000000", "250000000", "100000001", "0", "991"}), receiver,
         "The step value (100.000001 MHz) must be in the frequency step range( 0.00006MHz,  100MHz)."},
        {"a logarithmic count above 65535", sweep({"1000000", "2000000", "1", "1", "65536"}), receiver,
         refusedValue("its stored setting \"number of points\" of the Sweep page (65536) is outside the range the "
                      "page accepts (2 to 65535).",
                      "The number of points (65536) must be less than or equal to 65535.")},
        // A sweep of one point has no segment, in either step mode.
        {"a logarithmic sweep of one point", sweep({"1000000", "100000000", "100000", "1", "1"}), receiver,
         refusedValue("its stored setting \"number of points\" of the Sweep page (1) is outside the range the "
                      "page accepts (2 to 65535).",
                      "The number of points (1) must be greater than or equal to 2.")},
        {"a logarithmic sweep of no point", sweep({"1000000", "100000000", "100000", "1", "0"}), receiver,
         refusedValue("its stored setting \"number of points\" of the Sweep page (0) is outside the range the "
                      "page accepts (2 to 65535).",
                      "The number of points (0) must be greater than or equal to 2.")},
        {"a linear sweep of one point", sweep({"1000000", "1100000", "200000", "0", "991"}), receiver,
         "The number of points (1) must be greater than or equal to 2."},
        {"a logarithmic sweep of two points taken", sweep({"1000000", "100000000", "100000", "1", "2"}),
         receiver, ""},
        {"a free run with a display data rate of 0", storeInt("FreeRunOpts", "DisplayDataRate", 0), receiver, refusedValue("its stored setting \"display data rate in ms\" of the Free Run page (0) is outside the range the page accepts (2 to 600000).", "The display data rate in ms (0) must be between 2 and 600000.")},
        {"a free run of dword ffffffff datasets", storeInt("FreeRunOpts", "NumSamples", -1), receiver, refusedValue("its stored setting \"number of datasets\" of the Free Run page (-1) is outside the range the page accepts (1 to 999999999).", "The number of datasets (-1) must be between 1 and 999999999.")},
        {"101 sweeps to average", sweepsToAverage(101), receiver, refusedValue("its stored setting \"number of sweeps to average\" of the Averaging page (101) is outside the range the page accepts (0 to 100).", "The number of sweeps to average must be less than or equal to 100.")},
        {"a fixed averaging window of 17", fixedAveragingWindow(17), receiver, refusedValue("its stored setting \"fixed window size\" of the Averaging page (17) is outside the range the page accepts (at most 16).", "The maximum window size is limited to 16.")},
        {"the step list 1--3", stepList("1--3"), receiver, "Invalid step parameter list!"},
        {"a fundamental below a receiver's narrower range", fundamentals({{999999, H1_ONLY, 0, 0}}), narrow,
         FREQ_OUT_OF_RANGE_TEXT},
        {"a fifth harmonic above 253 MHz", fundamentals({{50600001, H1_TO_H5, 0, 0}}), receiver,
         FREQ_OUT_OF_RANGE_TEXT},
        {"13 frequency components",
         fundamentals({{10000000, H1_TO_H5, 0, 0}, {20000000, H1_TO_H5, 0, 0}, {30000000, H1_TO_H3, 0, 0}}),
         receiver,
         "The number of frequency components exceeds the Maximum of (12) frequency components.\nPlease remove "
         "some frequency components."},
        {"11 frequency components where the receiver allows 10",
         fundamentals({{10000000, H1_TO_H5, 0, 0}, {20000000, H1_TO_H5, 0, 0}, {30000000, H1_ONLY, 0, 0}}),
         narrow,
         "The number of frequency components exceeds the Maximum of (10) frequency components.\nPlease remove "
         "some frequency components."},
        {"8 intermodulation products",
         fundamentals({{100000000, H1_ONLY, 2, 3}, {10000000, H1_ONLY, 0, 0}, {120000000, H1_ONLY, 2, 1}}),
         receiver, MAX_INTERMODS_TEXT},
        {"a second state that starts within 5 us of the first's end",
         states(MULTI_LEVEL, {{10, 100}, {114, 100}}, 10000), receiver,
         "State 2: Delay (114 usecs) is below the minimum state delay(115 usecs).\nStates must be "
         "consecutives: S2 Delay must be greater than s1(Delay + Duration), etc..."},
        {"a first state's delay of 4 us", states(MULTI_LEVEL, {{4, 100}}, 10000), receiver,
         "State 1: Delay (  4 usecs) is below the minimum state delay(5 usecs).\nStates must be "
         "consecutives: S2 Delay must be greater than s1(Delay + Duration), etc..."},
        {"a state's duration of 4 us", states(MULTI_LEVEL, {{10, 100}, {200, 4}}, 10000), receiver,
         "State 2: Duration (  4 usecs) is below the minimum duration limit (5 usecs)."},
        {"a state shorter than its filter's delay", states(MULTI_LEVEL, {{10, 15}}, 10000), receiver,
         "State 1: Duration (15 usecs) is shorter than the selected filter delay (16 usecs).\nPlease "
         "increase the state 1 duration or select a wider filter."},
        {"a pulse period of 19 us", states(MULTI_LEVEL, {{5, 16}}, 19), receiver,
         "Pulse period( 19 usecs) is below the minimum pulse period(20 usecs)."},
        {"a pulse period above 1 s", states(MULTI_LEVEL, {{5, 16}}, 1000001), receiver,
         "Pulse period(1000001 usecs) is greater the maximum pulse period(1000000 usecs)."},
        {"states that end after the pulse period", states(MULTI_LEVEL, {{10, 1000}, {1015, 995}}, 2009),
         receiver,
         "Sum (2010 usecs) of all active states(delay+duration) must not be greater than the pulse period "
         "(2009 usecs)."},
        {"states at their edges taken", states(MULTI_LEVEL, {{5, 16}, {26, 16}, {47, 16}, {68, 16}}, 84),
         receiver, ""},
        {"states of a pulsed fundamental unchecked", states(1, {{4, 1}, {2, 1}}, 3), receiver, ""},
        // The display data rate the states need (states x most frames x period) within the free run page's
        // 600000 ms: 4 x 150 frames of 1 s taken, one frame more refused.
        {"states needing the largest display data rate",
         states(MULTI_LEVEL, {{5, 16, 150}, {26, 16, 1}, {47, 16, 150}, {68, 16, 0}}, 1000000), receiver, ""},
        {"states needing more than the largest display data rate",
         states(MULTI_LEVEL, {{5, 16, 150}, {26, 16, 151}, {47, 16}, {68, 16}}, 1000000), receiver,
         "The multi-level states need a 'Display Data Rate' of 604000 milliseconds, more than the maximum of "
         "600000 milliseconds.\nPlease reduce the number of frames or the pulse period."},
        {"a display data rate of 19 ms where the receiver's minimum is 20", displayDataRate(19), narrow,
         "Display Data Rate (19) is lower the the minimun display data rate(20).\n"},
        {"a sample period of 24 ns at 60 MHz", transients(true, 5, 24, 400, 5.0f), receiver, refusedValue("its stored setting \"sample period in ns\" of the Transient Detection page (24) is outside the range the page accepts (25 to 500000).", "The sample rate must be between 25 ns  and 500 us .")},
        {"a sample period above 500 us", transients(true, 0, 500001, 5000010, 5.0f), receiver, refusedValue("its stored setting \"sample period in ns\" of the Transient Detection page (500001) is outside the range the page accepts (1000 to 500000).", "The sample rate must be between 1 us  and 500 us .")},
        {"an arc length of 249 ns", transients(true, 5, 25, 249, 5.0f), receiver, refusedValue("its stored setting \"arc length in ns\" of the Transient Detection page (249) is outside the range the page accepts (250 to 25000).", "The arc length must be between 250 ns  and 25 us .")},
        {"an arc length above 1000 periods", transients(true, 3, 100, 100001, 5.0f), receiver, refusedValue("its stored setting \"arc length in ns\" of the Transient Detection page (100001) is outside the range the page accepts (1000 to 100000).", "The arc length must be between 1 us  and 100 us .")},
        {"a minimum ADC level of 1.999 %", transients(true, 3, 100, 1000, 1.999f), receiver, refusedValue("its stored setting \"minimum ADC level in percent\" of the Transient Detection page (1.999) is outside the range the page accepts (2 to 12).", arcAdcText.c_str())},
        {"a minimum ADC level of 12.001 %", transients(true, 3, 100, 1000, 12.001f), receiver, refusedValue("its stored setting \"minimum ADC level in percent\" of the Transient Detection page (12.001) is outside the range the page accepts (2 to 12).", arcAdcText.c_str())},
        {"auto-reset with 1.9 seconds to collect", trigger(true, 1.9, 0), receiver, refusedValue("its stored setting \"maximum time to collect in seconds\" of the Trigger page (1.9) is outside the range the page accepts (2 to 2147483).", "Require minimum 2 sec under reset continuous trigger time!")},
        {"501 pre-trigger datasets", trigger(false, 120.0, 501), receiver, refusedValue("its stored setting \"number of pre-trigger datasets\" of the Trigger page (501) is outside the range the page accepts (0 to 500).", "The number of Pre-trigger datasets( 501 )cannot be greater than ( 500 ). ")},
        {"auto-reset with 2 seconds and 500 pre-trigger datasets taken", trigger(true, 2.0, 500), receiver,
         ""},
        {"1 second to collect without auto-reset taken", trigger(false, 1.0, 0), receiver, ""},
        {"a time scale of 9 us", timeDomain(9, 0, 1000000, 0, 50.0f), receiver, refusedValue("its stored setting \"time scale\" of the Time Domain Measurement page (9) is outside the range the page accepts (10 to 10000).", "The time scale  (9 microseconds) must be in the time scale range( 10 microseconds,  10 milliseconds).")},
        {"a time scale of 10001 us", timeDomain(10001, 0, 1000000, 0, 50.0f), receiver, refusedValue("its stored setting \"time scale\" of the Time Domain Measurement page (10001) is outside the range the page accepts (10 to 10000).", "The time scale  (10001 microseconds) must be in the time scale range( 10 microseconds,  10 "
         "milliseconds).")},
        {"a settling time of 1000001 us", timeDomain(400, 1000001, 1000000, 0, 50.0f), receiver, refusedValue("its stored setting \"settling time\" of the Time Domain Trigger page (1000001) is outside the range the page accepts (0 to 1000000).", "The settling time (1000001) is out of range:\n must (0 - 1000000 microSeconds).")},
        {"an expire time of 1000001 us", timeDomain(400, 0, 1000001, 0, 50.0f), receiver, refusedValue("its stored setting \"expire time\" of the Time Domain Trigger page (1000001) is outside the range the page accepts (0 to 1000000).", "The expire time (1000001) is out of range:\n must (0 - 1000000 microSeconds).")},
        {"a hold-off time of 1000001 us", timeDomain(400, 0, 1000000, 1000001, 50.0f), receiver, refusedValue("its stored setting \"holdoff time\" of the Time Domain Trigger page (1000001) is outside the range the page accepts (0 to 1000000).", "The holdoff time (1000001) is out of range:\n must (0 - 1000000 microSeconds).")},
        {"a pre-trigger delay of 4.99 %", timeDomain(400, 0, 1000000, 0, 4.99f), receiver, refusedValue("its stored setting \"pre-trigger delay\" of the Time Domain Trigger page (4.99) is outside the range the page accepts (5 to 95).", "The pre-trigger delay (4.99 percent) is out of range:\n must (5.00 - 95.00 percent).")},
        {"a pre-trigger delay of 95.01 %", timeDomain(400, 0, 1000000, 0, 95.01f), receiver, refusedValue("its stored setting \"pre-trigger delay\" of the Time Domain Trigger page (95.01) is outside the range the page accepts (5 to 95).", "The pre-trigger delay (95.01 percent) is out of range:\n must (5.00 - 95.00 percent).")},
        {"auto-reset with 1 second to collect", trigger(true, 1.0, 0), receiver,
         refusedValue("its stored setting \"maximum time to collect in seconds\" of the Trigger page (1) is "
                      "outside the range the page accepts (2 to 2147483).",
                      "Require minimum 2 sec under reset continuous trigger time!")},
        {"a pre-trigger delay of 99 %", timeDomain(400, 0, 1000000, 0, 99.0f), receiver,
         refusedValue("its stored setting \"pre-trigger delay\" of the Time Domain Trigger page (99) is "
                      "outside the range the page accepts (5 to 95).",
                      "The pre-trigger delay (99.00 percent) is out of range:\n must (5.00 - 95.00 percent).")},
        {"a settling time of 2000000 us", timeDomain(400, 2000000, 1000000, 0, 50.0f), receiver,
         refusedValue("its stored setting \"settling time\" of the Time Domain Trigger page (2000000) is "
                      "outside the range the page accepts (0 to 1000000).",
                      "The settling time (2000000) is out of range:\n must (0 - 1000000 microSeconds).")},
        {"a time-domain fundamental of 999 MHz", bagLine("TdCfgOpts", "Td.Fund1.Freq", "999000000"), receiver,
         refusedValue("its stored setting \"fundamental frequency in Hz\" of the Time Domain Measurement page "
                      "(999000000) is outside the range the page accepts (300000 to 253000000).",
                      "Fundamental frequencies must be between 300 kHz and 253 MHz.")},
        {"a time-domain fundamental below a receiver's narrower range",
         bagLine("TdCfgOpts", "Td.Fund1.Freq", "999999"), narrow,
         refusedValue("its stored setting \"fundamental frequency in Hz\" of the Time Domain Measurement page "
                      "(999999) is outside the range the page accepts (1000000 to 253000000).",
                      "Fundamental frequencies must be between 1000 kHz and 253 MHz.")},
        {"a time-domain fundamental of 253 MHz taken", bagLine("TdCfgOpts", "Td.Fund1.Freq", "253000000"),
         receiver, ""},
        {"a time-domain fundamental of 300 kHz taken", bagLine("TdCfgOpts", "Td.Fund1.Freq", "300000"), receiver,
         "",
         [] {
             // Reads the frequency back through the options class, so the lowest value accepted
             // has to survive both the recall and the class's own loading without being moved.
             TdCfgOpts td;
             td.load();
             EXPECT_EQ(300000u, td.getTdCfgObj().getFundamentalFreq(0));
         }},
        {"a voltage threshold level of -50", storeText("TriggerOpts", "Thresh1.Level", "-50.000000"), receiver,
         refusedValue("its stored setting \"voltage threshold level in volts\" of the Trigger page (-50) is "
                      "outside the range the page accepts (0 to 100000).",
                      "The voltage threshold level in volts (-50) must be between 0 and 100000.")},
        {"a delivered power threshold level of 1000001",
         storeText("TriggerOpts", "Thresh3.Level", "1000001.000000"), receiver,
         refusedValue("its stored setting \"delivered power threshold level in watts\" of the Trigger page "
                      "(1000001) is outside the range the page accepts (0 to 1000000).",
                      "The delivered power threshold level in watts (1000001) must be between 0 and 1000000.")},
        {"the threshold levels' edges taken",
         all({storeText("TriggerOpts", "Thresh1.Level", "99999.999000"),
              storeText("TriggerOpts", "Thresh2.Level", "0.000000"),
              storeText("TriggerOpts", "Thresh3.Level", "999999.999000")}),
         receiver, "",
         [] {
             TriggerOpts recalled;
             recalled.load();
             // Floats near 100000 are 1/128 apart, so 99999.999f is in fact 100000, the limit
             // itself. Near 1000000 they are 1/16 apart, and 999999.999f is 1000000. With the 0 in
             // between, the row shows that the ends of the ranges are accepted and read back.
             EXPECT_EQ(99999.999f, recalled.getThreshCond(0).getLevel());
             EXPECT_EQ(0.0f, recalled.getThreshCond(1).getLevel());
             EXPECT_EQ(999999.999f, recalled.getThreshCond(2).getLevel());
         }},
        {"a moving averaging window code of 99999", bagLine(STD_CFG_SECTION, "StdCfg.AvgWindow", "99999"),
         receiver,
         refusedValue("its stored setting \"moving window code\" of the Averaging page (99999) is outside the "
                      "range the page accepts (0 to 7).",
                      "The moving window code (99999) must be between 0 and 7.")},
        {"a moving averaging window code of 7 taken", bagLine(STD_CFG_SECTION, "StdCfg.AvgWindow", "7"), receiver,
         ""},
        {"the time-domain edges taken", timeDomain(10, 1000000, 1000000, 1000000, 5.0f), receiver, ""},
        {"the time-domain other edges taken", timeDomain(10000, 0, 0, 0, 95.0f), receiver, ""},
        {"the sweep's edges taken", sweep({"300000", "253000000", "60", "0", "991"}), receiver, "",
         [] {
             SweepCfgOpts recalled;
             recalled.load();
             // 60 Hz is the smallest step. Over 300 kHz to 253 MHz it gives 252700000 / 60 + 1,
             // about 4.2 million points, and the sweep is still taken: the limit of 65535 points
             // applies to the count of a logarithmic sweep.
             EXPECT_EQ(60u, recalled.getSweepCfg().getStepFreq());
             EXPECT_EQ(253000000u, recalled.getSweepCfg().getStopFreq());
         }},
        {"the tracking pages' edges taken",
         all({fundamentals({{1000000, H1_TO_H5, 0, 0}, {50600000, H1_TO_H5, 0, 0}}), displayDataRate(20),
              transients(true, 5, 25, 250, 12.0f)}),
         narrow, "",
         [] {
             // The row meets several of the narrower receiver's limits at once: two fundamentals
             // with five harmonics each make exactly 10 components, the lowest lies at 1 MHz, the
             // highest harmonic at 5 x 50.6 = 253 MHz, and the display data rate is the 20 ms
             // minimum.
             FreeRunOpts freeRun;
             freeRun.load();
             EXPECT_EQ(20, freeRun.getDisplayDataRate());
             Persistent bag;
             bag.loadProperties(ARC_CFG_SECTION);
             ArcCfgObj arc;
             arc.fromProps(bag.getProperties());
             // 25 ns is the shortest period for frequency index 5, and the arc length of 250 ns is
             // the ten periods it needs at least.
             EXPECT_EQ(25, arc.getPeakSample());
             EXPECT_EQ(250, arc.getWindow());
         }},
        {"the tracking pages' other edges taken",
         all({fundamentals({{100000000, H1_ONLY, 2, 3}, {10000000, H1_TO_H5, 0, 0}}), displayDataRate(2),
              transients(true, 0, 500000, 500000000, 2.0f)}),
         receiver, ""},
        {"transient detection off, its values unchecked", transients(false, 5, 24, 249, 1.0f), receiver, ""},
        {"a time plot of 2147483647 points", storeInt(TIME_GRAPH_OPTS_SECTION, "NumPts", INT_MAX), receiver, refusedValue("its stored setting \"number of points\" of the Time Plot page (2147483647) is outside the range the page accepts (2 to 20000).", POINTS_TEXT)},
        {"a time plot of 1 point", storeInt(TIME_GRAPH_OPTS_SECTION, "NumPts", 1), receiver, refusedValue("its stored setting \"number of points\" of the Time Plot page (1) is outside the range the page accepts (2 to 20000).", POINTS_TEXT)},
        {"a time plot of 20001 points", storeInt(TIME_GRAPH_OPTS_SECTION, "NumPts", 20001), receiver, refusedValue("its stored setting \"number of points\" of the Time Plot page (20001) is outside the range the page accepts (2 to 20000).", POINTS_TEXT)},
        {"a Smith chart of 2147483647 points", storeInt(SMITH_CHART_OPTS_SECTION, "NumPts", INT_MAX),
         receiver, refusedValue("its stored setting \"number of points\" of the Smith Chart page (2147483647) is outside the range the page accepts (1 to 20000).", SMITH_POINTS_TEXT)},
        {"a Smith chart of 0 points", storeInt(SMITH_CHART_OPTS_SECTION, "NumPts", 0), receiver, refusedValue("its stored setting \"number of points\" of the Smith Chart page (0) is outside the range the page accepts (1 to 20000).", SMITH_POINTS_TEXT)},
        {"a Smith chart of 20001 points", storeInt(SMITH_CHART_OPTS_SECTION, "NumPts", 20001), receiver, refusedValue("its stored setting \"number of points\" of the Smith Chart page (20001) is outside the range the page accepts (1 to 20000).", SMITH_POINTS_TEXT)},
        {"100000 peaks", storeInt("PeakLocatorOpts", "NumPeaks", 100000), receiver, refusedValue("its stored setting \"number of peaks\" of the Peak Locator page (100000) is outside the range the page accepts (0 to 99999).", "The number of peaks must be between 0 and 99999.")},
        {"-1 peaks", storeInt("PeakLocatorOpts", "NumPeaks", -1), receiver, refusedValue("its stored setting \"number of peaks\" of the Peak Locator page (-1) is outside the range the page accepts (0 to 99999).", "The number of peaks must be between 0 and 99999.")},
        {"a smoothing window of 9", storeInt("SmoothingOpts", "WinSize", 9), receiver, refusedValue("its stored setting \"smoothing window size\" of the Smoothing page (9) is outside the range the page accepts (1 to 8).", "The smoothing window size must be between 1 and 8.")},
        {"a smoothing window of 0", storeInt("SmoothingOpts", "WinSize", 0), receiver, refusedValue("its stored setting \"smoothing window size\" of the Smoothing page (0) is outside the range the page accepts (1 to 8).", "The smoothing window size must be between 1 and 8.")},
        {"6 smoothing passes", storeInt("SmoothingOpts", "NumPasses", 6), receiver, refusedValue("its stored setting \"number of smoothing passes\" of the Smoothing page (6) is outside the range the page accepts (1 to 5).", "The number of smoothing passes must be between 1 and 5.")},
        {"0 smoothing passes", storeInt("SmoothingOpts", "NumPasses", 0), receiver, refusedValue("its stored setting \"number of smoothing passes\" of the Smoothing page (0) is outside the range the page accepts (1 to 5).", "The number of smoothing passes must be between 1 and 5.")},
        {"a smoothing window of 2147483647", storeInt("SmoothingOpts", "WinSize", INT_MAX), receiver,
         refusedValue("its stored setting \"smoothing window size\" of the Smoothing page (2147483647) is "
                      "outside the range the page accepts (1 to 8).",
                      "The smoothing window size must be between 1 and 8.")},
        {"dword ffffffff smoothing passes", storeInt("SmoothingOpts", "NumPasses", -1), receiver,
         refusedValue("its stored setting \"number of smoothing passes\" of the Smoothing page (-1) is outside "
                      "the range the page accepts (1 to 5).",
                      "The number of smoothing passes must be between 1 and 5.")},
        {"-1 sweeps to average", sweepsToAverage(-1), receiver, refusedValue("its stored setting \"number of sweeps to average\" of the Averaging page (-1) is outside the range the page accepts (0 to 100).", "The number of sweeps to average must be between 0 and 100.")},
        {"the display pages' edges taken",
         all({storeInt(TIME_GRAPH_OPTS_SECTION, "NumPts", 2), storeInt(SMITH_CHART_OPTS_SECTION, "NumPts", 1),
              storeInt("PeakLocatorOpts", "NumPeaks", 0), storeInt("SmoothingOpts", "WinSize", 8),
              storeInt("SmoothingOpts", "NumPasses", 5), sweepsToAverage(0)}),
         receiver, "",
         [] {
             GraphOpts timePlot;
             // The section has to be set before load(), as it decides which of the two graph
             // records is read. This row stores 2 points for the time plot and 1 for the Smith
             // chart, so reading the wrong one would fail.
             timePlot.setSection(TIME_GRAPH_OPTS_SECTION);
             timePlot.load();
             EXPECT_EQ(2, timePlot.getNumPts());
             SmoothingOpts smoothing;
             smoothing.load();
             EXPECT_EQ(8, smoothing.getWinSize());
         }},
        {"the display pages' other edges taken",
         all({storeInt(TIME_GRAPH_OPTS_SECTION, "NumPts", 20000),
              storeInt(SMITH_CHART_OPTS_SECTION, "NumPts", 20000),
              storeInt("PeakLocatorOpts", "NumPeaks", 99999), storeInt("SmoothingOpts", "WinSize", 1),
              storeInt("SmoothingOpts", "NumPasses", 1)}),
         receiver, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row's setup is the base with the row's change: a taken row before it has been recalled.
        profile_.importProfile(basePath);
        // The change goes into the profile in use, so that the export below writes base and change
        // together into a file named after the row.
        ASSERT_NO_FATAL_FAILURE(c.store());
        const std::string path = dir_.file(std::string(c.name) + ".reg");
        FixedPrompt prompt(path);
        CQTXGUISetupDoc doc(prompt);
        // Saving does not judge the values, only recalling does. That is what lets a row produce a
        // setup file that the recall must refuse.
        ASSERT_EQ(e_setupDone, doc.saveSetup()) << doc.getLastError();
        profile_.importProfile(basePath);
        // Proves that importing the base has undone all that the row stored. Without this check, a
        // key left behind could make the recall below look right or wrong for a reason that has
        // nothing to do with the row.
        ASSERT_TRUE(before == appTree());

        // Records whether the callback ran. A setup that is refused must never get as far as the
        // question, so this stays false; for a valid one the callback answers true, which lets the
        // import go on.
        bool asked = false;
        const SetupResult result = doc.recallSetup(
            [&] {
                asked = true;
                return true;
            },
            c.limits);
        if (c.refusal.empty()) {
            EXPECT_EQ(e_setupDone, result) << doc.getLastError();
            EXPECT_TRUE(asked);
            // An empty std::function tests as false, and calling it would throw
            // std::bad_function_call.
            if (c.verify)
                c.verify();
            continue;
        }
        EXPECT_EQ(e_setupFailed, result);
        // Compares the full message, prefix included, so that a refusal for a different rule, or
        // with another number in it, does not pass for the expected one.
        EXPECT_EQ(std::string("The setup was not recalled: ") + c.refusal, doc.getLastError());
        EXPECT_FALSE(asked);
        EXPECT_TRUE(before == appTree());
    }
}
