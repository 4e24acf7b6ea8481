/*
 * Fills the window layer's resource tables with what the shell shows: texts, menus, toolbars and
 * frames, all keyed by the ids in shell_ids. registerShellResources is the single entry point and
 * runs each step once per process. The tables are tied together by id alone: a command's menu
 * item, toolbar button, prompt and accelerator are registered in different functions and meet
 * through the same number. A new command therefore usually needs an entry in several of them. The
 * pictures are named by Qt resource paths, so the Qt resource is initialised before the rest.
 */
#include "qtx2gui/source/ui/ShellResources.h"

#include <QtCore/QtGlobal>

#include "qtx2gui/platform/window/CDocument.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/Resources.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"

// Stands outside the unnamed namespace on purpose: Q_INIT_RESOURCE declares an external function,
// and inside a namespace that declaration would name a function that does not exist. The explicit
// call matters when the resource is linked from a static library, where nothing else would pull it
// in.
static void initShellQtResources()
{
    Q_INIT_RESOURCE(qtx2gui);
}

namespace {

using namespace shell_ids;
using M = MenuItemDef;

// Resources, commands, panes and messages share this one table, so an id may stand for only one
// text.
void registerStrings()
{
    registerNotifierStrings();
    // Several entries are lists split by newlines. A button's text is the status bar prompt, then
    // the tooltip: "Save the capture" and "Save". The document string follows MFC's template
    // order: window title, document name, name for File New, filter name, filter extension,
    // registry type id, registry type name. Its leading newline leaves the window title empty, and
    // dropping it would shift every later field by one.
    RegisterStrings({
        {IDR_MAINFRAME, "QTX2_GUI"},
        {IDS_APP_TITLE, "QTX2_GUI"},
        {IDR_QTX2GUITYPE,
         "\nCapture CSV\nQTX2GUI CSV\nCSV Capture Files (*.csv)\n.csv\nQTX2_GUI.Document\nQTX Document"},
        {IDS_CSV_FILTER, "CSV Files (*.csv)"},
        {IDS_CSV_EXT, ".csv"},
        {IDS_CLOSE_CONNECTION,
         "This action will close your current connection to the QTX2. Do you wish to continue?"},
        {IDS_ABORT_ACQUISITION, "Abort the currently running data acquisition?"},
        {AFX_IDS_SAVEFILE, "Save As"},
        {AFX_IDS_ALLFILTER, "All Files (*.*)"},
        {AFX_IDS_SAVEFILECOPY, "Save As"},
        {AFX_IDP_INVALID_FILENAME, "Incorrect filename."},
        {AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document."},
        // The panes: their texts size them.
        {ID_INDICATOR_CONNECTION, "DISCONNECTED                       "},
        {ID_INDICATOR_DEBUG_LOG, "XXXXXXXXXX"},
        {ID_INDICATOR_ALERT, "ALERT!"},
        {ID_INDICATOR_ARC, "ARC"},
        {ID_INDICATOR_DROPPED, "DROPPED 000000000+"},
        {ID_INDICATOR_SCAN, "SCAN"},
        {ID_INDICATOR_MODE, "XXXXXXXXXXXXXX"},
        {ID_INDICATOR_CONT, "CONT"},
        {ID_INDICATOR_AVG, "XXXXXXXXX"},
        {ID_INDICATOR_DEEMBED, "DEEMBED"},
        {ID_INDICATOR_CURSOR, "XXXXXXXXXXXXXXXXXX"},
        // Fly-by prompts and tooltips of the toolbar buttons.
        {ID_FILE_NEW_CTRL_N, "Create a new capture document\nNew"},
        {ID_FILE_SAVE, "Save the capture\nSave"},
        {ID_SCAN_START_DROPDOWN, "Start the data acquisition\nStart"},
        {ID_MODE_STOP, "Stop the data acquisition\nStop"},
        {ID_TOOL_TRK_OPTIONS, "Standard tracking mode options\nTracking Options"},
        {ID_TOOL_SP_OPTIONS, "Spectral search mode options\nSpectral Search Options"},
        {ID_TOOL_TD_OPTIONS, "Time domain mode options\nTime Domain Options"},
        {ID_MODE_GAIN_CTRL, "Receiver gain control\nGain Control"},
        {ID_MODE_ALERTS, "Show the alerts\nAlerts"},
        {ID_VIEW_TABLE_TRK, "Show the table\nTable"},
        {ID_VIEW_TIME_PLOT_TRK, "Show the time plot\nTime Plot"},
        {ID_VIEW_SMITH_CHART, "Show the Smith chart\nSmith Chart"},
        {ID_CYCLE_LEAST_RECENT, "Show the oldest dataset\nOldest Dataset"},
        {ID_CYCLE_PREVIOUS, "Show the previous dataset\nPrevious Dataset"},
        {ID_CYCLE_NEXT, "Show the next dataset\nNext Dataset"},
        {ID_CYCLE_MOST_RECENT, "Show the newest dataset\nNewest Dataset"},
        {ID_CONNECTION_OPEN, "Open the connection to the QTX2\nConnect"},
        {ID_CONNECTION_CLOSE, "Close the connection to the QTX2\nDisconnect"},
    });
}

// Builds a new item on each call, as the other menu helpers do. The frame's menu and the capture
// document's menu both use it, so an edit here changes both.
MenuItemDef connectionMenu()
{
    return M::popup("&Connection",
                    {M::command(ID_CONNECTION_NEW, "&New..."), M::command(ID_CONNECTION_OPEN, "&Open"),
                     M::command(ID_CONNECTION_CLOSE, "&Close")});
}

// Each item carries the id of the bar it stands for, not the id of the bar's resource.
MenuItemDef toolbarsMenu()
{
    return M::popup("&Toolbars",
                    {M::command(ID_TOOLBAR_STANDARD, "&Standard"), M::command(ID_TOOLBAR_SCAN, "S&can"),
                     M::command(ID_TOOLBAR_OPTIONS, "&Options"), M::command(ID_TOOLBAR_GRAPH, "&Graph"),
                     M::command(ID_TOOLBAR_CYCLE, "C&ycle"), M::command(ID_TOOLBAR_CONNECT, "Co&nnect")});
}

// The debug log has its own submenu inside Tools, so its two commands are one level deeper than
// the editor's.
MenuItemDef toolsMenu()
{
    return M::popup("&Tools", {M::popup("&Debug Log", {M::command(ID_DEBUG_LOG_OPTIONS, "Log &Options..."),
                                                       M::command(ID_DEBUG_LOG_START, "&Start Log")}),
                               M::command(ID_IO_POINT_EDITOR, "&I/O Point Editor...")});
}

MenuItemDef helpMenu()
{
    return M::popup("&Help", {M::command(ID_APP_ABOUT, "&About QTX2_GUI...")});
}

// Used in the capture document's menu and nested in all three popup menus. The menu without a
// document leaves it out.
MenuItemDef windowMenu()
{
    return M::popup("&Window",
                    {M::command(ID_WINDOW_NEW, "&New Window"), M::command(ID_WINDOW_CASCADE, "&Cascade"),
                     M::command(ID_WINDOW_TILE_HORZ, "&Tile")});
}

// In the labels '&' marks the mnemonic letter and a tab sets off the shortcut text. That text is
// only shown: the key works through the accelerator table in registerFrames, so both must be
// changed together.
void registerMenus()
{
    // The menu shown while no document is open. It offers nothing that needs a capture: no save,
    // no setup commands, no Mode and no Window menu.
    RegisterMenuResource(
        IDR_MAINFRAME, {
                           M::popup("&File", {M::command(ID_FILE_NEW_CTRL_N, "&New\tCtrl+N"), M::separator(),
                                              M::command(ID_APP_EXIT, "E&xit")}),
                           connectionMenu(),
                           M::popup("&View", {toolbarsMenu(), M::command(ID_VIEW_STATUS_BAR, "&Status Bar")}),
                           toolsMenu(),
                           helpMenu(),
                       });
    // The menu with a capture document open. It repeats New, Exit and the shared submenus, because
    // it is registered as a complete menu and not as an addition to the frame's.
    RegisterMenuResource(
        IDR_QTX2GUITYPE,
        {
            M::popup("&File",
                     {M::command(ID_FILE_NEW_CTRL_N, "&New\tCtrl+N"), M::command(ID_FILE_CLOSE, "&Close"),
                      M::separator(), M::command(ID_FILE_OPTIONS, "File &Options..."),
                      M::command(ID_FILE_SAVE, "&Save\tCtrl+S"), M::command(ID_FILE_SAVE_AS, "Save &As..."),
                      M::separator(), M::command(ID_FILE_SAVE_SETUP, "Save Se&tup...\tCtrl+T"),
                      M::command(ID_FILE_RECALL_SETUP, "&Recall Setup...\tCtrl+R"), M::separator(),
                      M::command(ID_APP_EXIT, "E&xit")}),
            connectionMenu(),
            M::popup("&View", {toolbarsMenu(), M::command(ID_VIEW_STATUS_BAR, "&Status Bar"), M::separator(),
                               M::command(ID_VIEW_TABLE_TRK, "&Table (TRK)"),
                               M::command(ID_VIEW_TIME_PLOT_TRK, "Time &Plot (TRK)"),
                               M::command(ID_VIEW_SMITH_CHART, "S&mith Chart"), M::separator(),
                               M::command(ID_VIEW_DATASET_TRK, "&Dataset (TRK)..."),
                               M::command(ID_VIEW_MARKERS, "&Markers..."),
                               M::command(ID_VIEW_GRAPH_OPTIONS, "&Graph Options...")}),
            M::popup("&Mode",
                     {M::command(ID_MODE_START, "&Start Free Run (TRK)"),
                      M::command(ID_MODE_START_TRIGGER, "&Start Trigger"),
                      M::command(ID_MODE_STOP, "S&top Acquisition"), M::separator(),
                      M::command(ID_MODE_OPTIONS, "&Options..."),
                      M::popup("S&witch Mode", {M::command(ID_SWITCH_TRK, "&Tracking Mode (TRK)"),
                                                M::command(ID_SWITCH_SP, "&Spectral Search Mode (SP)"),
                                                M::command(ID_SWITCH_TD, "Time &Domain Mode (TD)")}),
                      M::popup("Switch &FPGA", {M::command(ID_FPGA_STANDARD, "&Standard FPGA"),
                                                M::command(ID_FPGA_TD, "&Time Domain FPGA")}),
                      M::command(ID_MODE_READ_ONLY, "&Read-only Mode"), M::separator(),
                      M::command(ID_MODE_GAIN_CTRL, "&Gain Ctrl..."),
                      M::command(ID_MODE_ALERTS, "&Alerts...")}),
            toolsMenu(),
            windowMenu(),
            helpMenu(),
        });
    // The commands sit inside one outer "Scan" popup because the top level of a menu resource is a
    // bar. The popup menus below are wrapped in the same way.
    RegisterMenuResource(
        IDR_MENU_SCAN,
        {M::popup("Scan", {M::command(ID_SCAN_FREE_RUN, "&Free Run"), M::command(ID_SCAN_TRIGGER, "&Trigger"),
                           M::command(ID_SCAN_SWEEP, "&Sweep"), M::command(ID_SCAN_TD, "Time &Domain")})});
    // Repeats the tracking entries of the View menu under the same ids, so each choice is the same
    // command from either place. The labels are separate copies and have to be kept alike by hand.
    RegisterMenuResource(IDR_POPUP_TRK,
                         {M::popup("TRK", {M::command(ID_VIEW_TABLE_TRK, "&Table (TRK)"),
                                           M::command(ID_VIEW_TIME_PLOT_TRK, "Time &Plot (TRK)"),
                                           M::command(ID_VIEW_SMITH_CHART, "S&mith Chart"), windowMenu(),
                                           M::command(ID_VIEW_DATASET_TRK, "&Dataset (TRK)..."),
                                           M::command(ID_VIEW_MARKERS, "&Markers..."),
                                           M::command(ID_VIEW_GRAPH_OPTIONS, "&Graph Options...")})});
    // The unit commands appear in this menu alone; the capture document's menu does not list them.
    RegisterMenuResource(
        IDR_POPUP_SP,
        {M::popup("SP", {M::command(ID_SWEEP_VIEW_PEAKS, "View &Peaks"), M::separator(),
                         M::command(ID_SWEEP_UNITS_VOLTAGE, "&Voltage"),
                         M::command(ID_SWEEP_UNITS_CURRENT, "&Current"),
                         M::command(ID_SWEEP_UNITS_PHASE_DEG, "P&hase(Deg)"),
                         M::command(ID_SWEEP_UNITS_IMPEDANCE, "&Impedance"),
                         M::command(ID_SWEEP_UNITS_WATTS, "&Watts"), M::command(ID_SWEEP_UNITS_DBM, "d&Bm"),
                         M::separator(), windowMenu(), M::command(ID_VIEW_MARKERS, "&Markers..."),
                         M::command(ID_VIEW_GRAPH_OPTIONS, "&Graph Options...")})});
    // Holds only what applies to every view: the Window submenu, markers and graph options, which
    // the other two popups also have.
    RegisterMenuResource(IDR_POPUP_TD,
                         {M::popup("TD", {windowMenu(), M::command(ID_VIEW_MARKERS, "&Markers..."),
                                          M::command(ID_VIEW_GRAPH_OPTIONS, "&Graph Options...")})});
}

// Each bar is a list of command ids, in button order, with one picture file for the whole bar.
// Adding or moving a button therefore concerns both the list and the picture.
void registerToolbars()
{
    // The standard bar goes under the frame's own id, the same number as its menu, while the other
    // bars have resource ids of their own.
    RegisterToolBarResource(IDR_MAINFRAME,
                            ToolBarDef{{ID_FILE_NEW_CTRL_N, ID_FILE_SAVE}, ":/qtx2gui/toolbar_standard.png"});
    RegisterToolBarResource(IDR_TOOLBAR_SCAN,
                            ToolBarDef{{ID_SCAN_START_DROPDOWN, ID_MODE_STOP}, ":/qtx2gui/toolbar_scan.png"});
    RegisterToolBarResource(IDR_TOOLBAR_OPTIONS,
                            ToolBarDef{{ID_TOOL_TRK_OPTIONS, ID_TOOL_SP_OPTIONS, ID_TOOL_TD_OPTIONS,
                                        ID_MODE_GAIN_CTRL, ID_MODE_ALERTS},
                                       ":/qtx2gui/toolbar_options.png"});
    RegisterToolBarResource(IDR_TOOLBAR_GRAPH,
                            ToolBarDef{{ID_VIEW_TABLE_TRK, ID_VIEW_TIME_PLOT_TRK, ID_VIEW_SMITH_CHART},
                                       ":/qtx2gui/toolbar_graph.png"});
    // Ordered as the datasets are in time, from the oldest on the left to the newest on the right,
    // with the single steps between them.
    RegisterToolBarResource(IDR_TOOLBAR_CYCLE, ToolBarDef{{ID_CYCLE_LEAST_RECENT, ID_CYCLE_PREVIOUS,
                                                           ID_CYCLE_NEXT, ID_CYCLE_MOST_RECENT},
                                                          ":/qtx2gui/toolbar_cycle.png"});
    RegisterToolBarResource(IDR_TOOLBAR_CONNECT, ToolBarDef{{ID_CONNECTION_OPEN, ID_CONNECTION_CLOSE},
                                                            ":/qtx2gui/toolbar_connect.png"});
}

void registerFrames()
{
    // Ctrl+S, Ctrl+T and Ctrl+R belong to commands found only in the capture document's menu, yet
    // they are registered here with the main frame, next to Ctrl+N.
    const std::vector<AccelDef> accelerators = {
        {FCONTROL, 'N', ID_FILE_NEW_CTRL_N},
        {FCONTROL, 'S', ID_FILE_SAVE},
        {FCONTROL, 'T', ID_FILE_SAVE_SETUP},
        {FCONTROL, 'R', ID_FILE_RECALL_SETUP},
    };
    RegisterFrameResource(IDR_MAINFRAME, FrameDef{"QTX2_GUI", ":/qtx2gui/qtx2gui.png", accelerators});
    // The document's frame has an empty title and no accelerators of its own; it shares only the
    // picture with the main frame.
    RegisterFrameResource(IDR_QTX2GUITYPE, FrameDef{"", ":/qtx2gui/qtx2gui.png", {}});
}

}  // namespace

// May be called repeatedly: the registrations run on the first call and later calls do nothing.
void registerShellResources()
{
    // The initialiser of a function-local static runs once, and a second thread arriving meanwhile
    // waits for it to finish. If a step throws, the static stays uninitialised and the next call
    // starts again from the first step.
    static const bool registered = [] {
        // Goes first because the toolbars and frames name pictures by ":/" paths, which Qt can
        // open only once the resource is registered.
        initShellQtResources();
        registerStrings();
        registerMenus();
        registerToolbars();
        registerFrames();
        return true;
    }();
    (void)registered;
}
