#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

namespace {

class StoredRangesTest : public ProfileTest {
protected:
    void storeInt(const char* section, const char* key, int value)
    {
        store_.setValue(profile_.sectionKey(Persistent::instanceSection(section)), key,
                        RegValue::fromDword(static_cast<uint32_t>(value)));
    }
};

// A record as its owner loads it, and the value under test as the record then holds it.
struct Loaded {
    std::unique_ptr<Persistent> record;
    int value;
};

Loaded loadGraph(const char* section, const ValueRange* p_range)
{
    auto p_opts = std::make_unique<GraphOpts>();
    p_opts->setSection(section);
    p_opts->setPointRange(p_range);
    p_opts->load();
    const int n = p_opts->getNumPts();
    return {std::move(p_opts), n};
}

template <class Record>
Loaded loadSpectral(int (Record::*get)() const)
{
    auto p_opts = std::make_unique<Record>();
    p_opts->load();
    const int n = ((*p_opts).*get)();
    return {std::move(p_opts), n};
}

}  // namespace

// A value the store holds outside the range of its page is loaded as the page's nearest bound, and the record
// says which value it was, its page and the bound taken; a value at a bound is taken without a word.
TEST_F(StoredRangesTest, AStoredValueOutsideItsPagesRangeLoadsAsTheNearestBound)
{
    struct Case {
        const char* section;
        const char* key;
        int stored;
        std::function<Loaded()> load;
        int taken;
        const char* notice;  // empty: in range
    };
    const auto timePlot = [] { return loadGraph(TIME_GRAPH_OPTS_SECTION, &TIME_PLOT_POINTS); };
    const auto smith = [] { return loadGraph(SMITH_CHART_OPTS_SECTION, &SMITH_CHART_POINTS); };
    const auto peaks = [] { return loadSpectral(&PeakLocatorOpts::getNumPeaks); };
    const auto window = [] { return loadSpectral(&SmoothingOpts::getWinSize); };
    const auto passes = [] { return loadSpectral(&SmoothingOpts::getNumPasses); };
    const auto sweeps = [] { return loadSpectral(&SweepAvgOpts::getWinSize); };
    const Case cases[] = {
        {TIME_GRAPH_OPTS_SECTION, "NumPts", INT_MAX, timePlot, 20000,
         "The stored setting \"number of points\" of the Time Plot page (2147483647) is outside the range the "
         "page accepts (2 to 20000); 20000 is used."},
        {TIME_GRAPH_OPTS_SECTION, "NumPts", 1, timePlot, 2,
         "The stored setting \"number of points\" of the Time Plot page (1) is outside the range the page "
         "accepts (2 to 20000); 2 is used."},
        {TIME_GRAPH_OPTS_SECTION, "NumPts", 20000, timePlot, 20000, ""},
        {SMITH_CHART_OPTS_SECTION, "NumPts", INT_MAX, smith, 20000,
         "The stored setting \"number of points\" of the Smith Chart page (2147483647) is outside the range the "
         "page accepts (1 to 20000); 20000 is used."},
        {SMITH_CHART_OPTS_SECTION, "NumPts", -5, smith, 1,
         "The stored setting \"number of points\" of the Smith Chart page (-5) is outside the range the page "
         "accepts (1 to 20000); 1 is used."},
        {SMITH_CHART_OPTS_SECTION, "NumPts", 1, smith, 1, ""},
        {"PeakLocatorOpts", "NumPeaks", INT_MAX, peaks, 99999,
         "The stored setting \"number of peaks\" of the Peak Locator page (2147483647) is outside the range the "
         "page accepts (0 to 99999); 99999 is used."},
        {"PeakLocatorOpts", "NumPeaks", 0, peaks, 0, ""},
        {"SmoothingOpts", "WinSize", 9, window, 8,
         "The stored setting \"smoothing window size\" of the Smoothing page (9) is outside the range the page "
         "accepts (1 to 8); 8 is used."},
        {"SmoothingOpts", "WinSize", 1, window, 1, ""},
        {"SmoothingOpts", "NumPasses", INT_MAX, passes, 5,
         "The stored setting \"number of smoothing passes\" of the Smoothing page (2147483647) is outside the "
         "range the page accepts (1 to 5); 5 is used."},
        {"SweepAvgOpts", "WinSize", INT_MAX, sweeps, 100,
         "The stored setting \"number of sweeps to average\" of the Averaging page (2147483647) is outside the "
         "range the page accepts (0 to 100); 100 is used."},
        {"SweepAvgOpts", "WinSize", -1, sweeps, 0,
         "The stored setting \"number of sweeps to average\" of the Averaging page (-1) is outside the range "
         "the page accepts (0 to 100); 0 is used."},
        {"SweepAvgOpts", "WinSize", 100, sweeps, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + " " + std::to_string(c.stored));
        storeInt(c.section, c.key, c.stored);
        const Loaded loaded = c.load();
        EXPECT_EQ(c.taken, loaded.value);
        // Rows of one record follow each other: only this row's key is out of range.
        const auto& found = loaded.record->getOutOfRange();
        if (*c.notice == '\0') {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(1u, found.size());
        EXPECT_EQ(c.stored, found[0].stored);
        EXPECT_EQ(c.taken, found[0].taken);
        EXPECT_EQ(c.key, found[0].key);
        EXPECT_EQ(c.notice, outOfRangeNotice(found[0]));
        // The store keeps what it held: a later save by the page writes what the user applies.
        EXPECT_EQ(c.stored, storedInt(section(c.section), c.key));
    }
}

// The records load again and again (each sheet that opens, each capture): a value is told the first time a load
// offers it, and a value the store holds next is news again.
TEST_F(StoredRangesTest, AValueOutOfRangeIsToldOnce)
{
    const auto offer = [this](int stored) {
        storeInt(TIME_GRAPH_OPTS_SECTION, "NumPts", stored);
        const Loaded loaded = loadGraph(TIME_GRAPH_OPTS_SECTION, &TIME_PLOT_POINTS);
        int told = 0;
        for (const OutOfRange& found : loaded.record->getOutOfRange())
            told += firstTelling(found) ? 1 : 0;
        return told;
    };
    EXPECT_EQ(1, offer(987654));
    EXPECT_EQ(0, offer(987654));
    EXPECT_EQ(1, offer(987655));
    EXPECT_EQ(0, offer(200));
}
