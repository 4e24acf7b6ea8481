/*
 * Shows one document as a table or as one of four charts, chosen by the document's mode and the
 * last tracking display. A document hint reaches OnUpdate, which rebuilds the display or asks for
 * a redraw; data redraws are spaced by a frame timer and end in the draw method of the current
 * display. The show methods create a chart on first use, configure it and then draw, and drawing
 * relies on that order. The tracking table and the charts read through one working dataset, while
 * the sweep chart and the peak table share one sweep subset.
 */
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/util/Complex.h"
#include "marncomm/source/MCTimestamp.h"
#include "qtx/source/QuantityMath.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/platform/window/CCmdUI.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/CMenu.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/MeasQuantity.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/docfmt/ArcCSVFile.h"
#include "qtx2gui/source/graph/PESmithChart.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/graph/PESweepGraph.h"
#include "qtx2gui/source/graph/PETdGraph.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CDatasetDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CMarkerDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CPeakLocatorPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmoothingPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdGraphPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepGraphPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTdGraphPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"
#include "qtx2gui/source/ui/qtxview/CChildFrame.h"
#include "qtx2gui/source/ui/qtxview/StdTableView.h"
#include "qtx2gui/source/ui/qtxview/SweepPeakTableView.h"

using namespace shell_ids;

namespace {

constexpr int STD_WORK_RECORDS = 255;
constexpr int WHEEL_CTRL = 0x0008;  // MK_CONTROL

ChartRect clientChartRect(const CWnd* wnd)
{
    RECT rc{};
    wnd->GetClientRect(&rc);
    return ChartRect{0, 0, rc.right - rc.left, rc.bottom - rc.top};
}

// Converts hertz to megahertz before formatting, so 13560000 is formatted as 13.56.
std::string fundLabel(uint32_t hz)
{
    return StringUtil::formatDouble(static_cast<double>(hz) / 1000000.0, 1, 6);
}

// Appends series with the same title, units, fundamental, harmonic and state but with room for
// `capacity` points; the points themselves are not carried over. It does not clear `to`, so a
// caller that wants a replacement clears it first.
void copySeries(PESubsetList& to, const PESubsetList& from, int capacity)
{
    for (int i = 0; i < from.getNumSubsets(); ++i) {
        const PESubset* p_s = from.getSubset(i);
        to.addSubset(p_s->getTitle(), capacity, p_s->getUnits(), p_s->getFund(), p_s->getHarm(),
                     p_s->getState());
    }
}

}  // namespace

// The tables and option sheets must exist before reloadViewOptions, which dereferences the sheets.
// No chart is made here: the show methods create them when first needed.
CQTXGUIView::CQTXGUIView()
{
    p_tables_[e_tableStdFT] = std::make_unique<StdTableView>();
    // The peak table points at the view's own sweep subset, the one the sweep chart also draws
    // from, so both displays show the same series and peaks.
    p_tables_[e_tableSweepPeak] = std::make_unique<SweepPeakTableView>(&sweepSubset_);
    auto* p_std = static_cast<StdTableView*>(p_tables_[e_tableStdFT].get());
    p_std->setToolLinkSource([] { return QTXMngr::getInstance()->isTL(); });
    p_std->setLastArcIdSource([this] { return getLastArcId(); });
    boldFont_.CreateFont(10, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 32, "MS Sans Serif");
    normalFont_.CreateFont(10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 32, "MS Sans Serif");
    graphType_ = lastGraphType();
    p_dataset_ = std::make_unique<StdDataset>(STD_WORK_RECORDS);
    p_propsStdGraph_ = std::make_unique<CStdGraphPropertySheet>("View Options", this, 0);
    p_propsTdGraph_ = std::make_unique<CTdGraphPropertySheet>("View Time Domain Options", this, 0);
    reloadViewOptions();
    registerCommands();
    registerPanes();
}

// The view owns its charts through raw pointers. They are deleted in the destructor's body, while
// the sweep and time-domain subsets that two of them point into still exist.
CQTXGUIView::~CQTXGUIView()
{
    for (PEGraph*& p_graph : p_graphs_) {
        delete p_graph;
        p_graph = nullptr;
    }
}

// The document's sweep sheet may still hold a pointer to this view's sweep chart from
// openGraphOptions. It is taken back before the chart goes, but only when it is this view's chart,
// so that a pointer to another one stays.
void CQTXGUIView::OnDestroy()
{
    CQTXGUIDoc* p_doc = GetDocument();
    CSweepPropertySheet* p_sheet = p_doc != nullptr ? p_doc->getSweepSheet() : nullptr;
    auto* p_page = p_sheet != nullptr
                       ? static_cast<CSweepGraphPage*>(p_sheet->getPage(CSweepPropertySheet::e_pageGraph))
                       : nullptr;
    if (p_page != nullptr && p_page->getGraph() != nullptr && p_page->getGraph() == p_graphs_[e_graphSweep])
        p_page->setGraph(nullptr);
    CScrollView::OnDestroy();
}

// Null when the view has no document or one of another class, which is why callers that can run
// without a document test the result.
CQTXGUIDoc* CQTXGUIView::GetDocument() const
{
    return dynamic_cast<CQTXGUIDoc*>(CScrollView::GetDocument());
}

StdTableView* CQTXGUIView::getStdTable() const
{
    return static_cast<StdTableView*>(p_tables_[e_tableStdFT].get());
}

bool CQTXGUIView::isSweepMode() const
{
    CQTXGUIDoc* p_doc = GetDocument();
    return p_doc != nullptr && p_doc->isSweepMode();
}

bool CQTXGUIView::isTdMode() const
{
    CQTXGUIDoc* p_doc = GetDocument();
    return p_doc != nullptr && p_doc->isTdMode();
}

int CQTXGUIView::getLastArcId() const
{
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    return ::getLastArcId();
}

// ---------------------------------------------------------------------------------------------------
// Commands, popups and panes

void CQTXGUIView::registerCommands()
{
    onCommand(ID_VIEW_TABLE_TRK, [this] {
        // Nothing happens when the table is already the current display, which spares a rebuild.
        if (graphType_ != e_graphTable && !isTdMode())
            showTable();
    });
    onUpdate(ID_VIEW_TABLE_TRK, [this](CCmdUI* ui) {
        if (isTdMode()) {
            ui->Enable(FALSE);
            ui->SetRadio(FALSE);
            return;
        }
        ui->Enable(TRUE);
        ui->SetText(isSweepMode() ? "&Peaks (SP)" : "&Table (TRK)");
        ui->SetRadio(graphType_ == e_graphTable);
    });
    onCommand(ID_VIEW_TIME_PLOT_TRK, [this] {
        if (isTdMode())
            return;
        if (isSweepMode()) {
            if (graphType_ != e_graphSweep)
                showSweepGraph();
        } else if (graphType_ != e_graphStdTime) {
            // Choosing the time plot while another tracking display is up switches to it; choosing
            // it again goes through rebuildForMode, which configures the plot afresh and starts it
            // from its first index.
            showTimePlot();
        } else {
            rebuildForMode();
        }
    });
    onUpdate(ID_VIEW_TIME_PLOT_TRK, [this](CCmdUI* ui) {
        if (isSweepMode()) {
            ui->Enable(TRUE);
            ui->SetText("&Sweep (SP)");
            ui->SetRadio(graphType_ == e_graphSweep);
        } else if (isTdMode()) {
            ui->Enable(FALSE);
            ui->SetRadio(FALSE);
        } else {
            ui->Enable(TRUE);
            ui->SetText("Time &Plot (TRK)");
            ui->SetRadio(graphType_ == e_graphStdTime);
        }
    });
    onCommand(ID_VIEW_SMITH_CHART, [this] {
        if (graphType_ != e_graphSmith && !isTdMode())
            showSmithChart();
    });
    onUpdate(ID_VIEW_SMITH_CHART, [this](CCmdUI* ui) {
        const bool trk = !isSweepMode() && !isTdMode();
        ui->Enable(trk);
        ui->SetRadio(trk && graphType_ == e_graphSmith);
    });
    onCommand(ID_SWEEP_VIEW_PEAKS, [this] {
        if (isSweepMode())
            showTable();
    });
    onUpdate(ID_SWEEP_VIEW_PEAKS, [this](CCmdUI* ui) { ui->Enable(isSweepMode()); });
    const UINT unitIds[] = {ID_SWEEP_UNITS_VOLTAGE,   ID_SWEEP_UNITS_CURRENT, ID_SWEEP_UNITS_PHASE_DEG,
                            ID_SWEEP_UNITS_IMPEDANCE, ID_SWEEP_UNITS_WATTS,   ID_SWEEP_UNITS_DBM};
    for (int i = 0; i < 6; ++i) {
        // The order of unitIds must follow the unit numbers 4 to 9: index 2, the phase entry,
        // gives 6. The same numbers appear in runPopupCommand, so both places change together.
        const int units = 4 + i;
        onUpdate(unitIds[i], [this, units](CCmdUI* ui) {
            ui->Enable(isSweepMode());
            ui->SetCheck(sweepGraphOpts_.getDispUnits() == units ? 1 : 0);
        });
    }
    // Sent as an ordinary command only Phase(Deg) has a handler, which redraws the data.
    onCommand(ID_SWEEP_UNITS_PHASE_DEG, [this] { redrawData(); });
    onCommand(ID_VIEW_GRAPH_OPTIONS, [this] { openGraphOptions(); });
    // Exactly opposite to the dataset commands: graph options are off while a single stored
    // dataset can be chosen.
    onUpdate(ID_VIEW_GRAPH_OPTIONS, [this](CCmdUI* ui) { ui->Enable(!canSelectDataset()); });
    onCommand(ID_VIEW_MARKERS, [this] {
        PEGraph* p_graph = graphType_ == e_graphTd      ? p_graphs_[e_graphTd]
                           : graphType_ == e_graphSweep ? p_graphs_[e_graphSweep]
                                                        : nullptr;
        // The pointer is null in the other displays and also for a chart that has not been created
        // yet.
        if (p_graph == nullptr)
            return;
        openMarkers(p_graph);
    });
    onUpdate(ID_VIEW_MARKERS, [this](CCmdUI* ui) {
        ui->Enable((isSweepMode() && graphType_ == e_graphSweep) || (isTdMode() && graphType_ == e_graphTd));
    });
    auto datasetRule = [this](CCmdUI* ui) { ui->Enable(canSelectDataset()); };
    onCommand(ID_CYCLE_PREVIOUS, [this] { cyclePrevious(); });
    onCommand(ID_CYCLE_NEXT, [this] { cycleNext(); });
    onCommand(ID_CYCLE_LEAST_RECENT, [this] { cycleLeastRecent(); });
    onCommand(ID_CYCLE_MOST_RECENT, [this] { cycleMostRecent(); });
    onCommand(ID_VIEW_DATASET_TRK, [this] {
        if (isSweepMode() || isTdMode())
            return;
        CDatasetDlg dlg(this);
        // The dialog is given the range of datasets that can be chosen now; setDataset then does
        // the redraw and holds a number that is too high at the last sample.
        dlg.setRange(firstDatasetNum(), lastDatasetNum());
        if (dlg.DoModal() == IDOK)
            setDataset(dlg.getDataset());
    });
    // One rule serves the five dataset commands, so they are enabled and disabled together.
    for (UINT id :
         {ID_CYCLE_PREVIOUS, ID_CYCLE_NEXT, ID_CYCLE_LEAST_RECENT, ID_CYCLE_MOST_RECENT, ID_VIEW_DATASET_TRK})
        onUpdate(id, datasetRule);
    // These commands share a full rebuild because changed options can alter the series and the
    // number of points, not just the values drawn.
    for (UINT id : {ID_TD_VIEW_OPTS_APPLIED, ID_VIEW_REBUILD_1, ID_VIEW_REBUILD_2})
        onCommand(id, [this] { rebuildForMode(); });
}

