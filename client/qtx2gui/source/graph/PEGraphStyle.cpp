/*
 * Turns unit codes into axis labels and divides a subset list's labels between the left and right
 * axes.
 */
#include "qtx2gui/source/graph/PEGraphStyle.h"

#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/graph/QuantityNames.h"

std::string PEGraphStyle::unitLabel(int units)
{
    if (units == 3)
        return "MHz";
    return isQuantityCode(units) ? UNIT_NAMES[units] : "";
}

std::pair<std::string, std::string> PEGraphStyle::splitUnitLabels(const PESubsetList& list)
{
    const int n = list.getNumSubsets();
    // Also keeps n - 1 below from becoming a negative index.
    if (n == 0)
        return {};
    const std::string right = unitLabel(list.getSubset(n - 1)->getUnits());
    std::string left;
    for (int i = 0; i < n - 1; ++i) {
        const std::string label = unitLabel(list.getSubset(i)->getUnits());
        // The containment test works on text, not whole labels: "dB" is skipped once the left
        // label holds "dBm". An empty label counts as contained, so it adds no stray comma.
        if (label == right || left.find(label) != std::string::npos)
            continue;
        if (!left.empty())
            left += ", ";
        left += label;
    }
    return {left, right};
}
