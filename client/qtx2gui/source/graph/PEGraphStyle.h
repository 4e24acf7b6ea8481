#pragma once

#include <string>
#include <utility>

#include "qtx2gui/platform/chart/ChartApi.h"

class PESubsetList;

// What the graphs share beyond the named properties of the chart control.
namespace PEGraphStyle {

// The null point: a point at these coordinates is not drawn.
inline constexpr double NULL_DATA = -99999.0;
// The grid colour, COLORREF of red, green and blue 192 each.
inline constexpr int GRID_GREY = 0x00C0C0C0;
// Plain settings of the control that the graphs write by id.
inline constexpr int PROP_GRID_COLOUR = 2320;
inline constexpr int PROP_3016 = 3016;
inline constexpr int PROP_3017 = 3017;
inline constexpr int PROP_RIGHT_AXIS_3011 = 3011;
inline constexpr int PROP_SMITH_3800 = 3800;

// Writes each (id, value) in order.
template <std::size_t N>
void writeInts(ChartApi& chart, ChartHandle h, const std::pair<int, int> (&props)[N])
{
    for (const auto& [id, value] : props)
        chart.setInt(h, id, value);
}

// The y-axis label of a quantity code: "MHz" for 3, the unit name for the other codes 0 to 14, empty else.
std::string unitLabel(int units);
// The left and right y labels of a list of two or more unit runs: the right one of the last subset; the
// left one joins with ", " the other subsets' labels, in list order, that differ from the right one and are
// not already contained, as text, in the left label.
std::pair<std::string, std::string> splitUnitLabels(const PESubsetList& list);

}  // namespace PEGraphStyle