void CQTXGUIView::registerPanes()
{
    onUpdate(ID_INDICATOR_SCAN, [this](CCmdUI* ui) {
        CQTXGUIDoc* p_doc = GetDocument();
        if (p_doc != nullptr && p_doc->isScanning()) {
            ui->SetText("SCAN");
            return;
        }
        // Not idle before the scanner has left the window's stopped scan.
        Scanner* p_scanner = QTXMngr::getInstance()->getScanner();
        // A run number of 0 is left out so that a window without a run cannot match the scanner's
        // stopping run. Otherwise the window shows the stopping text just as long as the scanner
        // names its last run.
        const bool ending = p_doc != nullptr && p_scanner != nullptr && p_doc->getLastRun() != 0 &&
                            p_scanner->stoppingRun() == p_doc->getLastRun();
        ui->SetText(ending ? CChildFrame::SCAN_STOPPING_TEXT : "IDLE");
    });
    onUpdate(ID_INDICATOR_MODE, [this](CCmdUI* ui) {
        CQTXGUIDoc* p_doc = GetDocument();
        if (p_doc == nullptr)
            return;
        const bool readOnly = QTXMngr::getInstance()->isReadOnlyMode();
        std::string text;
        switch (p_doc->getScanMode()) {
        case CQTXGUIDoc::e_smodeTrigger: {
            // The trigger state is the running capture's: an idle window neither waits for an event nor
            // collects one, whatever the last capture left it at.
            const int state = p_doc->isScanning() ? p_doc->getTriggerState() : 2;
            // State 0 waits for the trigger and 1 collects the event; any other value, such as the
            // 2 used for an idle window, gives the plain text.
            text = state == 0 ? "TRIG-WAIT" : state == 1 ? "TRIG-EVENT" : "TRIG";
            if (readOnly)
                text += "(RO)";
            break;
        }
        case CQTXGUIDoc::e_smodeSweep:
            text = "SWEEP";
            break;
        case CQTXGUIDoc::e_smodeTd:
            text = "TIME-DOMAIN";
            break;
        default:
            text = readOnly ? "FREE(RO)" : "FREE";
            break;
        }
        ui->SetText(text);
    });
    onUpdate(ID_INDICATOR_CONT, [this](CCmdUI* ui) {
        CQTXGUIDoc* p_doc = GetDocument();
        ui->Enable(p_doc != nullptr && p_doc->isContinuous());
    });
    onUpdate(ID_INDICATOR_CAL, [](CCmdUI* ui) { ui->Enable(TRUE); });
    onUpdate(ID_INDICATOR_AVG, [this](CCmdUI* ui) {
        CQTXGUIDoc* p_doc = GetDocument();
        const int n = p_doc != nullptr ? p_doc->getAvgWindow() : 0;
        // A window below 2 averages nothing, so it is shown as off.
        ui->SetText(n >= 2 ? "AVG " + std::to_string(n) : std::string("AVG OFF"));
    });
    onUpdate(ID_INDICATOR_DEEMBED, [this](CCmdUI* ui) {
        CQTXGUIDoc* p_doc = GetDocument();
        // In sweep and time-domain mode the pane is left as it stands, since de-embedding is read
        // from the tracking configuration.
        if (p_doc == nullptr || isSweepMode() || isTdMode())
            return;
        ui->SetText("DEEMBED");
        ui->Enable(p_doc->getStdContents()->getStdCfgObj()->isDeembedEnabled());
    });
    onUpdate(ID_INDICATOR_CURSOR, [this](CCmdUI* ui) {
        std::string x = "0";
        std::string y = "0";
        // The time plot's x is a sample count, so it is rounded up to a whole number: 12.3 reads
        // as 13. Sweep and Smith coordinates keep decimals, and the table and the time-domain plot
        // show (0,0).
        if (graphType_ == e_graphStdTime) {
            x = std::to_string(static_cast<int>(std::ceil(cursorPos_.x)));
            y = StringUtil::formatDouble(cursorPos_.y, 1, 3);
        } else if (graphType_ == e_graphSweep || graphType_ == e_graphSmith) {
            x = StringUtil::formatDouble(cursorPos_.x, 1, 3);
            y = StringUtil::formatDouble(cursorPos_.y, 1, 3);
        }
        ui->SetText("(" + x + "," + y + ")");
    });
    onUpdate(ID_INDICATOR_UNUSED_1, [](CCmdUI*) {});
    onUpdate(ID_INDICATOR_UNUSED_2, [](CCmdUI*) {});
}

void CQTXGUIView::OnContextMenu(CWnd* wnd, POINT screenPoint)
{
    (void)wnd;
    openPopup(screenPoint);
}

void CQTXGUIView::openPopup(POINT screenPoint)
{
    CMenu menu;
    // The menu follows the document's mode rather than the display on show, so a sweep's peak
    // table and its chart offer the same popup.
    const UINT id = isSweepMode() ? IDR_POPUP_SP : isTdMode() ? IDR_POPUP_TD : IDR_POPUP_TRK;
    if (!menu.LoadMenu(id))
        return;
    CWnd* p_owner = AfxGetMainWnd();
    // TPM_RETURNCMD makes the call return the chosen ID instead of sending a command, which lets
    // runPopupCommand decide where each choice goes. A result of 0 means that the menu was
    // dismissed.
    const UINT chosen = static_cast<UINT>(
        menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPoint.x,
                                           screenPoint.y, p_owner != nullptr ? p_owner : this));
    if (chosen != 0)
        runPopupCommand(chosen);
}

// A rebuild is needed rather than a redraw, because the units enter the set-up of both the sweep
// subset and the chart. As rebuildForMode picks the chart in sweep mode, a peak table on show
// gives way to it.
void CQTXGUIView::chooseSweepUnits(int units)
{
    sweepGraphOpts_.setDispUnits(units);
    rebuildForMode();
}

// Sends a popup choice to the place that can handle it. Window commands are posted to the
// notifier, unit choices are applied directly because most of them have no command handler in this
// view, and the rest are sent to the view as ordinary commands.
void CQTXGUIView::runPopupCommand(UINT id)
{
    switch (id) {
    case ID_WINDOW_NEW:
    case ID_WINDOW_CASCADE:
    case ID_WINDOW_TILE_HORZ:
        getNotifier().postMessage(WM_COMMAND, id, 0);
        return;
    case ID_SWEEP_UNITS_VOLTAGE:
        chooseSweepUnits(4);
        return;
    case ID_SWEEP_UNITS_CURRENT:
        chooseSweepUnits(5);
        return;
    case ID_SWEEP_UNITS_PHASE_DEG:
        chooseSweepUnits(6);
        return;
    case ID_SWEEP_UNITS_IMPEDANCE:
        chooseSweepUnits(7);
        return;
    case ID_SWEEP_UNITS_WATTS:
        chooseSweepUnits(8);
        return;
    case ID_SWEEP_UNITS_DBM:
        chooseSweepUnits(9);
        return;
    default:
        SendMessage(WM_COMMAND, id, 0);
        return;
    }
}

