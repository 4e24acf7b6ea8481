/*
 * Draws one sweep as a curve over frequency, with markers and optional peak labels, and maps keys
 * to peaks for the selected marker. configure() must run before the first build(): it copies the
 * sweep settings and sizes both the label list and the annotation list that markers and labels
 * share. build() then takes axis, titles and subtitle from that copy and the units from the subset
 * list. The peak cursor ties firstPeak(), nextPeak() and the key handler together; it counts the
 * locator's peaks, while the values handed out are data indexes.
 */
#include "qtx2gui/source/graph/PESweepGraph.h"

#include <algorithm>
#include <cstdint>

#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PEGraphStyle.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/graph/QuantityNames.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/spectral/PeakLocator.h"

using namespace PEGraphStyle;

namespace {

std::string sweepNum(double v)
{
    return StringUtil::formatDouble(v, 1, 3);
}

// A frequency of the sweep in MHz as the sweep runs it: one to three decimals where they show it, more (up to
// whole hertz) where three would round it to another frequency (a 500 Hz step is not "0.001").
std::string sweepMHz(uint32_t hz)
{
    return StringUtil::formatFreq(hz, StringUtil::e_funitsMHz, 1, 6, true);
}

std::string sweepTitle(int units)
{
    // Codes 4, 5 and 7 read the title table, so 4 gives "Voltage Sweep" and 7 gives "Impedance
    // Sweep". Watts (8) and dBm (9) share one title, and phase (6) falls to the plain default.
    switch (units) {
    case 4:
    case 5:
    case 7:
        return std::string(QUANTITY_TITLES[units]) + " Sweep";
    case 8:
    case 9:
        return "Power Spectral Density";
    default:
        return "Sweep";
    }
}

}  // namespace

PESweepGraph::PESweepGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
                           PESubsetList* p_subsetList, PeakLocator* p_locator, ChartApi* chart)
    : PEMarkerGraph(title, rect, parent, p_subsetList, chart, false), p_locator_(p_locator)
{}

PESweepGraph::~PESweepGraph() = default;

void PESweepGraph::configure(SweepCfgObj& cfg, const SweepGraphOpts& opts)
{
    cfg_ = cfg;
    annotatePeaks_ = opts.isAnnotatePeaksEn();
    // The list holds plain pointers to the objects labels_ owns, so it is emptied before those
    // objects are destroyed.
    labelList_.clear();
    labels_.clear();
    int labels = 0;
    // With annotation off or no locator the count stays 0, and the annotation list below gets room
    // for the markers alone.
    if (annotatePeaks_ && p_locator_)
        labels = static_cast<int>(PEAK_COUNT.nearest(p_locator_->getOpts().getNumPeaks()));
    labelList_.setCapacity(labels);
    for (int i = 0; i < labels; ++i) {
        labels_.push_back(std::make_unique<PEGraphAnnotation>(0, 0.0f, 0.0f, "", 0));
        labels_.back()->setEnabled(true);
        labelList_.add(labels_.back().get());
    }
    // Markers and labels go into the same list, so it needs room for both: a marker capacity of 2
    // and 5 labels make 7.
    gphAnn_.setCapacity(markers_.markers().getCapacity() + labelList_.getCapacity());
    peakCursor_ = 0;
}

void PESweepGraph::setFrequencyAxis()
{
    if (!getChart())
        return;
    // The configuration is in hertz and the axis in MHz: 13560000 becomes 13.56.
    setXScale(cfg_.getStartFreq() / 1000000.0, cfg_.getStopFreq() / 1000000.0, true);
    setXLabel("Frequency (MHz)");
}

int PESweepGraph::numPeaks() const
{
    return p_locator_ ? p_locator_->getNumPeaks() : 0;
}

int PESweepGraph::firstPeak()
{
    if (numPeaks() == 0)
        return -1;
    // Going back to 0 and advancing at once makes the next nextPeak() return the second peak. With
    // a single peak the cursor wraps to 0 again.
    peakCursor_ = 0;
    advancePeakCursor();
    return p_locator_->getPeakIndex(0);
}

