#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// Property ids of the chart control, with the meaning the graphs give them. Ids the control is given
// that are not listed are kept (and read back, and stored in the property block) but change nothing.
enum ChartPropId {
    e_cpMainTitle = 2105,  // text
    e_cpSubTitle = 2110,  // text
    e_cpNumSubsets = 2115,  // int: number of series
    e_cpNumPoints = 2120,  // int: points kept per series; appending beyond it drops the oldest
    e_cpSubsetLabels = 2125,  // indexed text: the legend's title of series i
    e_cpXData = 2135,  // point values: x of point j of series i
    e_cpYData = 2140,  // point values: y of point j of series i
    e_cpKeyRecord = 2612,  // read: 3 ints, virtual-key code, repeat count, key flags (0x4000 repeat)
    e_cpBottomTexts = 2631,  // indexed text: rows under the plot, "left|centre|right"
    e_cpCursorPos = 2637,  // read: 2 ints, last mouse position in client coordinates
    e_cpXAxisLabel = 3000,  // text
    e_cpYAxisLabel = 3005,  // text: the left y axis
    e_cpYScaleControl = 3050,  // int: 0 automatic, 3 manual (bit 0 minimum, bit 1 maximum)
    e_cpYMin = 3055,  // double; reads back the range shown, also when automatic
    e_cpYMax = 3060,  // double; likewise
    e_cpPlotMethod = 3090,  // int: 2 draws points only, anything else lines
    e_cpRightAxisSubsets = 3225,  // int: the last n series are plotted against the right y axis
    e_cpGraphAnnColours = 3236,  // ints: COLORREF 0x00BBGGRR per annotation
    e_cpXAxisAnnColours = 3237,  // ints
    e_cpGraphAnnTextSize = 3242,  // int: size of the annotation text buffer (kept only)
    e_cpXAxisAnnTextSize = 3243,  // int (kept only)
    e_cpGraphAnnTypes = 3246,  // ints: 0 hidden, 10 marker text, 12 marker with symbol, 37 peak label
    e_cpRightYAxisLabel = 3255,  // text
    e_cpNullDataY = 3268,  // double: a point with this y is not drawn
    e_cpSubsetPointTypes = 3270,  // ints: symbol of series i
    e_cpSubsetLineTypes = 3271,  // ints: line style of series i
    e_cpAppendY = 3276,  // doubles: one y per series, appended after e_cpAppendX
    e_cpGraphAnnX = 3291,  // doubles
    e_cpGraphAnnY = 3292,  // doubles
    e_cpGraphAnnTexts = 3293,  // text: the annotations' texts separated by tabs
    e_cpXAxisAnnX = 3297,  // doubles
    e_cpXAxisAnnTexts = 3298,  // text: separated by tabs
    e_cpXScaleControl = 3615,  // int: as e_cpYScaleControl
    e_cpXMin = 3620,  // double; reads back the range shown
    e_cpXMax = 3625,  // double; likewise
    e_cpNullDataX = 3656,  // double: a point with this x is not drawn
    e_cpAppendX = 3658,  // doubles: one x per series for the next e_cpAppendY
};

// A property value as the control keeps it: a list of ints, a list of doubles, a text, or indexed texts.
struct ChartPropValue {
    enum Kind { e_ints, e_doubles, e_text, e_texts };
    Kind kind = e_ints;
    std::vector<int> ints;
    std::vector<double> doubles;
    std::string text;
    std::map<int, std::string> texts;

    bool operator==(const ChartPropValue&) const = default;
};

// What the customisation dialog sets beyond the titles and ranges.
struct ChartCustom {
    enum Grid { e_gridNone = 0, e_gridY = 1, e_gridX = 2, e_gridBoth = 3 };
    int grid = e_gridBoth;

    bool operator==(const ChartCustom&) const = default;
};

// Every property a control was given, by id.
class ChartPropertyStore {
public:
    void setInts(int id, std::span<const int> values);
    void setDoubles(int id, std::span<const double> values);
    void setText(int id, std::string text);
    // Sets entry `index` (0 or above) of an indexed text; a property of another kind is replaced.
    void setTextAt(int id, int index, std::string text);
    void erase(int id) { props_.erase(id); }
    void clear() { props_.clear(); }

    const ChartPropValue* find(int id) const;
    bool contains(int id) const { return props_.count(id) != 0; }

    // The first value, converted between int and double; `def` when there is none.
    int getInt(int id, int def) const;
    double getDouble(int id, double def) const;
    std::string getText(int id) const;
    std::string getTextAt(int id, int index) const;
    // Highest index + 1 of an indexed text (0 when none).
    int textCount(int id) const;
    std::vector<int> intArray(int id) const;
    std::vector<double> doubleArray(int id) const;

    // Fill all of `out`; false when the property holds fewer numbers (or none).
    bool getInts(int id, std::span<int> out) const;
    bool getDoubles(int id, std::span<double> out) const;

    const std::map<int, ChartPropValue>& all() const { return props_; }

    // Properties that belong in a stored block: not data points, annotations, readout rows or input state.
    static bool isBlockProperty(int id);

    // The block form: a versioned text of the block properties and the customisation, numbers in the
    // "C" locale. parseBlock accepts only a complete, well-formed block: it then sets `props` to the
    // block's properties and `custom` to its customisation; on failure both are unchanged.
    std::vector<std::uint8_t> storeBlock(const ChartCustom& custom) const;
    static bool parseBlock(std::span<const std::uint8_t> block, ChartPropertyStore& props,
                           ChartCustom& custom);

private:
    std::map<int, ChartPropValue> props_;
};
