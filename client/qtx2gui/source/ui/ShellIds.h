// The shell's resource ids: commands, menus, toolbars, indicator panes and string-table entries.
#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

namespace shell_ids {

// Resources.
inline constexpr UINT IDR_MAINFRAME = 128;  // frame, menu without document, standard toolbar
// This one number keys three registrations: the menu, the document string and the frame. Changing
// it moves all of them together.
inline constexpr UINT IDR_QTX2GUITYPE = 129;  // the capture document's menu and template string
// The toolbar resource, which gives the bar its buttons and picture. It is a different number from
// ID_TOOLBAR_SCAN, which stands for the bar itself in the View menu. The other bars have the same
// pair of ids.
inline constexpr UINT IDR_TOOLBAR_SCAN = 144;
// The menu with the four ways to start a scan: free run, trigger, sweep and time domain.
inline constexpr UINT IDR_MENU_SCAN = 147;
inline constexpr UINT IDR_TOOLBAR_GRAPH = 148;
inline constexpr UINT IDR_TOOLBAR_CONNECT = 156;
inline constexpr UINT IDR_TOOLBAR_CYCLE = 160;
inline constexpr UINT IDR_TOOLBAR_OPTIONS = 191;
// The three popup menus, one each for tracking, spectral search and time domain.
inline constexpr UINT IDR_POPUP_TRK = 118;
inline constexpr UINT IDR_POPUP_SP = 119;
inline constexpr UINT IDR_POPUP_TD = 182;
inline constexpr UINT IDD_ABOUTBOX = 100;

// Toolbar control ids (also the View > Toolbars commands).
inline constexpr UINT ID_TOOLBAR_STANDARD = 59392;
// These ids are scattered, not a run, so the bars cannot be handled as one id range: options is
// 61281 while its neighbours are near 32800.
inline constexpr UINT ID_TOOLBAR_SCAN = 32793;
inline constexpr UINT ID_TOOLBAR_OPTIONS = 61281;
inline constexpr UINT ID_TOOLBAR_GRAPH = 32794;
inline constexpr UINT ID_TOOLBAR_CYCLE = 32816;
inline constexpr UINT ID_TOOLBAR_CONNECT = 32797;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// File.
inline constexpr UINT ID_FILE_NEW_CTRL_N = 32864;
inline constexpr UINT ID_FILE_OPTIONS = 32863;
// Setup save and recall appear in the capture document's menu and in the accelerator table, so the
// shortcut shown and the key bound are kept in two places.
inline constexpr UINT ID_FILE_SAVE_SETUP = 61323;
inline constexpr UINT ID_FILE_RECALL_SETUP = 61324;
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
inline constexpr UINT ID_APP_ABOUT = 57664;

// Connection.
inline constexpr UINT ID_CONNECTION_NEW = 32771;
inline constexpr UINT ID_CONNECTION_CLOSE = 32772;
// Open and close are each shared by the Connection menu and the connect toolbar, so one command id
// serves both.
inline constexpr UINT ID_CONNECTION_OPEN = 32821;
inline constexpr UINT ID_CONNECTION_ESTABLISHED = 32804;
inline constexpr UINT ID_COMM_EVENT = 32846;

// Mode.
inline constexpr UINT ID_MODE_TRK_OPTIONS = 32773;
// The toolbar's start button. The Mode menu starts through ID_MODE_START and ID_MODE_START_TRIGGER
// instead, so these are separate commands.
inline constexpr UINT ID_SCAN_START_DROPDOWN = 32774;
// The entries of the scan menu. Time domain, at 32858, lies outside the run 32780 to 32782 of the
// other three.
inline constexpr UINT ID_SCAN_FREE_RUN = 32780;
inline constexpr UINT ID_SCAN_TRIGGER = 32781;
inline constexpr UINT ID_SCAN_SWEEP = 32782;
inline constexpr UINT ID_SCAN_TD = 32858;
inline constexpr UINT ID_MODE_STOP = 32783;
inline constexpr UINT ID_MODE_GAIN_CTRL = 32784;
inline constexpr UINT ID_MODE_SP_OPTIONS = 32796;
inline constexpr UINT ID_FPGA_STANDARD = 32798;
inline constexpr UINT ID_FPGA_TD = 32799;
inline constexpr UINT ID_SCAN_SHEET_APPLIED = 32800;
inline constexpr UINT ID_SP_SHEET_APPLIED = 32805;
inline constexpr UINT ID_MODE_OPTIONS = 32818;
inline constexpr UINT ID_MODE_START = 32840;
// The mode switches are not consecutive: tracking is 32841 and spectral search 32842, but 32843 is
// ID_MODE_START_TRIGGER and time domain is 32857. A mode cannot be computed from an offset.
inline constexpr UINT ID_SWITCH_TRK = 32841;
inline constexpr UINT ID_SWITCH_SP = 32842;
inline constexpr UINT ID_MODE_START_TRIGGER = 32843;
inline constexpr UINT ID_MODE_ALERTS = 32851;
inline constexpr UINT ID_MODE_READ_ONLY = 32856;
inline constexpr UINT ID_SWITCH_TD = 32857;
inline constexpr UINT ID_MODE_TD_OPTIONS = 32859;
// Toolbar buttons that open the options of one given mode each; the Mode menu has the single
// ID_MODE_OPTIONS entry.
inline constexpr UINT ID_TOOL_TRK_OPTIONS = 1387;
inline constexpr UINT ID_TOOL_SP_OPTIONS = 1388;
inline constexpr UINT ID_TOOL_TD_OPTIONS = 1389;

// View.
inline constexpr UINT ID_VIEW_GRAPH_OPTIONS = 32775;
inline constexpr UINT ID_VIEW_TABLE_TRK = 32776;
inline constexpr UINT ID_VIEW_TIME_PLOT_TRK = 32777;
inline constexpr UINT ID_VIEW_SMITH_CHART = 32801;
inline constexpr UINT ID_TD_VIEW_OPTS_APPLIED = 32803;
inline constexpr UINT ID_VIEW_MARKERS = 32806;
inline constexpr UINT ID_VIEW_REBUILD_1 = 32807;
inline constexpr UINT ID_VIEW_REBUILD_2 = 32861;
// The numbers do not follow the order on the toolbar, which runs oldest, previous, next, newest:
// 32812, 32815, 32814, 32813.
inline constexpr UINT ID_CYCLE_LEAST_RECENT = 32812;
inline constexpr UINT ID_CYCLE_MOST_RECENT = 32813;
inline constexpr UINT ID_CYCLE_NEXT = 32814;
inline constexpr UINT ID_CYCLE_PREVIOUS = 32815;
inline constexpr UINT ID_VIEW_DATASET_TRK = 32820;
inline constexpr UINT ID_SWEEP_VIEW_PEAKS = 32834;
// The units from voltage to dBm run from 32835 to 32839, but phase is 32866. A range test over the
// units must name phase separately, and cannot be stretched upwards because 32840 is
// ID_MODE_START.
inline constexpr UINT ID_SWEEP_UNITS_VOLTAGE = 32835;
inline constexpr UINT ID_SWEEP_UNITS_CURRENT = 32836;
inline constexpr UINT ID_SWEEP_UNITS_IMPEDANCE = 32837;
inline constexpr UINT ID_SWEEP_UNITS_WATTS = 32838;
inline constexpr UINT ID_SWEEP_UNITS_DBM = 32839;
inline constexpr UINT ID_SWEEP_UNITS_PHASE_DEG = 32866;

// Tools.
inline constexpr UINT ID_DEBUG_LOG_OPTIONS = 32824;
inline constexpr UINT ID_DEBUG_LOG_START = 32825;
inline constexpr UINT ID_IO_POINT_EDITOR = 32828;

// Indicator panes.
inline constexpr UINT ID_INDICATOR_CONNECTION = 61247;
// Pane ids double as string-table keys, so they must not collide with a command or a text that has
// a string of its own.
inline constexpr UINT ID_INDICATOR_DEBUG_LOG = 61252;
inline constexpr UINT ID_INDICATOR_ALERT = 61249;
inline constexpr UINT ID_INDICATOR_ARC = 61267;
// The datasets the receiver dropped in the last capture before they were read.
inline constexpr UINT ID_INDICATOR_DROPPED = 61350;
inline constexpr UINT ID_INDICATOR_MODE = 61242;
inline constexpr UINT ID_INDICATOR_CONT = 61243;
inline constexpr UINT ID_INDICATOR_CAL = 61244;
inline constexpr UINT ID_INDICATOR_DEEMBED = 61245;
inline constexpr UINT ID_INDICATOR_SCAN = 61246;
inline constexpr UINT ID_INDICATOR_CURSOR = 61255;
inline constexpr UINT ID_INDICATOR_AVG = 61256;
inline constexpr UINT ID_INDICATOR_UNUSED_1 = 61259;
inline constexpr UINT ID_INDICATOR_UNUSED_2 = 61260;

// Strings.
inline constexpr UINT IDS_APP_TITLE = 57344;
inline constexpr UINT IDS_READY = 57345;
// The filter and extension texts share the string table with the resource ids above, where 128 and
// 129 are already taken.
inline constexpr UINT IDS_CSV_FILTER = 130;
inline constexpr UINT IDS_CSV_EXT = 131;
inline constexpr UINT IDS_CONNECTION_LOST = 61216;
inline constexpr UINT IDS_CLOSE_CONNECTION = 61217;
inline constexpr UINT IDS_STOP_FAILED = 61218;
inline constexpr UINT IDS_START_FAILED = 61219;
inline constexpr UINT IDS_CONNECTED = 61221;
inline constexpr UINT IDS_SCANNING = 61222;
inline constexpr UINT IDS_NOT_CONNECTED = 61223;
inline constexpr UINT IDS_ABORT_ACQUISITION = 61229;
inline constexpr UINT IDS_SAVE_FAILED = 61235;
inline constexpr UINT IDS_TRIGGER_EVENT = 61266;
inline constexpr UINT IDS_RECONNECTING = 61282;
inline constexpr UINT IDS_COMM_ERROR = 61322;
// Names known from MFC for the file dialog's texts and the document's error messages;
// registerStrings supplies their wording for this program.
inline constexpr UINT AFX_IDS_SAVEFILE = 61441;
inline constexpr UINT AFX_IDS_ALLFILTER = 61442;
inline constexpr UINT AFX_IDS_SAVEFILECOPY = 61444;
inline constexpr UINT AFX_IDP_INVALID_FILENAME = 61696;
inline constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 61698;

}  // namespace shell_ids