int PESweepGraph::nextPeak()
{
    if (numPeaks() == 0)
        return -1;
    // The locator may now hold fewer peaks than when the cursor last moved: a cursor of 4 with 3
    // peaks restarts at 0.
    if (peakCursor_ >= numPeaks())
        peakCursor_ = 0;
    const int index = p_locator_->getPeakIndex(peakCursor_);
    advancePeakCursor();
    return index;
}

void PESweepGraph::advancePeakCursor()
{
    const int n = numPeaks();
    if (n > 0)
        peakCursor_ = peakCursor_ + 1 >= n ? 0 : peakCursor_ + 1;
}

bool PESweepGraph::moveSelMarker(int key, bool repeat)
{
    // The function turns a jump key into a data index. It gives -1 both for other keys and for a
    // jump without peaks, so the two cases look the same to moveSelMarkerBy().
    return moveSelMarkerBy(key, repeat, [this](int k) {
        if (k == PEMarkerPair::KEY_UP)
            return firstPeak();
        if (k == KEY_A || k == KEY_P)
            return nextPeak();
        return -1;
    });
}

void PESweepGraph::build()
{
    if (!beginSeriesBuild(CONTROL_ID))
        return;
    PESubsetList* p_list = getSubsetList();
    setFrequencyAxis();
    // The y axis is set to automatic on the first build alone, so a later build keeps the scale
    // then in force.
    if (isFirstBuild())
        setYScale(0, 0, false);
    plot();
    static constexpr std::pair<int, int> STYLE[] = {
        {2185, 1}, {3653, 1}, {2632, 0}, {3022, 0}, {2180, 0}, {PROP_GRID_COLOUR, GRID_GREY},
        {2155, 1}, {3290, 1}, {2623, 0},
    };
    writeInts(chartApi(), getChart(), STYLE);
    applyUnitsTitle(sweepTitle, "Sweep");

    const std::string range = sweepMHz(cfg_.getStartFreq()) + " to " + sweepMHz(cfg_.getStopFreq()) + "MHz, ";
    const std::string sub = cfg_.getStepMode() == e_qtxStepModeLinear
                                ? range + sweepMHz(cfg_.getStepFreq()) + "MHz Step"
                                : range + "Logarithmic Step";
    setSubTitle(sub.c_str());

    placeMarkersAndLabels();
    // A y label makes sense for a single unit; a missing list, no series or several unit runs
    // blank it. The code is checked before it indexes the 15 unit names.
    if (p_list && p_list->getNumUnitRuns() == 1) {
        const int u = p_list->getSubset(0)->getUnits();
        setYLabels(isQuantityCode(u) ? UNIT_NAMES[u] : "", "");
    } else {
        setYLabels("", "");
    }
    endBuild();
}

void PESweepGraph::addLabelAnnotations()
{
    PESubsetList* p_list = getSubsetList();
    const PESubset* p_ss = p_list ? p_list->getSubset(0) : nullptr;
    if (!annotatePeaks_ || !p_ss || !p_locator_)
        return;
    // The locator can report more peaks than labels were made for: with 8 peaks and 5 labels the
    // first 5 are labelled.
    const int count = std::min(p_locator_->getNumPeaks(), labelList_.getCapacity());
    for (int i = 0; i < count; ++i) {
        const int d = p_locator_->getPeakIndex(i);
        PEGraphAnnotation* p_label = labelList_.graphItem(i);
        // A peak without a valid data index gets no label, and the remaining peaks are still
        // handled.
        if (d < 0 || !p_label)
            continue;
        const PEPoint p = p_ss->getPoints().get(d);
        p_label->setEnabled(true);
        p_label->setPos(p);
        p_label->setPointIndex(d);
        p_label->setType(PEAK_LABEL_TYPE);
        p_label->setText(sweepNum(p.x).c_str());
        gphAnn_.add(p_label);
    }
}