// ---------------------------------------------------------------------------------------------------
// Building the displays

void CQTXGUIView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    // The option pages take the document's configuration first, since the rebuild reads its series
    // from those pages.
    loadViewOptions();
    rebuildForMode();
}

void CQTXGUIView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView)
{
    // The view counts as active only when it is itself the one being activated; a message about
    // another view clears the flag.
    isActive_ = activate && activateView == this;
    CScrollView::OnActivateView(activate, activateView, deactiveView);
}

// Reads the stored options of the tracking, time-domain and sweep displays again. It runs from the
// constructor and must therefore not depend on a document; the part that does is in
// loadViewOptions.
void CQTXGUIView::reloadViewOptions()
{
    for (int i = 0; i < CStdGraphPropertySheet::NUM_PAGES; ++i)
        p_propsStdGraph_->getGraphPage(i)->loadRecords();
    for (int i = 0; i < CTdGraphPropertySheet::NUM_PAGES; ++i)
        p_propsTdGraph_->getGraphPage(i)->loadRecords();
    sweepGraphOpts_.load();
    tellOutOfRange(sweepGraphOpts_);
    // A Smith chart on show takes the options just read (a recalled setup): its reference impedance, its title.
    if (graphType_ == e_graphSmith && p_graphs_[e_graphSmith] != nullptr) {
        configureSmithChart();
        drawSmithChart();
    }
}

// Clears the sheet's modified flag once its options are in use. While it is set, drawTdGraph takes
// the options as new and restarts a running time-domain capture.
void CQTXGUIView::tdOptionsTaken()
{
    p_propsTdGraph_->getTdCfgOpts()->getTdCfgObj().setModified(false);
}

// Passes the document's configuration to the option pages of the current mode. Sweep mode needs
// nothing here, because getSweepSettings reads the sweep sheet and the document when the display
// is set up.
void CQTXGUIView::loadViewOptions()
{
    CQTXGUIDoc* p_doc = GetDocument();
    if (p_doc == nullptr)
        return;
    if (!isSweepMode() && !isTdMode()) {
        StdCfgObj cfg;
        p_doc->getStdContents()->getStdCfg(cfg);
        for (int i = 0; i < CStdGraphPropertySheet::NUM_PAGES; ++i)
            p_propsStdGraph_->getGraphPage(i)->setStdCfg(cfg);
    } else if (isTdMode()) {
        TdCfgOpts opts;
        p_doc->getTdContents()->copyTdCfgOpts(opts);
        p_propsTdGraph_->getGraphPage(0)->setTdCfgOpts(opts);
    }
}

// Chooses the display from the mode: sweep and time-domain mode have their own chart, while
// tracking returns to the remembered type. Since the sweep and time-domain charts do not overwrite
// that type, going from a Smith chart to a sweep and back brings the Smith chart up again.
void CQTXGUIView::rebuildForMode()
{
    graphType_ = isSweepMode() ? e_graphSweep : isTdMode() ? e_graphTd : lastGraphType();
    switch (graphType_) {
    case e_graphTable:
        setSweepProgress(false, 0);
        showTable();
        break;
    case e_graphStdTime:
        showTimePlot();
        break;
    case e_graphSweep:
        showSweepGraph();
        break;
    case e_graphSmith:
        showSmithChart();
        break;
    case e_graphTd:
        showTdGraph();
        break;
    default:
        Invalidate();
        break;
    }
}

// Shows the chart in slot `type` and hides the others that exist. Counting starts at 1 because
// slot 0 stands for the table, so a call with 0 hides the charts and leaves the view's own surface
// to the table.
void CQTXGUIView::showGraph(int type)
{
    for (int t = 1; t < NUM_GRAPHS; ++t) {
        if (p_graphs_[t] != nullptr)
            p_graphs_[t]->show(t == type);
    }
}

// Ties the view's scale to its client area, so that a chart fills the window. The table instead
// sets scroll sizes from its own extent in showTable.
void CQTXGUIView::fitToWindow()
{
    RECT rc{};
    GetClientRect(&rc);
    if (CFrameWnd* p_frame = GetParentFrame())
        p_frame->RecalcLayout();
    SetScaleToFitSize(SIZE{rc.right - rc.left, rc.bottom - rc.top});
}

// Sets up the table that fits the mode: peaks in a sweep, components in tracking. It records the
// table as the last display in both cases, so after a sweep's peak table was opened, tracking
// comes up with its table too.
void CQTXGUIView::showTable()
{
    showGraph(0);
    graphType_ = e_graphTable;
    lastGraphType() = e_graphTable;
    CQTXGUIDoc* p_doc = GetDocument();
    CClientDC dc(this);
    if (isSweepMode()) {
        SweepCfgObj cfg;
        PeakLocatorOpts peaks;
        SmoothingOpts smoothing;
        getSweepSettings(cfg, peaks, smoothing);
        sweepSubset_.setup(cfg, peaks, smoothing, sweepGraphOpts_.getDispUnits());
        // The table has three rows more than there are peaks to show: 5 peaks give 8 rows.
        p_tables_[e_tableSweepPeak]->setRowCount(&dc, peaks.getNumPeaks() + 3);
        tableView_ = e_tableSweepPeak;
    } else {
        // A tracking table has no sweep or time-domain capture to follow: neither bar of an earlier mode stays.
        setSweepProgress(false, 0);
        setTdProgress(false, 0);
        StdCfgObj cfg;
        if (p_doc != nullptr)
            p_doc->getStdContents()->getStdCfg(cfg);
        tableView_ = e_tableStdFT;
        // Three rows more than the tones here as well: 4 tones give 7. Without a document the
        // default configuration is used.
        p_tables_[e_tableStdFT]->setRowCount(&dc, cfg.getNumTones() + 3);
    }
    TableView* p_table = p_tables_[tableView_].get();
    p_table->setBoldFont(&boldFont_);
    p_table->setFont(&normalFont_);
    // The size is asked for after the rows and the fonts are set, so that the scroll range belongs
    // to the table as it will be drawn.
    SetScrollSizes(MM_TEXT, p_table->getSize());
    Invalidate();
}

void CQTXGUIView::showTimePlot()
{
    graphType_ = e_graphStdTime;
    lastGraphType() = e_graphStdTime;
    setSweepProgress(false, 0);
    setTdProgress(false, 0);
    fitToWindow();
    if (p_graphs_[e_graphStdTime] == nullptr) {
        // The chart reports mouse and key events through this callback, which captures the view.
        // That holds because the view owns the chart and deletes it in its own destructor.
        ChartParent parent{widget(), [this](int id, int code) { onChartNotify(id, code); }};
        p_graphs_[e_graphStdTime] =
            new PETimeGraph("Time Plot (TRK)", clientChartRect(this), parent, TIME_PLOT_ID);
    }
    showGraph(e_graphStdTime);
    // Configuring clears the series and start index, and the draw then fills the chart again from
    // the document's stored samples.
    configureTimePlot();
    drawTimePlot();
    Invalidate();
}

void CQTXGUIView::showSmithChart()
{
    graphType_ = e_graphSmith;
    lastGraphType() = e_graphSmith;
    setSweepProgress(false, 0);
    setTdProgress(false, 0);
    fitToWindow();
    if (p_graphs_[e_graphSmith] == nullptr) {
        ChartParent parent{widget(), [this](int id, int code) { onChartNotify(id, code); }};
        p_graphs_[e_graphSmith] =
            new PESmithChart("Smith Chart - Normalized to 50 Ohms", clientChartRect(this), parent);
    }
    // The other charts are hidden before this one is configured and drawn; the Smith chart keeps
    // its object between visits and only its series and options are renewed.
    showGraph(e_graphSmith);
    configureSmithChart();
    drawSmithChart();
    Invalidate();
}

void CQTXGUIView::showSweepGraph()
{
    graphType_ = e_graphSweep;
    setSweepProgress(true, 0);
    fitToWindow();
    if (p_graphs_[e_graphSweep] == nullptr) {
        ChartParent parent{widget(), [this](int id, int code) { onChartNotify(id, code); }};
        // The chart receives pointers into sweepSubset_, so a refresh of the subset changes what
        // the chart shows without copying points over.
        p_graphs_[e_graphSweep] = new PESweepGraph("Sweep", clientChartRect(this), parent,
                                                   &sweepSubset_.getSubsetList(), &sweepSubset_.getLocator());
    }
    showGraph(e_graphSweep);
    // drawSweepGraph does nothing while this flag is clear; setting it makes a chart that has just
    // been shown draw the data already there.
    newSweepData_ = true;
    configureSweepGraph();
    drawSweepGraph();
    Invalidate();
}

void CQTXGUIView::showTdGraph()
{
    // As with the sweep chart, lastGraphType is left alone, so the tracking display survives a
    // time-domain capture.
    graphType_ = e_graphTd;
    setSweepProgress(false, 0);
    setTdProgress(true, 0);
    fitToWindow();
    if (p_graphs_[e_graphTd] == nullptr) {
        ChartParent parent{widget(), [this](int id, int code) { onChartNotify(id, code); }};
        p_graphs_[e_graphTd] =
            new PETdGraph("Time Domain Plot", clientChartRect(this), parent, &tdSubset_.getSubsetList());
    }
    showGraph(e_graphTd);
    configureTdGraph();
    // With `true` the draw just sets the contents' sample count to 0; points appear with the first
    // redraw that data triggers.
    drawTdGraph(true);
    Invalidate();
}

