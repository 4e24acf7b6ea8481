#include "qtx2gui/source/regopts/GraphRules.h"

#include <cstdio>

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
