/*
 * Defines the limits that the graph and sweep option pages put on their numbers, along with the
 * text shown for a refused one. Each range carries a warning function that builds its text from
 * the range and, where needed, the refused value. The four graph records are assembled by
 * graphRanges from the point ranges defined above them, so the order of definitions matters.
 * graphRangesOf finds the record for a section name, and subsetListSections turns the same records
 * into descriptions of the stored series, so both use the same limits.
 */
#include "qtx2gui/source/regopts/GraphRules.h"

#include <cstdint>
#include <cstdio>

#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/SweepRules.h"

std::string graphPointsPageWarning()
{
    char text[96];
    std::snprintf(text, sizeof text, "The number of points range must be (2- %d)\n", GRAPH_MAX_POINTS);
    return text;
}

namespace {

// Both arguments are ignored: the page's text is the same whatever value was refused. They are
// there so that the function has the signature a ValueRange takes.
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

// Works for a range whose `what` reads on after "The": for SMOOTHING_WINDOW it gives "The
// smoothing window size must be between 1 and 8."
std::string displayValueWarning(const ValueRange& range, int64_t)
{
    return "The " + std::string(range.what) + " must be between " + std::to_string(range.min) + " and " +
           std::to_string(range.max) + ".";
}

// The refusal from the sweep rules comes first. The general range text is used only when those
// rules have no objection to the value, so a refused value always gets some text.
std::string sweepsToAverageWarning(const ValueRange& range, int64_t value)
{
    std::string text = sweepAvgRefusal(value);
    return text.empty() ? displayValueWarning(range, value) : text;
}

// These bounds are shared by all the graphs; only the quantity of a series differs from one graph
// to another.
constexpr int SUBSET_MAX_COUNT = 64;
constexpr int SUBSET_MAX_UNITS = 14;
constexpr int64_t SUBSET_MAX_FUND = 253000000;
constexpr int SUBSET_MAX_HARM = 255;
constexpr int SUBSET_MAX_STATE = 4;

// The ranges of a graph whose page is `page`, its points in `points`.
GraphRanges graphRanges(const char* optsSection, const char* subsetsSection, const char* page,
                        const ValueRange& points, int firstUnits = 0, int lastUnits = SUBSET_MAX_UNITS)
{
    // The initializers follow the order of the members of GraphRanges. Neighbours of the same type
    // could be swapped without a compile error, so a new member needs its entry at the same place
    // here. Point ranges come ready made, since each graph words its own; the rest differ only in
    // the page they name and in the quantities.
    return GraphRanges{
        optsSection,
        subsetsSection,
        points,
        {page, "number of cycles", 1, GRAPH_MAX_POINTS, betweenWarning},
        {page, "number of points per cycle", 1, GRAPH_MAX_POINTS, betweenWarning},
        {page, "time scale", 1, INT32_MAX, betweenWarning},
        {page, SMITH_NORMALIZE.what, SMITH_NORMALIZE.min, SMITH_NORMALIZE.max, betweenWarning},
        {page, "end of the y range", -REAL_NO_MAX, REAL_NO_MAX, betweenWarning},
        {page, "number of series", 0, SUBSET_MAX_COUNT, betweenWarning},
        {page, "number of points a series keeps", 0, GRAPH_MAX_POINTS, betweenWarning},
        {page, "quantity of a series", firstUnits, lastUnits, betweenWarning},
        {page, "fundamental of a series in Hz", 0, SUBSET_MAX_FUND, betweenWarning},
        {page, "harmonic of a series", 0, SUBSET_MAX_HARM, betweenWarning},
        {page, "state of a series", 0, SUBSET_MAX_STATE, betweenWarning},
    };
}

}  // namespace

const ValueRange TIME_PLOT_POINTS{"Time Plot", "number of points", 2, GRAPH_MAX_POINTS, graphPointsWarning};
const ValueRange SMITH_CHART_POINTS{"Smith Chart", "number of points", 1, GRAPH_MAX_POINTS,
                                    storedPointsWarning};
const RealRange SMITH_NORMALIZE{
    "Smith Chart", "normalize impedance in ohms", numericEditLeast(SMITH_NORMALIZE_DECIMALS),
    numericEditGreatest(SMITH_NORMALIZE_DIGITS, SMITH_NORMALIZE_DECIMALS), betweenWarning};

// Five digits and no decimals give 99999 as the greatest. The edit's limit is a real number, hence
// the cast to the whole type of the range.
const ValueRange PEAK_COUNT{"Peak Locator", "number of peaks", 0,
                            static_cast<int64_t>(numericEditGreatest(PEAK_COUNT_DIGITS, 0)),
                            displayValueWarning};
// The edit takes a sign, so the lower end is the greatest value negated.
const RealRange PEAK_THRESHOLD{
    "Peak Locator", "peak threshold", -numericEditGreatest(PEAK_THRESHOLD_DIGITS, PEAK_THRESHOLD_DECIMALS),
    numericEditGreatest(PEAK_THRESHOLD_DIGITS, PEAK_THRESHOLD_DECIMALS), betweenWarning};
