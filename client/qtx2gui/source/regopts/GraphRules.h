#pragma once

#include <string>
#include <vector>

#include "qtx2gui/source/regopts/ValueRange.h"

struct StoredSection;

// The ranges of the graph view-option pages and of the sweep display pages, with their warnings. Each is the
// range its page takes: the limits its controls are configured with here (the digits of an edit, the
// entries of a list) and the page's own check.

// The time plot and the Smith chart keep at most this many points per series.
constexpr int GRAPH_MAX_POINTS = 20000;
// The warning both point pages show for a number of points they refuse. It names 2 as the lower end (a
// history's) on the Smith Chart page too, whose single-point display takes 1.
std::string graphPointsPageWarning();
// The quantities the Time Plot page offers for a series: the codes 3 ("Frequency") to 14 ("Rfl Power").
constexpr int TIME_PLOT_FIRST_QUANTITY = 3;
constexpr int TIME_PLOT_LAST_QUANTITY = 14;
// The quantities the Time Domain Measurement page offers for a series: the codes 4 ("Voltage") to 8 ("Power").
// The time-domain trigger plot's series are those its view makes from the record: voltage or current.
constexpr int TD_FIRST_QUANTITY = 4;
constexpr int TD_LAST_QUANTITY = 8;
// The one quantity of a Smith chart series: 7 ("Impedance"); the page offers no choice.
constexpr int SMITH_CHART_QUANTITY = 7;
// "No. Points:" of the Time Plot page: 2 to 20000.
extern const ValueRange TIME_PLOT_POINTS;
// "No. Points:" of the Smith Chart page: 1 (the single-point display) to 20000. Its warning, which a recalled
// setup's refusal shows, names that range.
extern const ValueRange SMITH_CHART_POINTS;
// "Data Normalized to ... Ohms" of the Smith Chart page: an edit of 3 whole digits and 6 decimals without a
// sign, so 0.000001 to 999.999999 (the page takes 0 or an empty edit as 50).
constexpr int SMITH_NORMALIZE_DIGITS = 3;
constexpr int SMITH_NORMALIZE_DECIMALS = 6;
extern const RealRange SMITH_NORMALIZE;

// "No. Peaks:" of the Peak Locator page: five digits without a sign, 0 to 99999.
constexpr int PEAK_COUNT_DIGITS = 5;
extern const ValueRange PEAK_COUNT;
// "Peak Threshold:" of the Peak Locator page ("PeakThreshold", dB): 3 whole digits and 3 decimals with a
// sign, -999.999 to 999.999.
constexpr int PEAK_THRESHOLD_DIGITS = 3;
constexpr int PEAK_THRESHOLD_DECIMALS = 3;
extern const RealRange PEAK_THRESHOLD;
// The Smoothing page's lists: a window size of 1 to 8 points and 1 to 5 passes, an entry for each.
extern const ValueRange SMOOTHING_WINDOW;
extern const ValueRange SMOOTHING_PASSES;
// "No. Sweeps to Average:" of the Averaging page: three digits without a sign, at most 100.
constexpr int SWEEPS_TO_AVERAGE_DIGITS = 3;
extern const ValueRange SWEEPS_TO_AVERAGE;
// The sweep graph's display units ("DispUnits"): an index of the unit-name table, 4 (volts) to 9 (dBm), as the
// Graph Options page's list and the view's menu offer them.
constexpr int SWEEP_FIRST_DISP_UNITS = 4;
constexpr int SWEEP_LAST_DISP_UNITS = 9;
extern const ValueRange SWEEP_DISP_UNITS;

// The ranges of the stored values of one graph, each named with the graph's page: its view options (the
// points its page takes, or the plot's 1 to GRAPH_MAX_POINTS where no page edits them; the cycles and points
// per cycle a plot is drawn with; its time scale; the reference impedance, as the Smith Chart page takes it;
// the ends of the y ranges, any finite value a float holds) and its stored series ("NumSubsets", then
// "SS<n>." keys from 0: at most 64 series, each keeping at most 20000 points, its quantity one its page
// offers (the time plot's 3 to 14, the Smith chart's 7, the time-domain plots' 4 to 8), its fundamental a frequency the receiver tracks (0 is none), its harmonic and
// state indexes of the frequency selection page's lists).
struct GraphRanges {
    const char* optsSection;
    const char* subsetsSection;
    ValueRange points;
    ValueRange cycles;
    ValueRange pointsPerCycle;
    ValueRange timeScale;
    RealRange normalize;
    RealRange yEnd;
    ValueRange subsetCount;
    ValueRange subsetCapacity;
    ValueRange subsetUnits;
    ValueRange subsetFund;
    ValueRange subsetHarm;
    ValueRange subsetState;
};
// The time plot, the Smith chart and the two time-domain plots.
extern const GraphRanges TIME_PLOT_RANGES;
extern const GraphRanges SMITH_CHART_RANGES;
extern const GraphRanges TD_MEAS_GRAPH_RANGES;
extern const GraphRanges TD_TRIG_GRAPH_RANGES;
// The graph whose view options or series a section keeps (its name with or without the instance prefix:
// "TimeGraphOpts", "0\SmithChartSS"). A section that is none of theirs gets the ranges of a plot no page
// edits, named with the "View Options" sheet.
const GraphRanges& graphRangesOf(const std::string& section);
// The points of the time-domain plots, which their pages do not edit.
extern const ValueRange TD_MEAS_GRAPH_POINTS;
extern const ValueRange TD_TRIG_GRAPH_POINTS;

// The stored series of the four graphs, each with its graph's ranges.
std::vector<StoredSection> subsetListSections();
