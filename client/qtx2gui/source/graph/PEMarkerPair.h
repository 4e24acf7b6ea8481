#pragma once

#include "qtx2gui/platform/chart/ChartApi.h"
#include "qtx2gui/source/graph/PEAnnotationList.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class PESubsetList;

// The timer that paces marker movement while a key repeats; tests give a fake.
class PEKeyTimer {
public:
    virtual ~PEKeyTimer() = default;
    virtual void start() = 0;
    virtual double elapsedMs() const = 0;
};

// The two measurement markers of the sweep and time-domain graphs: creation, selection, placement on the
// data, movement by keys and the readout rows under the chart. The pair owns its markers; the graph lists
// them first in its annotation list.
class PEMarkerPair {
public:
    static constexpr int MAX_MARKERS = 2;
    // The selected marker is drawn red (COLORREF of red 220), the other black.
    static constexpr std::uint32_t SELECTED_COLOUR = 220;
    static constexpr std::uint32_t OTHER_COLOUR = 0;
    // Virtual-key codes of the arrow keys.
    static constexpr int KEY_LEFT = 0x25;
    static constexpr int KEY_UP = 0x26;
    static constexpr int KEY_RIGHT = 0x27;
    static constexpr int KEY_DOWN = 0x28;
    // A key held longer than this moves the marker by elapsed ms / REPEAT_STEP_MS points per repeat.
    static constexpr double REPEAT_DELAY_MS = 1000.0;
    static constexpr double REPEAT_STEP_MS = 100.0;
    // Readout rows keep at most this many characters.
    static constexpr std::size_t MAX_ROW = 249;

    // For keys other than the arrows left and right: the data index to jump to, or -1 for no move.
    using KeyJump = std::function<int(int key)>;

    // Markers "M1" (red) and "M2" (black) at (0, 0) with symbols, both disabled; marker 0 selected.
    PEMarkerPair();
    ~PEMarkerPair();
    PEMarkerPair(const PEMarkerPair&) = delete;
    PEMarkerPair& operator=(const PEMarkerPair&) = delete;

    int getNumMarkers() const { return markers_.getLength(); }
    // Null for an index outside the markers.
    PEMarker* getMarker(int i) const;
    PEMarker* getSelMarker() const { return getMarker(selMarker_); }
    const PEGraphAnnotationList& markers() const { return markers_; }

    // Nothing for an index outside the markers. Otherwise marker i becomes the selected one, is enabled and
    // red, the others black. True when anything changed that shows (the index, a marker's enabled flag or
    // colour), so the graph redraws also when the selected index stayed the same.
    bool selectMarker(int i);

    // Puts the marker on the first point of subset 0 at or right of pos.x (whose predecessor lies left of
    // it), else on the last point; nothing without subsets or points.
    void moveMarkerTo(PEGraphAnnotation* p_marker, PEPoint pos, const PESubsetList* p_list) const;
    // Each enabled marker whose index is below the largest point count takes the point at its index:
    // from subset 0, or from every subset in turn (the last one's point stays).
    void placeOnData(const PESubsetList* p_list, bool everySubset);
    bool anyEnabled() const;
    // First build: point indexes m and m + 1, m half the smallest capacity, each at most capacity - 1.
    void placeFirstBuild(const PESubsetList* p_list);

    // Moves the selected, enabled marker by a key (the caller checks that its chart exists). Left and
    // right step by 1, or while the key repeats for more than a second by elapsed ms / 100; other keys
    // reset the repeat state and jump where `jump` says. True when the marker moved.
    bool moveSelMarker(int key, bool repeat, const PESubsetList* p_list, const KeyJump& jump = {});
    void setKeyTimer(std::unique_ptr<PEKeyTimer> timer);

    // Rows 1 and 2 of the readout from the first two entries of the graph's annotation list.
    static std::array<std::string, 2> readoutRows(const PEGraphAnnotationList& gphAnn);
    // Rows 0 (given), 1 and 2 to the chart's text rows, in this order.
    static void writeReadout(ChartApi& chart, ChartHandle h, const PEGraphAnnotationList& gphAnn,
                             const std::string& row0);

private:
    void moveTo(PEMarker* p_marker, int index, const PESubsetList* p_list);

    std::array<std::unique_ptr<PEMarker>, MAX_MARKERS> owned_;
    PEGraphAnnotationList markers_;
    int selMarker_ = 0;
    std::unique_ptr<PEKeyTimer> timer_;
    bool keyRepeat_ = false;
};
