/*
 * Ties two measurement markers to plotted data. A marker stores a point index and the position
 * read at that index: moveMarkerTo and moveSelMarker change both, while placeOnData refreshes the
 * position of enabled markers from the index once new data is in. placeFirstBuild sets indexes
 * alone, so a later placeOnData has to supply the positions. The readout functions are static and
 * work from the graph's annotation list, whose first two entries must be the markers.
 */
#include "qtx2gui/source/graph/PEMarkerPair.h"

#include "common/sys/HRTimer.h"
#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/PESubsetList.h"

#include <algorithm>
#include <cstdio>

namespace {

// The default timer, so timer_ is set from construction on and moveSelMarker needs no null check.
class HRKeyTimer : public PEKeyTimer {
public:
    void start() override { timer_.start(); }
    double elapsedMs() const override { return timer_.elapsedMs(); }

private:
    HRTimer timer_;
};

std::string num(double v)
{
    return StringUtil::formatDouble(v, 1, 3);
}

std::string cutRow(std::string s)
{
    if (s.size() > PEMarkerPair::MAX_ROW)
        s.resize(PEMarkerPair::MAX_ROW);
    return s;
}

std::string markerText(const PEGraphAnnotation& m)
{
    return m.getText() + ": (" + num(m.getPos().x) + "," + num(m.getPos().y) + ")";
}

}  // namespace

PEMarkerPair::PEMarkerPair() : timer_(std::make_unique<HRKeyTimer>())
{
    markers_.setCapacity(MAX_MARKERS);
    for (int i = 0; i < MAX_MARKERS; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "M%d", i + 1);
        // owned_ keeps the markers alive while markers_ is handed plain pointers to them; owned_
        // is declared first, so it is destroyed after the list.
        owned_[static_cast<std::size_t>(i)] =
            std::make_unique<PEMarker>(0.0f, 0.0f, text, i == 0 ? SELECTED_COLOUR : OTHER_COLOUR, true);
        markers_.add(owned_[static_cast<std::size_t>(i)].get());
    }
}

PEMarkerPair::~PEMarkerPair() = default;

PEMarker* PEMarkerPair::getMarker(int i) const
{
    return static_cast<PEMarker*>(markers_.item(i));
}

bool PEMarkerPair::selectMarker(int i)
{
    const int n = getNumMarkers();
    if (i < 0 || i >= n)
        return false;
    bool changed = i != selMarker_;
    selMarker_ = i;
    for (int k = 0; k < n; ++k) {
        PEMarker* m = getMarker(k);
        const std::uint32_t colour = k == i ? SELECTED_COLOUR : OTHER_COLOUR;
        if (m->getColour() != colour) {
            m->setColour(colour);
            changed = true;
        }
    }
    PEMarker* sel = getMarker(i);
    if (!sel->isEnabled()) {
        sel->setEnabled(true);
        changed = true;
    }
    return changed;
}

void PEMarkerPair::moveMarkerTo(PEGraphAnnotation* p_marker, PEPoint pos, const PESubsetList* p_list) const
{
    if (!p_marker || !p_list || p_list->getNumSubsets() == 0)
        return;
    const int n = p_list->getMaxCount();
    if (n == 0)
        return;
    const PEPointBuffer& pts = p_list->getSubset(0)->getPoints();
    // Looks for the first place where x reaches or passes pos.x. With x values 10 and 20, pos.x 14
    // stops at index 1 and steps back to 0, as 4 is less than 6; pos.x 15 stays at 1. Right of all
    // points no place is found and index keeps n - 1.
    int index = n - 1;
    for (int i = 0; i < n; ++i) {
        if (pts.get(i).x >= pos.x && (i == 0 || pts.get(i - 1).x < pos.x)) {
            index = i;
            // The nearest point: the one before when it is closer (a tie takes the later one).
            if (i > 0 && pos.x - pts.get(i - 1).x < pts.get(i).x - pos.x)
                index = i - 1;
            break;
        }
    }
    p_marker->setPointIndex(index);
    p_marker->setPos(pts.get(index));
}

void PEMarkerPair::placeOnData(const PESubsetList* p_list, bool everySubset)
{
    if (!p_list || p_list->getNumSubsets() == 0)
        return;
    const int n = p_list->getMaxCount();
    if (n == 0)
        return;
    const int subsets = everySubset ? p_list->getNumSubsets() : 1;
    for (int s = 0; s < subsets; ++s) {
        const PEPointBuffer& pts = p_list->getSubset(s)->getPoints();
        for (int k = 0; k < getNumMarkers(); ++k) {
            PEMarker* m = getMarker(k);
            // A marker whose index lies past the data keeps its old position until enough points
            // have arrived.
            if (m->isEnabled() && m->getPointIndex() < n)
                m->setPos(pts.get(m->getPointIndex()));
        }
    }
}

