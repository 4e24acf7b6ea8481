#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

// The numbered messages that cross threads and subsystems.

// User messages, posted to the main frame through the Notifier unless noted.
inline constexpr UINT UWM_SHOW_INFO_MSG = WM_USER + 101;  // lParam: string id
inline constexpr UINT UWM_SHOW_WARNING_MSG = WM_USER + 102;  // lParam: string id
inline constexpr UINT UWM_SHOW_STOPPED_MSG = WM_USER + 103;  // lParam: string id
inline constexpr UINT UWM_SET_STATUS_TEXT = WM_USER + 104;  // lParam: string id
inline constexpr UINT UWM_SHOW_TRIGGER_STATUS = WM_USER + 105;
inline constexpr UINT UWM_HIDE_TRIGGER_STATUS = WM_USER + 106;
// WM_USER + 107 is not used.
inline constexpr UINT UWM_PAGE_SET_MODIFIED = WM_USER + 108;  // to a page itself; wParam: flag
inline constexpr UINT UWM_SET_PROGRESS_SWEEP = WM_USER + 109;  // data view to its child frame
inline constexpr UINT UWM_SET_PROGRESS_TD = WM_USER + 110;  // data view to its child frame
inline constexpr UINT UWM_ADC_OVERLOAD = WM_USER + 111;  // lParam: string id
inline constexpr UINT UWM_SHOW_STATUS_BOX = WM_USER + 112;
inline constexpr UINT UWM_STATUS_BOX_CLOSED = WM_USER + 113;  // wParam 1 OK / 0 Cancel, lParam 0 / 1
inline constexpr UINT UWM_RECONNECT = WM_USER + 114;
inline constexpr UINT UWM_UPDATE_ALERTS = WM_USER + 115;
inline constexpr UINT UWM_COMM_ERROR = WM_USER + 116;  // lParam: protocol error code
inline constexpr UINT UWM_SHOW_SAVING_STATUS = WM_USER + 117;
inline constexpr UINT UWM_HIDE_SAVING_STATUS = WM_USER + 118;
inline constexpr UINT UWM_SHOW_WAITING_SIGNALS = WM_USER + 119;
inline constexpr UINT UWM_HIDE_WAITING_SIGNALS = WM_USER + 120;
// A scan ended without the user's stop (the receiver refused its start, the scanner failed, another client
// changed the configuration); wParam: the run number the scan was started with. Posted before the message
// that says why.
inline constexpr UINT UWM_SCAN_ENDED = WM_USER + 121;
// The scanner has left a scan whose stop's wait had run out (the receiver answered its last request late, or the
// link closed under it); wParam: the run number the scan was started with. Posted before the scanner takes a
// new start.
inline constexpr UINT UWM_SCAN_LEFT = WM_USER + 122;

// Document events: WM_COMMAND with the document id in the low word of wParam and the event
// code in the high word.
inline constexpr WORD DN_TRIGGER_END = 120;
inline constexpr WORD DN_STOP_SCAN = 122;
inline constexpr WORD DN_CONFIG_APPLIED = 123;
inline constexpr WORD DN_TRIGGER_BEGIN = 124;
inline constexpr WORD DN_TRIGGER_TEXT = 125;
inline constexpr WORD DN_TRANSIENT_DETECTED = 126;
inline constexpr WORD DN_TRIGGER_INFO = 127;
inline constexpr WORD DN_SCAN_STOPPED = 152;
inline constexpr WORD DN_SWEEP_STARTED = 153;
inline constexpr WORD DN_SWEEP_COMPLETE = 154;
inline constexpr WORD DN_SWEEP_PROGRESS = 155;
inline constexpr WORD DN_TRANSIENT_DETECTED_SWEEP = 197;
inline constexpr WORD DN_TRK_DATA = 201;  // lParam: 0 display refresh, 2 display block complete
inline constexpr WORD DN_SWEEP_DATA = 203;
inline constexpr WORD DN_TD_STARTED = 204;
inline constexpr WORD DN_TD_COMPLETE = 205;
inline constexpr WORD DN_TD_PROGRESS = 206;
inline constexpr WORD DN_TD_DATA = 207;
inline constexpr WORD DN_TRK_REFRESH = 211;
inline constexpr WORD DN_DATA_REFRESH = 32802;
inline constexpr WORD DN_SCAN_STARTED = 32808;
inline constexpr WORD DN_SCANNER_NOTICE = 32809;

// View update hints (the lHint of a document's view update).
inline constexpr long HINT_FULL_REFRESH = 0;
inline constexpr long HINT_SCAN_STARTED = 1;
inline constexpr long HINT_TRK_DATA = 2;
inline constexpr long HINT_RECONFIGURED = 3;
inline constexpr long HINT_SWEEP_STARTED = 4;
inline constexpr long HINT_SWEEP_PROGRESS = 5;
inline constexpr long HINT_SWEEP_DATA = 6;
inline constexpr long HINT_SWEEP_COMPLETE = 7;
inline constexpr long HINT_SWEEP_OPTIONS = 8;
inline constexpr long HINT_TD_STARTED = 9;
inline constexpr long HINT_TD_PROGRESS = 10;
inline constexpr long HINT_TD_DATA = 11;
inline constexpr long HINT_TD_COMPLETE = 12;
inline constexpr long HINT_TD_OPTIONS = 13;
inline constexpr long HINT_TRK_REFRESH = 14;