const ValueRange SMOOTHING_WINDOW{"Smoothing", "smoothing window size", 1, 8, displayValueWarning};
const ValueRange SMOOTHING_PASSES{"Smoothing", "number of smoothing passes", 1, 5, displayValueWarning};
const ValueRange SWEEPS_TO_AVERAGE{"Averaging", "number of sweeps to average", 0, 100,
                                   sweepsToAverageWarning};
const ValueRange SWEEP_DISP_UNITS{"Sweep Graph", "display units", SWEEP_FIRST_DISP_UNITS,
                                  SWEEP_LAST_DISP_UNITS, betweenWarning};

const ValueRange TD_MEAS_GRAPH_POINTS{"Time Domain Measurement", "number of points", 1, GRAPH_MAX_POINTS,
                                      betweenWarning};
const ValueRange TD_TRIG_GRAPH_POINTS{"Time Domain Trigger", "number of points", 1, GRAPH_MAX_POINTS,
                                      betweenWarning};

// graphRanges copies the point range and the limits of SMITH_NORMALIZE, so these records must stay
// below both: objects initialized at run time in one source file are set up in the order of their
// definitions.
const GraphRanges TIME_PLOT_RANGES =
    graphRanges(TIME_GRAPH_OPTS_SECTION, "TimeGraphSS", TIME_PLOT_POINTS.page, TIME_PLOT_POINTS,
                TIME_PLOT_FIRST_QUANTITY, TIME_PLOT_LAST_QUANTITY);
// First and last quantity are the same, so a stored series with any other quantity is out of
// range.
const GraphRanges SMITH_CHART_RANGES =
    graphRanges(SMITH_CHART_OPTS_SECTION, "SmithChartSS", SMITH_CHART_POINTS.page, SMITH_CHART_POINTS,
                SMITH_CHART_QUANTITY, SMITH_CHART_QUANTITY);
const GraphRanges TD_MEAS_GRAPH_RANGES =
    graphRanges(TD_MEAS_GRAPH_OPTS_SECTION, "TimeDomainMeasGraphSS", TD_MEAS_GRAPH_POINTS.page,
                TD_MEAS_GRAPH_POINTS, TD_FIRST_QUANTITY, TD_LAST_QUANTITY);
const GraphRanges TD_TRIG_GRAPH_RANGES =
    graphRanges(TD_TRIG_GRAPH_OPTS_SECTION, "TimeDomainTrigGraphSS", TD_TRIG_GRAPH_POINTS.page,
                TD_TRIG_GRAPH_POINTS, TD_FIRST_QUANTITY, TD_LAST_QUANTITY);

const GraphRanges& graphRangesOf(const std::string& section)
{
    // Built on the first call and kept until the program ends, so the reference returned for an
    // unknown section stays valid like that of the four graphs.
    static const ValueRange OTHER_POINTS{"View Options", "number of points", 1, GRAPH_MAX_POINTS,
                                         betweenWarning};
    static const GraphRanges OTHER = graphRanges("", "", OTHER_POINTS.page, OTHER_POINTS);
    // Only the part after the last backslash is compared: "0\SmithChartSS" becomes "SmithChartSS",
    // and a name without a backslash is taken whole. The comparison is sensitive to case.
    const std::size_t slash = section.rfind('\\');
    const std::string name = slash == std::string::npos ? section : section.substr(slash + 1);
    for (const GraphRanges* p_graph :
         {&TIME_PLOT_RANGES, &SMITH_CHART_RANGES, &TD_MEAS_GRAPH_RANGES, &TD_TRIG_GRAPH_RANGES})
        if (name == p_graph->optsSection || name == p_graph->subsetsSection)
            return *p_graph;
    return OTHER;
}

std::vector<StoredSection> subsetListSections()
{
    std::vector<StoredSection> sections;
    for (const GraphRanges* p_graph :
         {&TIME_PLOT_RANGES, &SMITH_CHART_RANGES, &TD_MEAS_GRAPH_RANGES, &TD_TRIG_GRAPH_RANGES}) {
        const GraphRanges& r = *p_graph;
        // Titles are free text and have no range. The other entries take theirs from the graph's
        // record, so a changed limit there reaches the stored series too.
        sections.push_back({r.subsetsSection,
                            true,
                            {wholeValue("NumSubsets", r.subsetCount), textValue("SS#.Title"),
                             wholeValue("SS#.Capacity", r.subsetCapacity),
                             wholeValue("SS#.Units", r.subsetUnits), wholeValue("SS#.Fund", r.subsetFund),
                             wholeValue("SS#.Harm", r.subsetHarm), wholeValue("SS#.State", r.subsetState)},
                            {}});
    }
    return sections;
}