bool PEMarkerPair::anyEnabled() const
{
    for (int k = 0; k < getNumMarkers(); ++k)
        if (getMarker(k)->isEnabled())
            return true;
    return false;
}

void PEMarkerPair::placeFirstBuild(const PESubsetList* p_list)
{
    const int capacity = p_list ? p_list->getMinCapacity() : 0;
    if (capacity <= 0)
        return;
    const int m = capacity / 2;
    // Capacity 100 gives indexes 50 and 51; capacity 1 gives 0 for both because of the clip.
    for (int k = 0; k < getNumMarkers(); ++k)
        getMarker(k)->setPointIndex(std::min(m + k, capacity - 1));
}

bool PEMarkerPair::moveSelMarker(int key, bool repeat, const PESubsetList* p_list, const KeyJump& jump)
{
    PEMarker* m = getSelMarker();
    if (!m || !m->isEnabled() || !p_list || p_list->getNumSubsets() == 0)
        return false;
    const int n = p_list->getMaxCount();
    if (n == 0)
        return false;
    const int index = m->getPointIndex();
    int target = -1;
    if (key == KEY_LEFT || key == KEY_RIGHT) {
        // The first press moves one point and clears the repeat state. The first repeat starts the
        // timer and still moves one; later repeats move one until more than 1000 ms have passed,
        // and then 1250 ms gives a step of 12.
        int step = 1;
        if (!repeat) {
            keyRepeat_ = false;
        } else if (!keyRepeat_) {
            keyRepeat_ = true;
            timer_->start();
        } else {
            const double ms = timer_->elapsedMs();
            if (ms > REPEAT_DELAY_MS)
                step = static_cast<int>(ms / REPEAT_STEP_MS);
        }
        // At either end target stays -1, so the key reports no move; elsewhere a long step is
        // clipped to the first or last point.
        if (key == KEY_LEFT && index > 0)
            target = std::max(0, index - step);
        else if (key == KEY_RIGHT && index < n - 1)
            target = std::min(n - 1, index + step);
    } else {
        keyRepeat_ = false;
        if (jump)
            target = jump(key);
    }
    if (target < 0 || target == index)
        return false;
    moveTo(m, target, p_list);
    return true;
}

// Sets index and position together so that they name the same point; the caller has checked that
// subset 0 exists.
void PEMarkerPair::moveTo(PEMarker* p_marker, int index, const PESubsetList* p_list)
{
    p_marker->setPointIndex(index);
    p_marker->setPos(p_list->getSubset(0)->getPoints().get(index));
}

void PEMarkerPair::setKeyTimer(std::unique_ptr<PEKeyTimer> timer)
{
    if (timer)
        timer_ = std::move(timer);
    // With the state cleared, the next repeat starts the new timer before its elapsed time is
    // read.
    keyRepeat_ = false;
}

std::array<std::string, 2> PEMarkerPair::readoutRows(const PEGraphAnnotationList& gphAnn)
{
    std::array<std::string, 2> rows{"||", "||"};
    if (!PE_ASSERT(gphAnn.getLength() >= 2, "gphAnn_.getLength() >= 2"))
        return rows;
    const PEGraphAnnotation* p_mk1 = gphAnn.graphItem(0);
    const PEGraphAnnotation* p_mk2 = gphAnn.graphItem(1);
    if (!PE_ASSERT(p_mk1 != nullptr, "p_mk1 != 0") || !PE_ASSERT(p_mk2 != nullptr, "p_mk2 != 0"))
        return rows;
    const bool on1 = p_mk1->isEnabled();
    const bool on2 = p_mk2->isEnabled();
    if (on1 && on2) {
        rows[1] = markerText(*p_mk1) + ", " + markerText(*p_mk2) + "||";
        // The difference is the first marker minus the second: y values 5 and 3 give 2. With fewer
        // than two markers enabled this row keeps its bare bars.
        rows[0] = p_mk1->getText() + " - " + p_mk2->getText() + ": (" +
                  num(static_cast<double>(p_mk1->getPos().y) - p_mk2->getPos().y) + ")||";
    } else if (on1) {
        rows[1] = markerText(*p_mk1) + "||";
    } else if (on2) {
        rows[1] = markerText(*p_mk2) + "||";
    }
    rows[0] = cutRow(rows[0]);
    rows[1] = cutRow(rows[1]);
    return rows;
}

void PEMarkerPair::writeReadout(ChartApi& chart, ChartHandle h, const PEGraphAnnotationList& gphAnn,
                                const std::string& row0)
{
    if (h == 0)
        return;
    const std::array<std::string, 2> rows = readoutRows(gphAnn);
    // The two entries of readoutRows go one row lower than their index. They are cut already,
    // while row0 arrives uncut.
    chart.setTextAt(h, e_cpBottomTexts, 0, cutRow(row0));
    chart.setTextAt(h, e_cpBottomTexts, 1, rows[0]);
    chart.setTextAt(h, e_cpBottomTexts, 2, rows[1]);
}
