#pragma once

#include <memory>
#include <vector>

#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/source/graph/PEMarkerGraph.h"

class PeakLocator;
class SweepGraphOpts;

// The latest sweep: one curve over frequency in MHz (subset 0 of the sweep subset's list), two measurement
// markers with their readout, and optionally a label on each peak the sweep subset's locator found.
class PESweepGraph : public PEMarkerGraph {
public:
    static constexpr int CONTROL_ID = 117;
    static constexpr int PEAK_LABEL_TYPE = 37;
    // Keys beyond the arrows: "A" and "P" jump to the next peak, "Z" only resets the key repeat.
    static constexpr int KEY_A = 'A';
    static constexpr int KEY_P = 'P';
    static constexpr int KEY_Z = 'Z';

    PESweepGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
                 PESubsetList* p_subsetList, PeakLocator* p_locator, ChartApi* chart = nullptr);
    ~PESweepGraph() override;

    // Takes the sweep configuration and the peak annotation flag; sizes the peak labels to the locator's
    // NumPeaks (with annotation on) and the annotation list to the markers and labels; the peak cursor
    // returns to the first peak. Must run before the first build.
    void configure(SweepCfgObj& cfg, const SweepGraphOpts& opts);

    void build() override;

    virtual void setFrequencyAxis();
    // The data index of the highest peak (the cursor then points at the second), -1 without peaks.
    virtual int firstPeak();
    // The data index of the peak at the cursor, then the cursor moves on (from the last back to the first);
    // a cursor past the peaks of a new sweep starts again at the first. -1 without peaks.
    virtual int nextPeak();
    virtual void advancePeakCursor();

    // Arrows left and right step; up jumps to the highest peak, "A" and "P" to the next one. Only with a
    // control. True when the marker moved.
    bool moveSelMarker(int key, bool repeat);

    int getPeakCursor() const { return peakCursor_; }

protected:
    // With annotate peaks, a label on each peak the locator found (at most the label list's capacity).
    void addLabelAnnotations() override;

private:
    int numPeaks() const;

    SweepCfgObj cfg_;
    PeakLocator* p_locator_;
    int peakCursor_ = 0;
    bool annotatePeaks_ = false;
    std::vector<std::unique_ptr<PEGraphAnnotation>> labels_;
    PEGraphAnnotationList labelList_;
};