void CQTXGUIView::configureTimePlot()
{
    auto* p_plot = static_cast<PETimeGraph*>(p_graphs_[e_graphStdTime]);
    if (p_plot == nullptr)
        return;
    p_plot->setStartIndex(0);
    CStdViewOptsPropPage* p_page = p_propsStdGraph_->getGraphPage(0);
    // A copy of the page's options is changed, so forcing scroll mode does not alter what the
    // options page shows.
    GraphOpts opts(*p_page->getGraphOptsPtr());
    opts.setScroll(true);
    p_plot->setOpts(opts);
    p_plot->subsets().clear();
    PESubsetList* p_list = p_page->getSubsetList();
    // Without a series there is nothing to plot, so the options dialog opens for the user to
    // choose some.
    if (p_list->getNumSubsets() > 0) {
        copySeries(p_plot->subsets(), *p_list, opts.getNumPts());
        p_plot->create(clientChartRect(this));
        p_plot->setStartIndex(0);
    } else {
        openGraphOptions();
    }
}

void CQTXGUIView::configureSmithChart()
{
    auto* p_chart = static_cast<PESmithChart*>(p_graphs_[e_graphSmith]);
    if (p_chart == nullptr)
        return;
    p_chart->setStartIndex(0);
    CStdViewOptsPropPage* p_page = p_propsStdGraph_->getGraphPage(1);
    GraphOpts opts(*p_page->getGraphOptsPtr());
    // One point means the single-sample display, where drawSmithSample shows the chosen dataset;
    // there the page's own scroll setting stays. Other counts follow the newest samples.
    if (opts.getNumPts() != 1)
        opts.setScroll(true);
    p_chart->setOpts(opts);
    PESubsetList* p_target = p_chart->getSubsetList();
    if (p_target != nullptr) {
        // The list is emptied first because copySeries appends; otherwise each configuration would
        // double the series.
        p_target->clear();
        copySeries(*p_target, *p_page->getSubsetList(), opts.getNumPts());
    }
    p_chart->create(clientChartRect(this));
}

// Gathers what the sweep displays need: peak and smoothing options from the sheet's pages, the
// sweep itself from the document. A page that is absent leaves the caller's options as they came
// in. A document is required.
void CQTXGUIView::getSweepSettings(SweepCfgObj& cfg, PeakLocatorOpts& peaks, SmoothingOpts& smoothing)
{
    CSweepPropertySheet* p_sheet = GetDocument()->getSweepSheet();
    if (auto* p_page = static_cast<CPeakLocatorPage*>(p_sheet->getPage(CSweepPropertySheet::e_pagePeaks)))
        peaks.copy(*p_page->getPeakLocatorOpts());
    if (auto* p_page = static_cast<CSmoothingPage*>(p_sheet->getPage(CSweepPropertySheet::e_pageSmoothing)))
        smoothing.copy(*p_page->getSmoothingOpts());
    GetDocument()->getSweepContents()->copySweepCfg(cfg);
}

void CQTXGUIView::configureSweepGraph()
{
    auto* p_graph = static_cast<PESweepGraph*>(p_graphs_[e_graphSweep]);
    if (p_graph == nullptr)
        return;
    newSweepData_ = true;
    SweepCfgObj cfg;
    PeakLocatorOpts peaks;
    SmoothingOpts smoothing;
    getSweepSettings(cfg, peaks, smoothing);
    GraphOpts opts;
    opts.setScroll(false);
    // A linear sweep with a step of 0 has no points (the configuration counts 0): nothing divides by it.
    opts.setNumPts(static_cast<int>(cfg.getNumMeasuredPts()));
    p_graph->setOpts(opts);
    p_graph->configure(cfg, sweepGraphOpts_);
    // The chart draws from this subset, so its series are set up for the new configuration and
    // units before the chart is created again.
    sweepSubset_.setup(cfg, peaks, smoothing, sweepGraphOpts_.getDispUnits());
    p_graph->create(clientChartRect(this));
}

// Prepares the time-domain chart from the stored options, read anew here, and chooses its series
// by trigger type. Either the series of the options page are used or, for a threshold trigger, one
// measured series with two threshold lines.
void CQTXGUIView::configureTdGraph()
{
    auto* p_graph = static_cast<PETdGraph*>(p_graphs_[e_graphTd]);
    if (p_graph == nullptr)
        return;
    p_graph->setStartIndex(0);
    TdCfgOpts opts;
    opts.load();
    TdCfgObj& cfg = opts.getTdCfgObj();
    cfg.setModified(false);
    CTdViewOptsPropPage* p_page = p_propsTdGraph_->getGraphPage(0);
    GraphOpts graphOpts(*p_page->getGraphOptsPtr());
    const int numPts = cfg.getNumPts();
    // The capture's own point count replaces that of the graph page, so that the series have room
    // for a whole capture.
    graphOpts.setNumPts(numPts);
    p_graph->setOpts(graphOpts);
    p_graph->setTdCfgOpts(opts);
    PESubsetList& list = tdSubset_.getSubsetList();
    list.clear();
    const std::string fund = fundLabel(cfg.getFundamentalFreq(0));
    const uint16_t trigger = cfg.getTriggerType();
    // Either of the two low bits selects the page's series; with both clear the trigger works on
    // thresholds. A type of 0x4 has them clear and bit 0x4 set, so it takes the second branch with
    // current, unit 5.
    if ((trigger & 0x3) != 0) {
        PESubsetList* p_pageList = p_page->getSubsetList();
        // An empty page list gets one voltage series, so the chart has something to draw; it is
        // added to the page's own list and is found there next time.
        if (p_pageList->getSubset(0) == nullptr)
            p_pageList->addSubset(fund + ": Voltage", numPts, 4, 0, 0, 0);
        numTdSubsets_ = p_pageList->getNumSubsets();
        copySeries(list, *p_pageList, numPts);
    } else {
        const bool current = (trigger & 0x4) != 0;
        const int units = current ? 5 : 4;
        // Just the measured series is refreshed from the capture. The two threshold series that
        // follow it in the list are filled by drawTdGraph from the trigger levels.
        numTdSubsets_ = 1;
        list.addSubset(fund + (current ? ": Current" : ": Voltage"), numPts, units, 0, 0, 0);
        list.addSubset("Upper Threshold", numPts, units, 1, 0, 0);
        list.addSubset("Lower Threshold", numPts, units, 1, 0, 0);
    }
    p_graph->create(clientChartRect(this));
}

// ---------------------------------------------------------------------------------------------------
// Hints and drawing

void CQTXGUIView::followNewestDataset()
{
    // Sweep and time-domain mode do not use the dataset number, so the tracking selection keeps
    // its value there.
    if (isSweepMode() || isTdMode())
        return;
    datasetNum_ = lastDatasetNum();
}

// Turns a document hint into work on the display. Hints that change the set-up rebuild it, data
// hints ask for a redraw that is limited in rate, and progress hints move a bar only in the mode
// they belong to. Before that, the selection follows the newest tracking dataset.
void CQTXGUIView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    (void)sender, (void)hintObject;
    CQTXGUIDoc* p_doc = GetDocument();
    if (p_doc == nullptr)
        return;
    followNewestDataset();
    switch (hint) {
    case HINT_SCAN_STARTED:
        rebuildForMode();
        break;
    case HINT_TRK_DATA:
    case HINT_TRK_REFRESH:
        redrawWithinFrame(false);
        break;
    case HINT_RECONFIGURED:
    case HINT_SWEEP_OPTIONS:
    case HINT_TD_OPTIONS:
        // The pages must hold the new configuration before the rebuild copies their series into a
        // chart.
        loadViewOptions();
        rebuildForMode();
        break;
    // A sweep's or a time-domain capture's progress that arrives after its mode was left moves no bar.
    case HINT_SWEEP_STARTED:
    case HINT_SWEEP_PROGRESS:
        if (!isSweepMode())
            break;
        setSweepProgress(true, hint == HINT_SWEEP_STARTED ? 0 : p_doc->getSweepProgress());
        if (hint == HINT_SWEEP_STARTED && graphType_ == e_graphSweep)
            Invalidate();
        break;
    case HINT_SWEEP_COMPLETE:
        if (isSweepMode())
            setSweepProgress(true, 100);
        // Completion goes on into the data case, because the last data must be drawn too;
        // redrawWithinFrame then gets `true` and draws at once instead of waiting for the frame.
        [[fallthrough]];
    case HINT_SWEEP_DATA:
        // Set before the redraw is requested and also when the peak table is on show, so that a
        // draw of the chart does not skip this data.
        newSweepData_ = true;
        if (graphType_ == e_graphSweep && p_graphs_[e_graphSweep] != nullptr)
            redrawWithinFrame(hint == HINT_SWEEP_COMPLETE);
        else
            Invalidate();
        break;
    case HINT_TD_STARTED:
    case HINT_TD_PROGRESS:
        if (!isTdMode())
            break;
        setTdProgress(true, hint == HINT_TD_STARTED ? 0 : p_doc->getTdProgress());
        if (hint == HINT_TD_STARTED && graphType_ == e_graphTd)
            Invalidate();
        break;
    case HINT_TD_COMPLETE:
        if (isTdMode())
            setTdProgress(true, 100);
        [[fallthrough]];
    case HINT_TD_DATA:
        if (graphType_ == e_graphTd && p_graphs_[e_graphTd] != nullptr)
            redrawWithinFrame(hint == HINT_TD_COMPLETE);
        else
            Invalidate();
        break;
    default:
        // Other hints redraw just an idle document; during a scan the data hints see to it.
        if (!p_doc->isScanning())
            redrawData();
        break;
    }
}

