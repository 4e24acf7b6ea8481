// Every trigger event the receiver makes reaches its own file: a re-arming threshold trigger on the host's
// line (its level about 40 V with a little noise), crossed by that noise many times a second, captured with
// each event saved to its own file, nothing before or after an event kept. Counted against what the host made:
// its trigger events and their datasets.
#include "ShellFixture.h"
#include "support/FileTree.h"

#include <chrono>
#include <thread>

#include <set>
#include <sstream>

#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace shelltest {
namespace {

struct EventCase {
    const char* name;
    uint8_t comp;  // 0 above, 1 below
    float level;
    uint32_t freq;  // 0: any frequency
    double endLevel;  // an output level at which the condition no longer holds
    bool rearm;  // false: a capture of one event
    int rateMs;  // the data update rate: at 2 ms the next crossing comes before the client can see an end
};

class TriggerEventsE2eTest : public ShellTest, public testing::WithParamInterface<EventCase> {};

TEST_P(TriggerEventsE2eTest, EveryCrossingTheHostMakesIsOneSavedEventOfItsOwnRows)
{
    const EventCase& c = GetParam();
    {
        FreeRunOpts rate;
        rate.load();
        rate.setDisplayDataRate(20);
        ASSERT_TRUE(rate.save());
        TriggerOpts trig;
        trig.load();
        ThresholdCond cond;
        cond.enabled = 1;
        cond.units = 4;
        cond.comp = c.comp;
        cond.level = c.level;
        cond.freq = c.freq;
        trig.getThreshCond(0).setCond(cond);
        trig.setPreTrigWin(0);
        trig.setAboveThreshSec(100.0);
        trig.setBelowThreshSec(0.0);
        trig.setContinuousScan(c.rearm);
        trig.setAutoResetTrigger(false);
        ASSERT_TRUE(trig.save());
        SaveFileOpts files;
        files.load();
        files.setAutoSaveEnabled(true);
        files.setTriggersToSeparateFiles(true);
        ASSERT_TRUE(files.save());
        StdCfgObj cfg;
        Persistent std;
        std.loadProperties("StdCfg");
        cfg.fromProps(std.getProperties());
        cfg.setDataUpdateRate(c.rateMs);
        cfg.toProps(std.getProperties());
        ASSERT_TRUE(std.saveProperties("StdCfg"));
    }
    startApp();
    connect();
    ASSERT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; }));
    CQTXGUIDoc* p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    const StandInHost::Production before = host_->production();

    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && QTXMngr::getInstance()->isScanning(); }));
    pumpUntil([] { return false; }, 1500);
    // A while without the event loop, as while the window is busy drawing: events end and begin meanwhile,
    // and the document handles their ends later.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    pumpUntil([] { return false; }, 1000);
    host_->setOutputLevel(c.endLevel);  // no more crossings: the event running ends with the next dataset
    const StandInHost::Production after = host_->production();
    const uint64_t made = after.triggerEvents - before.triggerEvents;
    const uint64_t datasets = after.triggered - before.triggered;
    ASSERT_GE(made, 5u) << "the line's noise crosses the threshold several times a second";
    EXPECT_EQ(before.droppedTriggered, after.droppedTriggered);
    // A capture of one event saves the first and ends with it.
    const uint64_t saved = c.rearm ? made : 1;
    std::vector<std::string> files;
    waitFor([&] {
        files = testfiles::filesBelow(captures_.path());
        return files.size() >= saved && (c.rearm || !p_doc->isScanning());
    });
    EXPECT_EQ(c.rearm, p_doc->isScanning());
    pumpUntil([] { return false; }, 300);
    command(ID_MODE_STOP);
    pumpUntil([] { return false; }, 300);
    files = testfiles::filesBelow(captures_.path());

    // One file per event, numbered without a gap (a missing number is an event that ended with nothing
    // saved), each holding only datasets that met the condition: nothing before or after an event.
    ASSERT_EQ(saved, files.size());
    std::set<int> numbers;
    uint64_t rows = 0;
    for (const std::string& path : files) {
        const size_t cut = path.rfind('_');
        numbers.insert(std::atoi(path.c_str() + cut + 1));
        std::istringstream text(readText(path));
        std::string line;
        int column = -1;
        int eventRows = 0;
        while (std::getline(text, line)) {
            std::vector<std::string> cells;
            std::istringstream split(line);
            for (std::string cell; std::getline(split, cell, ',');)
                cells.push_back(cell);
            if (column < 0) {
                const auto at = std::find(cells.begin(), cells.end(), "13.56MHz_V_h_1");
                if (at != cells.end())
                    column = static_cast<int>(at - cells.begin());
                continue;
            }
            if (static_cast<int>(cells.size()) <= column)
                continue;
            const double volts = std::atof(cells[static_cast<size_t>(column)].c_str());
            EXPECT_TRUE(c.comp == 0 ? volts > c.level : volts < c.level)
                << path << " row " << eventRows + 1 << ": " << volts << " V";
            ++eventRows;
        }
        EXPECT_GT(eventRows, 0) << path;
        rows += static_cast<uint64_t>(eventRows);
    }
    EXPECT_EQ(saved, numbers.size());
    EXPECT_EQ(0, *numbers.begin());
    EXPECT_EQ(static_cast<int>(saved) - 1, *numbers.rbegin());
    if (c.rearm) {
        EXPECT_EQ(datasets, rows);
    }
}

INSTANTIATE_TEST_SUITE_P(TriggerEvents, TriggerEventsE2eTest,
                         testing::Values(EventCase{"VoltageAboveAtAnyFrequency", 0, 40.2f, 0, 0.5, true, 10},
                                         EventCase{"VoltageBelowAt13MHz", 1, 39.8f, 13560000, 2.0, true, 10},
                                         EventCase{"OneEventOnly", 0, 40.2f, 0, 0.5, false, 2}),
                         [](const testing::TestParamInfo<EventCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace shelltest
