#pragma once

#include <string>
#include <vector>

#include "qtx2gui/source/regopts/ValueRange.h"

struct StoredSection;

// The ranges of the graph view-option pages and of the sweep display pages, with their warnings.

// The time plot and the Smith chart keep at most this many points per series.
constexpr int GRAPH_MAX_POINTS = 20000;
// The warning both point pages show for a number of points they refuse. It names 2 as the lower end (a
// history's) on the Smith Chart page too, whose single-point display takes 1.
std::string graphPointsPageWarning();
// "No. Points:" of the Time Plot page: 2 to 20000.
extern const ValueRange TIME_PLOT_POINTS;
// "No. Points:" of the Smith Chart page: 1 (the single-point display) to 20000. Its warning, which a recalled
// setup's refusal shows, names that range.
extern const ValueRange SMITH_CHART_POINTS;
// "No. Peaks:" of the Peak Locator page: its five-digit field, 0 to 99999.
extern const ValueRange PEAK_COUNT;
// The Smoothing page's choices: a window size of 1 to 8 points and 1 to 5 passes.
extern const ValueRange SMOOTHING_WINDOW;
extern const ValueRange SMOOTHING_PASSES;
// "No. Sweeps to Average:" of the Averaging page: 0 to 100.
extern const ValueRange SWEEPS_TO_AVERAGE;

// The view options of the graphs that no page bounds: the time-domain plots' points (their pages do not edit
// them; the plot keeps at most GRAPH_MAX_POINTS), the cycles and points per cycle a plot is drawn with, its
// time scale, the Smith chart's reference impedance ("Normalize", ohms, above 0 as its page takes it) and the
// ends of the y ranges (any finite value a float holds).
extern const ValueRange TD_GRAPH_POINTS;
extern const ValueRange GRAPH_CYCLES;
extern const ValueRange GRAPH_POINTS_PER_CYCLE;
extern const ValueRange GRAPH_TIME_SCALE;
extern const RealRange SMITH_NORMALIZE;
extern const RealRange GRAPH_Y_END;

// The stored series of a graph ("TimeGraphSS", "SmithChartSS", "TimeDomainMeasGraphSS",
// "TimeDomainTrigGraphSS"; "NumSubsets", then "SS<n>." keys from 0): at most 64 series, each keeping at most
// 20000 points, its quantity an index of the unit-name table (0 to 14), its fundamental a frequency the
// receiver tracks (0 is none), its harmonic and state indexes of the frequency selection page's lists.
extern const ValueRange SUBSET_COUNT;
extern const ValueRange SUBSET_CAPACITY;
extern const ValueRange SUBSET_UNITS;
extern const ValueRange SUBSET_FUND;
extern const ValueRange SUBSET_HARM;
extern const ValueRange SUBSET_STATE;
std::vector<StoredSection> subsetListSections();

// "Peak Threshold" of the Peak Locator page ("PeakThreshold"): not below 0 (a rise and a fall).
extern const RealRange PEAK_THRESHOLD;
// The sweep graph's display units ("DispUnits"): an index of the unit-name table, 4 (volts) to 9 (dBm), as the
// Sweep Graph page's list and the view's menu offer them.
extern const ValueRange SWEEP_DISP_UNITS;
