#pragma once

#include <string>

#include "qtx2gui/source/regopts/ValueRange.h"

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
