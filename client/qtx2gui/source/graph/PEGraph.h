#pragma once

#include "qtx2gui/platform/chart/ChartApi.h"
#include "qtx2gui/source/graph/PEPoint.h"
#include "qtx2gui/source/regopts/GraphOpts.h"

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PESubsetList;

// One chart control inside a window of the application. The graph keeps what it needs to create the
// control again at any time (parent, client rectangle, title, options, subset list) and rebuilds it from
// scratch when its layout must change; between rebuilds it only rewrites the data. Before a control is
// destroyed its properties are stored in a block that the next control loads before the program's own
// settings, so the user's customisation survives rebuilds.
//
// Every operation that talks to the chart does nothing while there is no control; getters then give 0
// or false. UI thread only.
class PEGraph {
public:
    // Titles and labels keep at most MAX_LABEL characters, the status row MAX_STATUS.
    static constexpr std::size_t MAX_LABEL = 47;
    static constexpr std::size_t MAX_STATUS = 240;

    // `chart` is the library the graph talks to; null means the process's chart controls.
    PEGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
            PESubsetList* p_subsetList, ChartApi* chart = nullptr);
    explicit PEGraph(ChartApi* chart = nullptr);
    virtual ~PEGraph();
    PEGraph(const PEGraph&) = delete;
    PEGraph& operator=(const PEGraph&) = delete;

    virtual void appendPoints(const PESubsetList& newPoints) = 0;
    virtual void invalidate() { dirty_ = true; }
    virtual void moveWindow(int x, int y, int width, int height, bool repaint);
    virtual void show(bool visible);
    virtual void setNewData(bool flag) { newData_ = flag; }
    virtual bool isNewData() const { return newData_; }
    // Creates and configures the control (each graph, inside the rebuild frame).
    virtual void build() = 0;
    // Writes the subsets' points into the existing control, padded with the null point up to NumPts.
    virtual void plot();
    virtual void setNullData(double x, double y);
    virtual float getNullDataX() const;
    virtual float getNullDataY() const;
    virtual void setXScale(double minimum, double maximum, bool manual);
    virtual void setYScale(double minimum, double maximum, bool manual);
    // A null text sets nothing.
    virtual void setXLabel(const char* text);
    // Nothing when first is null; a null second is empty; a label "Hz" is written as "MHz".
    virtual void setYLabels(const char* first, const char* second);
    virtual void applyTitle();
    // A null text sets an empty subtitle.
    virtual void setSubTitle(const char* text);
    // Row 0 of the text rows: the status text (at most 240 characters) and "||" while shown, else empty.
    virtual void applyStatusText();

    // Stores the rectangle, then builds.
    void create(const ChartRect& rect);
    // When dirty: build if the rebuild flag is set, else plot; then clean.
    void update();
    // The options, NumPts cut to the graph's point limit.
    void setOpts(const GraphOpts& opts);
    GraphOpts getOpts() const { return GraphOpts(opts_); }
    void setRebuild(bool flag) { rebuild_ = flag; }
    bool isRebuild() const { return rebuild_; }
    void redraw();
    void destroyChart();
    void storeProps();
    void loadProps();
    // The chart's customisation dialog, then the chosen properties are stored.
    void customize();
    bool hasWindow() const;

    ChartHandle getChart() const { return m_hPE_; }
    const ChartParent& getParent() const { return parent_; }
    const ChartRect& getClientRect() const { return rect_; }
    void setClientRect(const ChartRect& rect) { rect_ = rect; }
    ChartApi& chartApi() const { return *p_chart_; }
    bool isFirstBuild() const { return firstBuild_; }
    void clearFirstBuild() { firstBuild_ = false; }
    PESubsetList* getSubsetList() const;
    void setTitle(const std::string& title) { title_ = title; }
    const std::string& getTitle() const { return title_; }

    // Sets manual y scaling and reads back the range the axis shows now.
    void setYScaleManual(double& minimum, double& maximum);
    PEPoint pixelToGraph(ChartPixel p) const;
    ChartPixel graphToPixel(PEPoint p) const;
    // The last mouse position over the control, in its client coordinates.
    ChartPixel getCursorPos() const;
    // The key record of the last key notification: key code, repeat count, flags.
    bool getHotSpot(std::array<int, 3>& record) const;

    void setNumPlotted(int n) { numPlotted_ = n; }
    int getNumPlotted() const { return numPlotted_; }
    void incNumPlotted() { ++numPlotted_; }
    void setStartIndex(int i) { startIndex_ = i; }
    int getStartIndex() const { return startIndex_; }
    void setStatusText(const std::string& text) { statusText_ = text; }
    const std::string& getStatusText() const { return statusText_; }
    void showStatusText(bool shown) { statusShown_ = shown; }
    bool isStatusShown() const { return statusShown_; }
    // The status row text as applyStatusText writes it.
    std::string statusRow() const;

    void formatElapsedStatus(const std::string& label, int elapsedMs, int transients, bool agc, int attnV,
                             int attnI, bool cal);
    void formatSampleStatus(int sample, const std::string& label, bool cal);

protected:
    // Rebuild frame, steps 1 to 3: stores the old control's properties and destroys it, creates the new
    // control, runs `onCreated` (settings that must precede the stored ones) and, unless this is the first
    // build, loads the stored properties and redraws. False when the control could not be created: the
    // graph then has no control and its rebuild flag stays set.
    bool beginBuild(int objectType, int controlId, const std::function<void()>& onCreated = {});
    // Rebuild frame, step 5: redraw, store the properties, clear the rebuild flag.
    void endBuild();

    // The most points per series the graph shows (setOpts cuts NumPts to it); unlimited unless set.
    void setPointLimit(int limit) { pointLimit_ = limit; }

    GraphOpts opts_;

private:
    // Tests read the state through a peer of their own.
    friend struct DataPeer;

    ChartApi* p_chart_;
    ChartHandle m_hPE_ = 0;
    ChartParent parent_;
    PESubsetList* p_subsetList_ = nullptr;
    ChartRect rect_;
    std::string title_;
    bool rebuild_ = true;
    bool dirty_ = true;
    std::optional<std::vector<std::uint8_t>> hProps_;
    int numPlotted_ = 0;
    int startIndex_ = 0;
    int pointLimit_ = INT_MAX;
    bool firstBuild_ = true;
    bool newData_ = false;
    std::string statusText_;
    bool statusShown_ = false;
};
