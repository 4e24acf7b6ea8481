#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/CView.h"
#include "qtx2gui/source/graph/PEPoint.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/spectral/SweepSubset.h"
#include "qtx2gui/source/timedomain/TdSubset.h"

class CQTXGUIDoc;
class CStdGraphPropertySheet;
class CTdGraphPropertySheet;
class GraphOpts;
class PEGraph;
class PESmithChart;
class PESubsetList;
class PESweepGraph;
class PETdGraph;
class PETimeGraph;
class StdCfgObj;
class StdDataset;
class StdTableView;
class SweepPeakTableView;
class TableView;
struct StdRecord;

// The data view of a capture document: a table, a tracking time plot, a sweep graph, a Smith chart or a
// time-domain plot, chosen by the user and by the document's acquisition kind. The document tells it of new
// data and changed settings through update hints only.
class CQTXGUIView : public CScrollView {
    // Tests read the state through a peer of their own.
    friend struct ShellPeer;

public:
    enum GraphType {
        e_graphTable = 0,
        e_graphStdTime = 1,
        e_graphSweep = 2,
        e_graphSmith = 3,
        e_graphTd = 4
    };
    enum TableKind { e_tableStdFT = 0, e_tableSweepPeak = 1, e_tableLast = 2 };
    static constexpr int NUM_GRAPHS = 5;
    static constexpr int TIME_PLOT_ID = 115;
    static constexpr int SWEEP_GRAPH_ID = 117;
    static constexpr int SMITH_CHART_ID = 121;
    static constexpr int TD_GRAPH_ID = 210;
    static constexpr int TD_GRAPH_ID_2 = 208;
    static constexpr int SMITH_SCROLL_LIMIT = 1000;

    CQTXGUIView();
    ~CQTXGUIView() override;

    CQTXGUIDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnDraw(CDC* dc) override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;

    // Operations the document calls.
    void rebuildForMode();
    void resetAveragePower();
    void applySweepGraphOpts(const SweepGraphOpts& opts);
    // Reads the view options from the registry again; a Smith chart on show follows them.
    void reloadViewOptions();
    // A time-domain start took the stored options: those the sheet applied are in force, not waiting for a
    // restart of the capture.
    void tdOptionsTaken();
    void getSweepGraphOpts(SweepGraphOpts& out) const { out.copy(sweepGraphOpts_); }
    void setSweepGraphOpts(const SweepGraphOpts& opts) { sweepGraphOpts_.copy(opts); }
    void resetTimePlot();
    void redrawData();
    bool isActive() const { return isActive_; }
    int getLastArcId() const;

    // Dataset selection (tracking).
    bool canSelectDataset() const;
    void cyclePrevious();
    void cycleNext();
    void cycleLeastRecent();
    void cycleMostRecent();
    void setDataset(int n);
    int firstDatasetNum() const;
    int lastDatasetNum() const;

    // A chart's notification (control id, code).
    void onChartNotify(int controlId, int code);

    // The tracking table.
    StdTableView* getStdTable() const;
    // The value a time plot shows for a record by its units code (the fundamental's record for units 11).
    static double timePlotValue(int units, const StdRecord& rec, const StdRecord* p_fundRec);

protected:
    // The sweep sheet's Graph Options page forgets the sweep graph, which goes with this view.
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnContextMenu(CWnd* wnd, POINT screenPoint) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnMouseWheel(UINT flags, short delta, POINT screenPoint) override;
    // The frame timer: the data redraw held back since the last frame.
    void OnTimer(UINT_PTR id) override;

private:
    // The clock, in milliseconds, that paces the drawing of data to frames: the steady clock; and what learns of
    // each frame's draw of the shown data (table or graph): nothing. Defined in a file of their own
    // (CQTXGUIViewClock.cpp): a program that links definitions of its own paces its frames by those.
    static int64_t frameClockMs();
    void frameDrawn();
    // The graph a new view shows first: the table, or the tracking graph shown last in any view. Defined in a file
    // of its own (CQTXGUIViewLastGraph.cpp): a program that links a definition of its own starts its views by that.
    static int& lastGraphType();
    void registerCommands();
    void registerPanes();
    bool isSweepMode() const;
    bool isTdMode() const;
    void loadViewOptions();
    void showTable();
    void showTimePlot();
    void showSweepGraph();
    void showSmithChart();
    void showTdGraph();
    void showGraph(int type);
    void fitToWindow();
    void configureTimePlot();
    void configureSmithChart();
    void configureSweepGraph();
    void configureTdGraph();
    void drawTimePlot();
    void drawSmithChart();
    void drawSmithPoints();
    void drawSmithSample();
    void drawSweepGraph();
    void drawTdGraph(bool rebuild);
    void drawTable(CDC* dc);
    void redrawDataset();
    // Data hints redraw at most once a display frame: at once when the last redraw is a frame old (or now
    // is set), else once when the frame ends.
    void redrawWithinFrame(bool now);
    void openGraphOptions();
    // The marker dialog on the shown sweep graph or time-domain plot.
    void openMarkers(PEGraph* p_graph);
    void openPopup(POINT screenPoint);
    void runPopupCommand(UINT id);
    // Keys on the sweep graph: arrows, A, P, Z move the selected marker, 1 and 2 select one, E switches
    // the selected one on or off and selects the first other enabled one. True when handled.
    bool sweepKey(UINT key, UINT flags);
    void setSweepProgress(bool show, int position);
    void setTdProgress(bool show, int position);
    void getSweepSettings(SweepCfgObj& cfg, PeakLocatorOpts& peaks, SmoothingOpts& smoothing);
    void addSmithPoint(PESubset& series, StdDataset& ds, StdCfgObj& cfg, double z0);
    void chooseSweepUnits(int units);
    void followNewestDataset();

    int numTdSubsets_ = 0;
    bool isActive_ = false;
    int tableView_ = e_tableStdFT;
    std::unique_ptr<TableView> p_tables_[e_tableLast];
    CFont boldFont_;
    CFont normalFont_;
    int graphType_ = e_graphTable;
    PEGraph* p_graphs_[NUM_GRAPHS] = {};
    std::unique_ptr<StdDataset> p_dataset_;
    std::unique_ptr<CStdGraphPropertySheet> p_propsStdGraph_;
    int datasetNum_ = 0;
    PEPoint cursorPos_;
    bool timePlotResetPending_ = false;
    SweepGraphOpts sweepGraphOpts_;
    SweepSubset sweepSubset_;
    bool newSweepData_ = true;
    std::unique_ptr<CTdGraphPropertySheet> p_propsTdGraph_;
    TdSubset tdSubset_;
    static constexpr UINT_PTR FRAME_TIMER_ID = 0x7F21;
    static constexpr int64_t FRAME_MS = 16;  // one frame at 60 Hz
    int64_t lastDataDrawMs_ = -FRAME_MS;
    bool frameDrawPending_ = false;
};
