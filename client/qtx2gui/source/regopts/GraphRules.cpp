#include "qtx2gui/source/regopts/GraphRules.h"

#include <cstdint>
#include <cstdio>

#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/SweepRules.h"

std::string graphPointsPageWarning()
{
    char text[96];
    std::snprintf(text, sizeof text, "The number of points range must be (2- %d)\n", GRAPH_MAX_POINTS);
    return text;
}

namespace {

std::string graphPointsWarning(const ValueRange&, int64_t)
{
    return graphPointsPageWarning();
}

// The range a stored count is taken in, as the pages word their range.
std::string storedPointsWarning(const ValueRange& range, int64_t)
{
    char text[96];
    std::snprintf(text, sizeof text, "The number of points range must be (%lld- %lld)\n",
                  static_cast<long long>(range.min), static_cast<long long>(range.max));
    return text;
}

std::string displayValueWarning(const ValueRange& range, int64_t)
{
    return "The " + std::string(range.what) + " must be between " + std::to_string(range.min) + " and " +
           std::to_string(range.max) + ".";
}

std::string sweepsToAverageWarning(const ValueRange& range, int64_t value)
{
    std::string text = sweepAvgRefusal(value);
    return text.empty() ? displayValueWarning(range, value) : text;
}

}  // namespace

const ValueRange TIME_PLOT_POINTS{"Time Plot", "number of points", 2, GRAPH_MAX_POINTS, graphPointsWarning};
const ValueRange SMITH_CHART_POINTS{"Smith Chart", "number of points", 1, GRAPH_MAX_POINTS,
                                    storedPointsWarning};
const ValueRange PEAK_COUNT{"Peak Locator", "number of peaks", 0, 99999, displayValueWarning};
const ValueRange SMOOTHING_WINDOW{"Smoothing", "smoothing window size", 1, 8, displayValueWarning};
const ValueRange SMOOTHING_PASSES{"Smoothing", "number of smoothing passes", 1, 5, displayValueWarning};
const ValueRange SWEEPS_TO_AVERAGE{"Averaging", "number of sweeps to average", 0, 100,
                                   sweepsToAverageWarning};

const ValueRange TD_GRAPH_POINTS{"Time Domain", "number of points", 1, GRAPH_MAX_POINTS, betweenWarning};
const ValueRange GRAPH_CYCLES{"graph", "number of cycles", 1, GRAPH_MAX_POINTS, betweenWarning};
const ValueRange GRAPH_POINTS_PER_CYCLE{"graph", "number of points per cycle", 1, GRAPH_MAX_POINTS,
                                        betweenWarning};
const ValueRange GRAPH_TIME_SCALE{"graph", "time scale", 1, INT32_MAX, betweenWarning};
const RealRange SMITH_NORMALIZE{"Smith Chart", "normalize impedance in ohms", 0.001, REAL_NO_MAX,
                                betweenWarning};
const RealRange GRAPH_Y_END{"graph", "end of the y range", -REAL_NO_MAX, REAL_NO_MAX, betweenWarning};

const ValueRange SUBSET_COUNT{"graph", "number of series", 0, 64, betweenWarning};
const ValueRange SUBSET_CAPACITY{"graph", "number of points a series keeps", 0, GRAPH_MAX_POINTS,
                                 betweenWarning};
const ValueRange SUBSET_UNITS{"graph", "quantity of a series", 0, 14, betweenWarning};
const ValueRange SUBSET_FUND{"graph", "fundamental of a series in Hz", 0, 253000000, betweenWarning};
const ValueRange SUBSET_HARM{"graph", "harmonic of a series", 0, 255, betweenWarning};
const ValueRange SUBSET_STATE{"graph", "state of a series", 0, 4, betweenWarning};

std::vector<StoredSection> subsetListSections()
{
    std::vector<StoredSection> sections;
    for (const char* name : {"TimeGraphSS", "SmithChartSS", "TimeDomainMeasGraphSS", "TimeDomainTrigGraphSS"})
        sections.push_back({name,
                            true,
                            {wholeValue("NumSubsets", SUBSET_COUNT), textValue("SS#.Title"),
                             wholeValue("SS#.Capacity", SUBSET_CAPACITY),
                             wholeValue("SS#.Units", SUBSET_UNITS), wholeValue("SS#.Fund", SUBSET_FUND),
                             wholeValue("SS#.Harm", SUBSET_HARM), wholeValue("SS#.State", SUBSET_STATE)},
                            {}});
    return sections;
}

const RealRange PEAK_THRESHOLD{"Peak Locator", "peak threshold", 0, REAL_NO_MAX, betweenWarning};
const ValueRange SWEEP_DISP_UNITS{"Sweep Graph", "display units", 4, 9, betweenWarning};