// Limits data redraws to about one per FRAME_MS. The first data after a quiet spell is drawn at
// once; data that comes sooner starts a timer for the rest of the frame, and further data joins
// that pending draw. With `now` the draw takes place immediately.
void CQTXGUIView::redrawWithinFrame(bool now)
{
    const int64_t atMs = frameClockMs();
    const int64_t sinceMs = atMs - lastDataDrawMs_;
    if (now || (!frameDrawPending_ && sinceMs >= FRAME_MS)) {
        // A draw made now replaces the pending one, so its timer is stopped and the same data is
        // not drawn twice.
        if (frameDrawPending_) {
            KillTimer(FRAME_TIMER_ID);
            frameDrawPending_ = false;
        }
        lastDataDrawMs_ = atMs;
        redrawData();
        return;
    }
    if (!frameDrawPending_) {
        // However many datasets arrive meanwhile, the frame draws once, with the newest.
        frameDrawPending_ = true;
        // Data 10 ms after the last draw waits FRAME_MS - 10 ms. If the clock reading lies before
        // the last draw, or the frame is already over, the wait is 1 ms.
        SetTimer(FRAME_TIMER_ID,
                 static_cast<UINT>(sinceMs >= 0 && sinceMs < FRAME_MS ? FRAME_MS - sinceMs : 1));
    }
}

void CQTXGUIView::OnTimer(UINT_PTR id)
{
    if (id != FRAME_TIMER_ID) {
        CScrollView::OnTimer(id);
        return;
    }
    // The timer would repeat; it is stopped at its first tick because each pending draw starts a
    // new one.
    KillTimer(FRAME_TIMER_ID);
    // A tick may already have been queued when redrawWithinFrame drew and cancelled the timer. The
    // cleared flag makes it harmless.
    if (!frameDrawPending_)
        return;
    frameDrawPending_ = false;
    lastDataDrawMs_ = frameClockMs();
    // Samples may have been added since the timer was started, so the selection moves to the
    // newest before drawing.
    followNewestDataset();
    redrawData();
}

// Draws the current display from the document's present data. The table, or a chart not created
// yet, is just invalidated and painted later through OnDraw; an existing chart gets its new points
// here.
void CQTXGUIView::redrawData()
{
    frameDrawn();
    if (graphType_ == e_graphTable || p_graphs_[graphType_] == nullptr) {
        Invalidate();
        return;
    }
    switch (graphType_) {
    case e_graphStdTime:
        drawTimePlot();
        break;
    case e_graphSweep:
        drawSweepGraph();
        break;
    case e_graphSmith:
        drawSmithChart();
        break;
    case e_graphTd:
        drawTdGraph(false);
        break;
    default:
        break;
    }
}

void CQTXGUIView::OnDraw(CDC* dc)
{
    // A chart paints in its own window, so the view's paint merely asks it to update. The device
    // context is needed for the table alone.
    if (graphType_ != e_graphTable) {
        if (graphType_ < NUM_GRAPHS && p_graphs_[graphType_] != nullptr)
            p_graphs_[graphType_]->update();
        return;
    }
    drawTable(dc);
}

void CQTXGUIView::drawTable(CDC* dc)
{
    CQTXGUIDoc* p_doc = GetDocument();
    if (p_doc == nullptr || dc == nullptr)
        return;
    if (tableView_ == e_tableStdFT) {
        StdDocContents* p_contents = p_doc->getStdContents();
        // The working dataset is shared with the chart methods and may still hold another sample;
        // clearing it makes the table of an empty document come out empty.
        p_dataset_->clear();
        if (p_contents->getNumDatasets() > 0) {
            try {
                // A read that finds no dataset leaves the method without drawing, whereas one that
                // throws goes on with an empty dataset, so headings and configuration are still
                // drawn.
                if (p_contents->getDatasetBySample(*p_dataset_, static_cast<uint32_t>(datasetNum_)) != 1)
                    return;
            } catch (...) {
                p_dataset_->clear();
            }
        }
        StdCfgObj cfg;
        p_contents->getStdCfg(cfg);
        getStdTable()->drawTable(dc, cfg, static_cast<uint32_t>(datasetNum_), p_dataset_.get());
    } else {
        SweepDispHeader header{};
        // The contents' lock is handed over with the data pointer, so that the refresh can guard
        // its reading against a capture that is still writing.
        PESubset* p_series = sweepSubset_.refresh(p_doc->getSweepContents()->getDispDataPtr(),
                                                  &p_doc->getSweepContents()->getLock(), header);
        if (p_series != nullptr)
            static_cast<SweepPeakTableView*>(p_tables_[e_tableSweepPeak].get())
                ->drawTable(dc, header, p_series->getPoints(), p_doc->getSweepCount());
    }
}

// Computes the plotted value of one record for a unit number. Several numbers share a formula,
// such as 8 and 12 for delivered power. Unit 11 compares a record's delivered power with that of
// the fundamental, so it needs p_fundRec and gives 0 without it.
double CQTXGUIView::timePlotValue(int units, const StdRecord& rec, const StdRecord* p_fundRec)
{
    const double v = rec.voltage;
    const double i = rec.current;
    const double phi = rec.phase;
    const double degrees = wrapDegrees(radToDeg(phi));
    const double z = safeDiv(v, i);
    // Forward and reflected power are computed only for an impedance of 25 to 100 ohms with a
    // phase within 20 degrees of zero; otherwise both give 0. 100 V at 2 A and no phase shift is
    // 50 ohms and qualifies, 100 V at 0.5 A is 200 ohms and does not.
    const bool nearLine = z >= 25.0 && z <= 100.0 && degrees >= -20.0 && degrees <= 20.0;
    switch (units) {
    case 2:
    case 3:
        return static_cast<double>(rec.frequency) / 1000000.0;
    case 4:
        return v;
    case 5:
        return i;
    case 6:
    case 10:
        return degrees;
    case 7:
        return z;
    case 8:
    case 12:
        return calcDelPower(v, i, phi);
    case 13:
        return nearLine ? calcFwdPower(v, i, phi, MEAS_Z0) : 0.0;
    case 14:
        // Reflected power is what goes forward less what is delivered: 100 W forward with 90 W
        // delivered leaves 10 W.
        return nearLine ? calcFwdPower(v, i, phi, MEAS_Z0) - calcDelPower(v, i, phi) : 0.0;
    case 11:
        if (p_fundRec == nullptr)
            return 0.0;
        return calcRelPowerDBc(calcDelPower(p_fundRec->voltage, p_fundRec->current, p_fundRec->phase),
                               calcDelPower(v, i, phi));
    default:
        return 0.0;
    }
}

// Adds the samples that have arrived since the last draw. The plot's start index remembers how
// many samples were handled, so it is moved to the current count at the end; new points are
// collected in a separate list and appended in one go.
void CQTXGUIView::drawTimePlot()
{
    auto* p_plot = static_cast<PETimeGraph*>(p_graphs_[e_graphStdTime]);
    if (p_plot == nullptr || p_plot->subsets().getNumSubsets() == 0)
        return;
    StdDocContents* p_contents = GetDocument()->getStdContents();
    const int count = static_cast<int>(p_contents->getNumSamples());
    // Fewer samples than were already handled means that the document has started over. The plot
    // is marked for a reset, which waits until a later draw finds samples again.
    if (count == 0 || count < p_plot->getStartIndex()) {
        timePlotResetPending_ = true;
        p_plot->setStartIndex(0);
        return;
    }
    if (timePlotResetPending_) {
        resetTimePlot();
        p_plot->setStartIndex(0);
        timePlotResetPending_ = false;
        return;
    }
    const GraphOpts opts = p_plot->getOpts();
    const int numPts = opts.getNumPts();
    int start = 0;
    int x0 = 0;
    int n = 0;
    if (opts.isScroll()) {
        // Samples that would scroll out at once are skipped. With room for 100 points and 250
        // samples, an index of 0 moves up to 150, and the points get x values from 151 to 250.
        const int first = numPts < count ? count - numPts : 0;
        if (p_plot->getStartIndex() < first)
            p_plot->setStartIndex(first);
        start = x0 = p_plot->getStartIndex();
        n = std::min(count - start, numPts);
        // The sample limit of a continuous run (3888000000) lies beyond int: compared unsigned.
        const uint32_t limit = p_contents->getMaxDatasets();
        // Past the sample limit the read index is held to the last n positions below it while x
        // goes on counting. With a limit of 1000, 1005 samples and an index of 1002, n is 3:
        // positions 997 to 999 are read and plotted at 1003 to 1005.
        if (limit > 0 && limit < static_cast<uint32_t>(count))
            start = limit < static_cast<uint32_t>(n) ? 0 : static_cast<int>(limit) - n;
    } else {
        start = x0 = p_plot->getNumPlotted();
        n = std::min(count - start, numPts);
    }
    // Nothing new to add; the plot is merely painted again.
    if (n < 1) {
        p_plot->invalidate();
        return;
    }
    StdCfgObj cfg;
    p_contents->getStdCfg(cfg);
    PESubsetList fresh;
    copySeries(fresh, p_plot->subsets(), n);
    for (int s = 0; s < fresh.getNumSubsets(); ++s) {
        PESubset* p_series = fresh.getSubset(s);
        const int f = cfg.findFundamental(static_cast<uint32_t>(p_series->getFund()));
        StdFundamental fund;
        int state = p_series->getState();
        // Unless the fundamental's MeasMode is 2, the record of state 1 is used, whatever state
        // the series names.
        if (f >= 0 && cfg.getFundamental(fund, f) && fund.MeasMode != 2)
            state = 1;
        int idx = start;
        int x = x0 + 1;
        for (int k = 0; k < n; ++k, ++idx, ++x) {
            // A read that throws skips this point: x still advances and nothing of an older dataset is plotted.
            try {
                // Leaving here also skips the final setStartIndex, so the points gathered so far
                // are dropped and the next draw tries the same samples again.
                if (p_contents->getDatasetBySample(*p_dataset_, static_cast<uint32_t>(idx)) != 1)
                    return;
            } catch (...) {
                continue;
            }
            // Fundamentals and harmonics count from 1 in the records but from 0 here, so
            // fundamental 0 with harmonic 0 is looked up as 1 and 1.
            const StdRecord* p_rec = p_dataset_->findRecord(static_cast<uint8_t>(f + 1),
                                                            static_cast<uint8_t>(p_series->getHarm() + 1), 0,
                                                            static_cast<uint8_t>(state));
            if (p_rec == nullptr)
                continue;
            // Just the relative unit needs the second lookup: component 1 of the same fundamental
            // and state, in the same dataset.
            const StdRecord* p_fundRec =
                p_series->getUnits() == 11
                    ? p_dataset_->findRecord(static_cast<uint8_t>(f + 1), 1, 0, static_cast<uint8_t>(state))
                    : nullptr;
            p_series->getPoints().push(
                PEPoint(static_cast<float>(x),
                        static_cast<float>(timePlotValue(p_series->getUnits(), *p_rec, p_fundRec))));
        }
    }
    // The next draw begins after the samples counted at the start of this one; any that arrived
    // during the loop are picked up then.
    p_plot->setStartIndex(count);
    p_plot->addPoints(fresh);
}

void CQTXGUIView::resetTimePlot()
{
    auto* p_plot = static_cast<PETimeGraph*>(p_graphs_[e_graphStdTime]);
    if (p_plot == nullptr || graphType_ != e_graphStdTime)
        return;
    p_plot->setStartIndex(0);
    p_plot->create(clientChartRect(this));
}

// Adds one record to a Smith series as normalized impedance. Voltage over current gives the
// magnitude and the record's phase the angle. A record that is not in the dataset adds no point,
// and a reference impedance that is not positive is replaced by 50 ohms.
void CQTXGUIView::addSmithPoint(PESubset& series, StdDataset& ds, StdCfgObj& cfg, double z0)
{
    const int f = cfg.findFundamental(static_cast<uint32_t>(series.getFund()));
    StdFundamental fund;
    int state = series.getState();
    if (f >= 0 && cfg.getFundamental(fund, f) && fund.MeasMode != 2)
        state = 1;
    const StdRecord* p_rec =
        ds.findRecord(static_cast<uint8_t>(f + 1), static_cast<uint8_t>(series.getHarm() + 1), 0,
                      static_cast<uint8_t>(state));
    if (p_rec == nullptr)
        return;
    const Complex z = polarToRect(Complex(safeDiv(p_rec->voltage, p_rec->current), p_rec->phase));
    const Complex ref(z0 > 0 ? z0 : 50.0, 0.0);
    // The reflection coefficient and its inverse formula amount to dividing z by the reference:
    // 100 ohms on 50 gives a coefficient of 1/3 and then (4/3) / (2/3) = 2.
    const Complex gamma = (z - ref) / (z + ref);
    const Complex one(1.0, 0.0);
    const Complex norm = (one + gamma) / (one - gamma);
    // The real part is plotted by magnitude, so that a slightly negative resistance still falls on
    // the chart.
    series.getPoints().push(
        PEPoint(static_cast<float>(std::fabs(norm.real())), static_cast<float>(norm.imag())));
}

// With room for one point the chart shows the selected dataset and its status line; with more it
// shows the run of samples, where a status for one dataset would have no meaning.
void CQTXGUIView::drawSmithChart()
{
    auto* p_chart = static_cast<PESmithChart*>(p_graphs_[e_graphSmith]);
    if (p_chart == nullptr)
        return;
    if (p_chart->getOpts().getNumPts() == 1) {
        p_chart->showStatusText(true);
        drawSmithSample();
    } else {
        p_chart->showStatusText(false);
        drawSmithPoints();
    }
}

void CQTXGUIView::drawSmithPoints()
{
    auto* p_chart = static_cast<PESmithChart*>(p_graphs_[e_graphSmith]);
    PESubsetList* p_list = p_chart->getSubsetList();
    if (p_list == nullptr)
        return;
    StdDocContents* p_contents = GetDocument()->getStdContents();
    const int count = static_cast<int>(p_contents->getNumSamples());
    const GraphOpts opts = p_chart->getOpts();
    int start = 0;
    int n = 0;
    if (opts.isScroll()) {
        // At most SMITH_SCROLL_LIMIT samples are read in one draw; older ones that were not drawn
        // yet are passed over by moving the start index up.
        const int first = count > SMITH_SCROLL_LIMIT ? count - SMITH_SCROLL_LIMIT : 0;
        if (p_chart->getStartIndex() < first)
            p_chart->setStartIndex(first);
        start = p_chart->getStartIndex();
        n = std::min(count - start, SMITH_SCROLL_LIMIT);
    } else {
        start = p_chart->getNumPlotted();
        n = count - start;
    }
    if (n <= 0) {
        p_chart->invalidate();
        return;
    }
    StdCfgObj cfg;
    p_contents->getStdCfg(cfg);
    PESubsetList fresh;
    // The temporary series have room for exactly the samples read in this draw, and they are
    // appended to the chart together at the end.
    copySeries(fresh, *p_list, n);
    const double z0 = opts.getNormalize();
    for (int s = 0; s < fresh.getNumSubsets(); ++s) {
        int idx = start;
        for (int k = 0; k < n; ++k) {
            try {
                if (p_contents->getDatasetBySample(*p_dataset_, static_cast<uint32_t>(idx)) == 1) {
                    addSmithPoint(*fresh.getSubset(s), *p_dataset_, cfg, z0);
                    ++idx;
                }
            } catch (...) {
                ++idx;
            }
        }
    }
    p_chart->setStartIndex(count);
    p_chart->appendPoints(fresh);
}

// Draws the selected dataset straight into the chart's own series. Those were configured with room
// for one point, so a new point takes the place of the previous one.
void CQTXGUIView::drawSmithSample()
{
    auto* p_chart = static_cast<PESmithChart*>(p_graphs_[e_graphSmith]);
    PESubsetList* p_list = p_chart->getSubsetList();
    if (p_list == nullptr)
        return;
    StdDocContents* p_contents = GetDocument()->getStdContents();
    StdCfgObj cfg;
    p_contents->getStdCfg(cfg);
    const double z0 = p_chart->getOpts().getNormalize();
    for (int s = 0; s < p_list->getNumSubsets(); ++s) {
        if (p_contents->getNumDatasets() == 0)
            continue;
        // A dataset that cannot be read leaves the series as it was, and the chart is still
        // repainted below.
        try {
            if (p_contents->getDatasetBySample(*p_dataset_, static_cast<uint32_t>(datasetNum_)) == 1) {
                addSmithPoint(*p_list->getSubset(s), *p_dataset_, cfg, z0);
                // The status bit marks missing calibration, so a clear bit counts as calibrated.
                const bool cal = (p_dataset_->getStatus() & 0x100000) == 0;
                p_chart->formatSampleStatus(
                    datasetNum_, MCTimestamp(p_dataset_->getTimestamp()).toString(false, true, false), cal);
            }
        } catch (...) {
        }
    }
    p_chart->setNewData(true);
    p_chart->invalidate();
    Invalidate();
}

void CQTXGUIView::drawSweepGraph()
{
    auto* p_graph = static_cast<PESweepGraph*>(p_graphs_[e_graphSweep]);
    // Repeated redraws without new data end here. The flag is set by data hints and when the chart
    // is shown or configured.
    if (p_graph == nullptr || !newSweepData_)
        return;
    newSweepData_ = false;
    SweepDocContents* p_contents = GetDocument()->getSweepContents();
    SweepDispHeader header{};
    // The refresh writes into the series that the chart points at and fills the header from which
    // the status line is built.
    sweepSubset_.refresh(p_contents->getDispDataPtr(), &p_contents->getLock(), header);
    p_graph->showStatusText(true);
    p_graph->formatElapsedStatus(MCTimestamp(header.timestamp).toString(false, true, false),
                                 p_contents->getElapsedMs(), getLastArcId(), (header.status & 0x8) == 0,
                                 header.maxAttnV, header.maxAttnI, (header.status & 0x100000) == 0);
    p_graph->setNewData(true);
    p_graph->invalidate();
    Invalidate();
}

// Draws the latest time-domain capture. With `rebuild` it only resets the sample count. Otherwise
// it either restarts a running capture whose options were changed, or copies the captured points,
// adds the threshold lines and writes the status line.
void CQTXGUIView::drawTdGraph(bool rebuild)
{
    auto* p_graph = static_cast<PETdGraph*>(p_graphs_[e_graphTd]);
    if (p_graph == nullptr)
        return;
    CQTXGUIDoc* p_doc = GetDocument();
    TdDocContents* p_contents = p_doc->getTdContents();
    if (rebuild) {
        p_contents->setNumSamples(0);
        return;
    }
    TdCfgOpts* p_sheetOpts = p_propsTdGraph_->getTdCfgOpts();
    TdCfgObj& sheetCfg = p_sheetOpts->getTdCfgObj();
    // Options applied during a time-domain capture restart it with them. An idle document takes them
    // at its next start: a draw (the refresh of a stop, of a mode switch) never starts a capture.
    if (sheetCfg.isModified() && p_doc->isScanning() && p_doc->isTdMode()) {
        // The flag is cleared before the restart, or the next draw would restart the capture
        // again. The options are copied to the document first, and this draw then ends without
        // showing data of the old settings.
        sheetCfg.setModified(false);
        TdCfgAttr attr{};
        sheetCfg.getAttr(attr);
        p_contents->getTdCfgOpts()->getTdCfgObj().setAttr(attr);
        p_doc->restartScan();
        return;
    }
    p_contents->setNumSamples(0);
    PESubsetList& list = tdSubset_.getSubsetList();
    const int numPts = p_graph->getOpts().getNumPts();
    TdDispHeader header{};
    // Only the measured series are read from the capture; threshold lines lie behind them in the
    // list and are filled further down.
    for (int t = 0; t < numTdSubsets_; ++t) {
        tdSubset_.refresh(p_contents->getDispDataPtr(), &p_contents->getLock(), header, t);
        PESubset* p_series = list.getSubset(t);
        if (p_series == nullptr)
            continue;
        // Each sample at its own time (the subset's x, in microseconds), the axis' unit.
        PEPointBuffer points(numPts > 0 ? numPts : 1);
        for (int k = 0; k < numPts; ++k) {
            PEPoint point;
            if (tdSubset_.getPoint(t, k, point))
                points.push(point);
        }
        // The points are assigned as a set, so a capture that gives fewer points than the last one
        // leaves none of the old ones behind.
        p_series->getPoints() = points;
    }
    const uint16_t trigger = sheetCfg.getTriggerType();
    const char* units = (trigger & 0x64) != 0 ? "Amps" : "Volts";
    const float upper = sheetCfg.getFundUpperThreshold(0);
    const float lower = sheetCfg.getFundLowerThreshold(0);
    // A threshold trigger gets two level lines: each repeats the x values of the first measured
    // series at a constant height, so they span exactly the captured time.
    if ((trigger & 0x3) == 0 && list.getSubset(0) != nullptr) {
        const PEPointBuffer& data = list.getSubset(0)->getPoints();
        PESubset* p_upper = list.findByTitle("Upper Threshold");
        PESubset* p_lower = list.findByTitle("Lower Threshold");
        // Filled aside and then assigned: assigning sizes a series' ring to the count it is given.
        PEPointBuffer upperPoints(data.getCount() > 0 ? data.getCount() : 1);
        PEPointBuffer lowerPoints(data.getCount() > 0 ? data.getCount() : 1);
        for (int k = 0; k < data.getCount(); ++k) {
            const float x = data.get(k).x;
            upperPoints.push(PEPoint(x, upper));
            lowerPoints.push(PEPoint(x, lower));
        }
        // The lines are looked up by the titles given in configureTdGraph; a title changed there
        // must be changed here too, or its line stays empty.
        if (p_upper != nullptr)
            p_upper->getPoints() = upperPoints;
        if (p_lower != nullptr)
            p_lower->getPoints() = lowerPoints;
    }
    char status[PEGraph::MAX_STATUS + 1];
    // snprintf cuts a text that is too long at MAX_STATUS characters. For both status bits a clear
    // bit reads as "Yes".
    std::snprintf(
        status, sizeof(status),
        "AGC: %s     Cal: %s     AttnV: %d dB     AttnI: %d dB     Upper Threshold: %3.2f %s     Lower "
        "Threshold: %3.2f %s",
        (header.status & 0x8) == 0 ? "Yes" : "No", (header.status & 0x100000) == 0 ? "Yes" : "No",
        static_cast<int>(header.maxAttnV), static_cast<int>(header.maxAttnI), static_cast<double>(upper),
        units, static_cast<double>(lower), units);
    p_graph->showStatusText(true);
    p_graph->setStatusText(status);
    p_graph->setNewData(true);
    p_graph->invalidate();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Datasets, keys, wheel, options

int CQTXGUIView::lastDatasetNum() const
{
    CQTXGUIDoc* p_doc = GetDocument();
    if (p_doc == nullptr)
        return 0;
    const int count = static_cast<int>(p_doc->getStdContents()->getNumSamples());
    // Sample numbers count from 0, so 10 samples give 9; an empty document gives 0 as well.
    return count > 0 ? count - 1 : 0;
}

int CQTXGUIView::firstDatasetNum() const
{
    CQTXGUIDoc* p_doc = GetDocument();
    if (p_doc == nullptr)
        return 0;
    const int first = lastDatasetNum() - p_doc->getStdContents()->getNumDatasets();
    // Held at 0 while the whole run is still stored: 5 samples with 5 datasets give 4 - 5 = -1,
    // which becomes 0.
    return first < 0 ? 0 : first;
}

// A single dataset can be chosen only in an idle tracking document, and only in a display that
// shows one dataset: the table, or a Smith chart set to one point.
bool CQTXGUIView::canSelectDataset() const
{
    CQTXGUIDoc* p_doc = GetDocument();
    if (p_doc == nullptr || p_doc->isScanning() || isSweepMode() || isTdMode())
        return false;
    if (graphType_ == e_graphTable)
        return true;
    return graphType_ == e_graphSmith && p_graphs_[e_graphSmith] != nullptr &&
           p_graphs_[e_graphSmith]->getOpts().getNumPts() == 1;
}

// The time plot has no part here, because it shows a run of samples and does not depend on the
// selected one.
void CQTXGUIView::redrawDataset()
{
    if (graphType_ == e_graphTable)
        Invalidate();
    else if (graphType_ == e_graphSmith)
        drawSmithChart();
}

void CQTXGUIView::cyclePrevious()
{
    if (isSweepMode() || isTdMode())
        return;
    if (firstDatasetNum() < datasetNum_) {
        --datasetNum_;
        redrawDataset();
    } else {
        // At the first dataset, or below it because older ones have left the store, the selection
        // is put on the first without a redraw.
        datasetNum_ = firstDatasetNum();
    }
}

void CQTXGUIView::cycleNext()
{
    if (isSweepMode() || isTdMode())
        return;
    if (datasetNum_ < lastDatasetNum()) {
        ++datasetNum_;
        redrawDataset();
    } else {
        // The counterpart at the upper end: a selection beyond the last sample is brought back to
        // it.
        datasetNum_ = lastDatasetNum();
    }
}

void CQTXGUIView::cycleLeastRecent()
{
    if (isSweepMode() || isTdMode())
        return;
    datasetNum_ = firstDatasetNum();
    redrawDataset();
}

void CQTXGUIView::cycleMostRecent()
{
    if (isSweepMode() || isTdMode())
        return;
    datasetNum_ = lastDatasetNum();
    redrawDataset();
}

void CQTXGUIView::setDataset(int n)
{
    if (n == datasetNum_ || isSweepMode() || isTdMode())
        return;
    const int count = static_cast<int>(GetDocument()->getStdContents()->getNumSamples());
    // A number past the end is held at the last sample: with 10 samples, 25 becomes 9.
    datasetNum_ = n < count ? n : count - 1;
    redrawDataset();
}

// Turns the wheel into dataset steps when no scan is running; during a scan it scrolls as usual.
// Returning TRUE marks the message as handled, so that the table does not scroll as well.
BOOL CQTXGUIView::OnMouseWheel(UINT flags, short delta, POINT screenPoint)
{
    CQTXGUIDoc* p_doc = GetDocument();
    if (p_doc != nullptr && p_doc->isScanning())
        return CScrollView::OnMouseWheel(flags, delta, screenPoint);
    // With Ctrl the selection first jumps to an end of the range. The ordinary step that follows
    // finds no further dataset there and leaves it in place.
    if ((flags & WHEEL_CTRL) != 0) {
        if (delta < 0)
            cycleLeastRecent();
        else if (delta > 0)
            cycleMostRecent();
    }
    if (delta < 0)
        cyclePrevious();
    else if (delta > 0)
        cycleNext();
    return TRUE;
}

// Handles the marker keys of the sweep chart and tells whether the key was used. It serves both
// the view's key message and the keys reported by the chart, so a key acts alike whichever of the
// two has the focus.
bool CQTXGUIView::sweepKey(UINT key, UINT flags)
{
    auto* p_graph = static_cast<PESweepGraph*>(p_graphs_[e_graphSweep]);
    if (graphType_ != e_graphSweep || p_graph == nullptr)
        return false;
    if ((key >= 0x25 && key <= 0x28) || key == 'A' || key == 'P' || key == 'Z') {
        // Codes 0x25 to 0x28 are the arrow keys. Bit 0x4000 is set when the key was already down,
        // so the chart can tell a held key from a single press.
        const bool moved = p_graph->moveSelMarker(static_cast<int>(key), (flags & 0x4000) != 0);
        if (moved)
            p_graph->update();
        return moved;
    }
    if (key == '1' || key == '2') {
        p_graph->selectMarker(key == '1' ? 0 : 1);
        p_graph->update();
        return true;
    }
    if (key == 'E') {
        PEMarker* p_selected = p_graph->getSelMarker();
        if (p_selected == nullptr)
            return false;
        p_selected->setEnabled(!p_selected->isEnabled());
        // After switching the selected marker on or off, the selection passes to the first other
        // enabled marker; if there is none, it stays.
        for (int i = 0; i < p_graph->getNumMarkers(); ++i) {
            PEMarker* p_marker = p_graph->getMarker(i);
            if (p_marker != nullptr && p_marker != p_selected && p_marker->isEnabled()) {
                p_graph->selectMarker(i);
                break;
            }
        }
        p_graph->invalidate();
        p_graph->update();
        return true;
    }
    return false;
}

void CQTXGUIView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    sweepKey(key, flags);
    // The key goes on to the base class whether or not a marker used it.
    CScrollView::OnKeyDown(key, repeat, flags);
}

void CQTXGUIView::onChartNotify(int controlId, int code)
{
    // A window handler: the popup's command may close this view's window, which then goes afterwards.
    HandlerScope scope;
    // Stays null for an unknown control ID or a chart that has not been created, and each branch
    // below tests for that.
    PEGraph* p_graph = nullptr;
    switch (controlId) {
    case TIME_PLOT_ID:
        p_graph = p_graphs_[e_graphStdTime];
        break;
    case SWEEP_GRAPH_ID:
        p_graph = p_graphs_[e_graphSweep];
        break;
    case SMITH_CHART_ID:
        p_graph = p_graphs_[e_graphSmith];
        break;
    case TD_GRAPH_ID:
    case TD_GRAPH_ID_2:
        p_graph = p_graphs_[e_graphTd];
        break;
    default:
        break;
    }
    if (code == e_chartNotifyRightClick) {
        if (p_graph != nullptr) {
            const ChartPixel pixel = p_graph->getCursorPos();
            POINT point{pixel.x, pixel.y};
            // The chart's pixel can be taken as a position in the view, because charts are placed
            // at the view's origin and fill its client area.
            ClientToScreen(&point);
            openPopup(point);
        }
        return;
    }
    if (code == e_chartNotifyMouseMove && p_graph != nullptr)
        cursorPos_ = p_graph->pixelToGraph(p_graph->getCursorPos());
    if (code == e_chartNotifyKeyDown && controlId == SWEEP_GRAPH_ID && p_graph != nullptr) {
        std::array<int, 3> record{};
        // The chart's hot-spot record carries the key in its first entry and the key flags in its
        // third; the middle one is not needed.
        if (p_graph->getHotSpot(record))
            sweepKey(static_cast<UINT>(record[0]), static_cast<UINT>(record[2]));
    }
}

namespace {

// The markers of a sweep graph or time-domain plot through the marker dialog: a moved marker lands on
// the data point nearest its new x; with one marker switched off the other becomes the selected one.
template <class Graph>
void runMarkerDialog(CWnd* p_parent, Graph& graph)
{
    CMarkerDlg dlg(p_parent);
    for (int i = 0; i < CMarkerDlg::NUM_MARKERS; ++i)
        if (PEMarker* p_marker = graph.getMarker(i))
            dlg.setMarker(*p_marker, i);
    // Cancelling returns before anything is written to the graph's markers here.
    if (dlg.DoModal() != IDOK)
        return;
    int disabled = 0;
    int disabledIndex = -1;
    for (int i = 0; i < CMarkerDlg::NUM_MARKERS; ++i) {
        PEMarker* p_chosen = dlg.getMarker(i);
        PEMarker* p_marker = graph.getMarker(i);
        if (p_chosen == nullptr || p_marker == nullptr)
            continue;
        // The snap to a data point is applied to the dialog's marker first, so that the assignment
        // below carries the corrected position over with the other settings. An unchanged x is not
        // snapped again.
        if (p_chosen->getPos().x != p_marker->getPos().x)
            graph.moveMarkerTo(p_chosen, p_chosen->getPos());
        *p_marker = *p_chosen;
        if (!p_marker->isEnabled()) {
            ++disabled;
            disabledIndex = i;
        }
    }
    // With both markers on or both off there is no reason to prefer one, so the selection stays.
    if (disabled == 1) {
        for (int i = 0; i < graph.getNumMarkers(); ++i) {
            if (i != disabledIndex && graph.getMarker(i) != nullptr && graph.getMarker(i)->isEnabled()) {
                graph.selectMarker(i);
                break;
            }
        }
    }
    graph.applyMarkerAnnotations();
    graph.invalidate();
    graph.update();
}

}  // namespace

void CQTXGUIView::openMarkers(PEGraph* p_graph)
{
    // The template needs the concrete chart type. Whatever is not the time-domain chart is taken
    // for the sweep chart, so callers may pass only these two.
    if (p_graph == p_graphs_[e_graphTd])
        runMarkerDialog(this, *static_cast<PETdGraph*>(p_graph));
    else
        runMarkerDialog(this, *static_cast<PESweepGraph*>(p_graph));
}

// Opens the options that belong to the display on show and gives their pages the charts they act
// on. The sweep sheet belongs to the document, the other two to the view; for the tracking table
// the request goes to the notifier as the tracking options command.
void CQTXGUIView::openGraphOptions()
{
    CQTXGUIDoc* p_doc = GetDocument();
    if (isSweepMode()) {
        CSweepPropertySheet* p_sheet = p_doc->getSweepSheet();
        auto* p_page = static_cast<CSweepGraphPage*>(p_sheet->getPage(CSweepPropertySheet::e_pageGraph));
        if (p_page != nullptr) {
            // The sheet is shared through the document, so its page is loaded with this view's
            // options and chart before it opens. OnDestroy takes the chart pointer back.
            p_page->getSweepGraphOpts()->copy(sweepGraphOpts_);
            p_page->setGraph(p_graphs_[e_graphSweep]);
        }
        p_sheet->SetActivePage(CSweepPropertySheet::e_pageGraph);
        // The display is rebuilt only after OK and a change on the graph page; changes on the
        // other pages do not pass through here.
        if (p_sheet->DoModal() == IDOK && p_sheet->isDisplayPageModified() && p_page != nullptr)
            applySweepGraphOpts(*p_page->getSweepGraphOpts());
    } else if (graphType_ == e_graphTd) {
        p_propsTdGraph_->getGraphPage(0)->setGraph(p_graphs_[e_graphTd]);
        p_propsTdGraph_->getGraphPage(1)->setGraph(p_graphs_[0]);
        p_propsTdGraph_->SetActivePage(0);
        p_propsTdGraph_->DoModal();
    } else if (graphType_ >= e_graphStdTime && graphType_ <= e_graphSmith) {
        // Both pages get their chart, whichever is on show; one that has not been created yet is
        // passed as null.
        p_propsStdGraph_->getGraphPage(0)->setGraph(p_graphs_[e_graphStdTime]);
        p_propsStdGraph_->getGraphPage(1)->setGraph(p_graphs_[e_graphSmith]);
        p_propsStdGraph_->SetActivePage(graphType_ == e_graphSmith ? 1 : 0);
        p_propsStdGraph_->DoModal();
    } else {
        getNotifier().postMessage(WM_COMMAND, ID_MODE_TRK_OPTIONS, 0);
    }
}

// Takes the options over and rebuilds, since units and scales are applied when the chart is
// configured, not when it is drawn.
void CQTXGUIView::applySweepGraphOpts(const SweepGraphOpts& opts)
{
    sweepGraphOpts_.copy(opts);
    rebuildForMode();
}

void CQTXGUIView::resetAveragePower()
{
    CQTXGUIDoc* p_doc = GetDocument();
    if (p_doc == nullptr)
        return;
    // The averaging time comes from the document's own free run options, so a view restarts its
    // averages with the window that its document uses.
    getStdTable()->resetAvgPower(static_cast<uint32_t>(p_doc->getFreeRunOpts().getAvgPowerTime()));
}

// The progress bars live in the parent frame, so the view sends a message instead of calling it: 1
// or 0 for visible and the position in percent. Without a parent nothing happens.
void CQTXGUIView::setSweepProgress(bool show, int position)
{
    if (CWnd* p_parent = GetParent())
        p_parent->SendMessage(UWM_SET_PROGRESS_SWEEP, show ? 1 : 0, position);
}

// The same path for the time-domain bar, which has its own message so that both bars can be set
// independently.
void CQTXGUIView::setTdProgress(bool show, int position)
{
    if (CWnd* p_parent = GetParent())
        p_parent->SendMessage(UWM_SET_PROGRESS_TD, show ? 1 : 0, position);
}

void CQTXGUIView::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    // Only the chart on show is resized. A hidden one is created again with the current client
    // area when its display is next configured.
    if (graphType_ > 0 && graphType_ < NUM_GRAPHS && p_graphs_[graphType_] != nullptr)
        p_graphs_[graphType_]->moveWindow(0, 0, cx, cy, false);
}

BOOL CQTXGUIView::OnEraseBkgnd(CDC* dc)
{
    // A chart window covers the view, so erasing the background beneath it would just flicker;
    // TRUE reports it as done. The table, or a chart without a window, needs the normal erase.
    if (graphType_ > 0 && graphType_ < NUM_GRAPHS && p_graphs_[graphType_] != nullptr &&
        p_graphs_[graphType_]->hasWindow())
        return TRUE;
    return CScrollView::OnEraseBkgnd(dc);
}
