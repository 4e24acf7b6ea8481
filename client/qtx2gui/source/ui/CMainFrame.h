#pragma once

#include <memory>
#include <string>

#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/CToolBar.h"
#include "qtx2gui/source/ui/pagesdialogs/MMStatusBar.h"

class CAlertsDlg;
class CaptureNotices;
class CArcMsgDlg;
class CConnectionDlg;
class CGainCtrlDialog;
class CMsgBoxDlg;
class CQTXGUIDoc;
class CRemoteDebugDlg;
class CStaticMsgBoxDlg;
class DebugClientThread;

// The program's MDI main window: six toolbars, the status bar, the modeless status windows, the dialogs of
// its menu commands, the debug-log thread and the connection state (automatic reconnection on timer 1 and
// the lost-link handling). Its command handler routes the document events the worker threads post.
class CMainFrame : public CMDIFrameWnd {
    // Tests read the state through a peer of their own.
    friend struct ShellPeer;

public:
    static constexpr UINT_PTR TIMER_ID = 1;
    static constexpr int INITIAL_INTERVAL = 5000;
    static constexpr const char* MAX_INSTANCE_TEXT = "Max Instance is reached, exiting...";
    static constexpr const char* CONNECT_ERROR = "Unable to connect to the QTX2!";
    // A scan's request that the receiver refused (UWM_COMM_ERROR), followed by the receiver's cause.
    static constexpr const char* RECEIVER_REFUSED_TEXT = "The QTX2 refused the request.";

    // Takes the instance slot; with all slots held it shows MAX_INSTANCE_TEXT and exits with code 1.
    CMainFrame();
    ~CMainFrame() override;

    BOOL DestroyWindow() override;

    // Connection commands and steps.
    void OnConnectionOpen();
    void OnConnectionNew();
    void OnConnectionClose();
    void onCommEvent();
    void stopAcquisitions();
    // A scan that ended without the user's stop (UWM_SCAN_ENDED): its capture stops in its document as Stop
    // stops it, unless a later start has taken its place (another run number).
    void scanEnded(unsigned run);

    // The capture document with this id, or null.
    static CQTXGUIDoc* findDocument(WORD docId);
    // The registry section of the bar layout: "<instance>\MainBarState".
    static std::string barStateSection();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnClose() override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Every message the main window handles is one road of the user's (a command, a close, a connection step,
    // a worker's event): it waits for a stopped scan at most once (QTXMngr::WaitRoad).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;

private:
    void registerHandlers();
    void registerPaneHandlers();
    bool routeDocumentEvent(WPARAM wParam, LPARAM lParam);
    void startTimer();
    void stopTimer();
    void stopStep();
    void disconnectStep();
    void setStatusBoxTexts(bool retry);
    void reconnectionCycle();
    void setMessagePane(UINT stringId);
    // Whether the scanner is still in a scan that was asked to end (a stop whose wait ran out).
    static bool scanStillEnding();
    // A text that says an acquisition is over ("Connected to the QTX2.", "Ready"): not while a stopped scan is
    // still ending; the pane keeps saying what the program waits for until the scan's end is posted
    // (UWM_SCAN_LEFT), which then says "Connected to the QTX2.".
    void tellAcquisitionOver(UINT stringId);
    void showInfoBox(UINT stringId, UINT icon);
    // The manager's wait sink: the message pane says what the window waits for, and then what is true after the
    // wait; painted at once with the capture windows' scan panes, which say STOPPING while a stopped scan is
    // waited for.
    void showWait(const std::string& text, bool waiting);
    // The message pane's text after a connection step: posted, so that it lands after what the workers the
    // step stopped had posted before (a scan's stop, "Ready").
    void tellConnectionStep(UINT stringId);
    // The connection manager's message sink: its texts answer what the user did (a sheet's apply, a
    // connection), so each is a box over the dialog the user works in, capture or none.
    void warn(const std::string& text);
    // The notices are told when the last running capture has stopped.
    void noteCapturesStopped();
    void transientDetected();
    void onScanDropDown(NMHDR* header);
    void onGainCtrl();
    void onReadOnlyMode();
    void onSwitchFpga(uint8_t type);
    void onSaveSetup();
    void onRecallSetup();
    void onStartLog();
    void setSysPageEditable(BOOL editable);
    // Whether an open document acquires (in trigger mode only, when asked).
    static bool captureRunning(bool triggerOnly);
    // Hides the windows that tell what an acquisition waits for.
    void hideAcquisitionStatus();
    void reloadConnectionOptions();

    std::unique_ptr<CConnectionDlg> p_connDlg_;
    std::unique_ptr<CGainCtrlDialog> p_gainDlg_;
    std::unique_ptr<CMsgBoxDlg> p_triggerWnd_;
    std::unique_ptr<CArcMsgDlg> p_arcWnd_;
    std::unique_ptr<CStaticMsgBoxDlg> p_statusBox_;
    std::unique_ptr<CAlertsDlg> p_alertsDlg_;
    std::unique_ptr<CMsgBoxDlg> p_signalWnd_;
    std::unique_ptr<CaptureNotices> p_notices_;
    std::unique_ptr<CRemoteDebugDlg> p_debugDlg_;
    std::unique_ptr<DebugClientThread> p_debugThread_;
    bool connected_ = false;
    MMStatusBar statusBar_;
    CToolBar standardBar_;
    CToolBar scanBar_;
    CToolBar optionsBar_;
    CToolBar graphBar_;
    CToolBar cycleBar_;
    CToolBar connectBar_;
    UINT_PTR timer_ = 0;
    bool reconnect_ = false;
    int interval_ = INITIAL_INTERVAL;
    UINT reconnectAttempt_ = 0;
    bool userClosed_ = false;
    bool showingWarningTexts_ = false;  // the run-time warnings' boxes are being shown
    // The loss of the link has been told since the last connection was made: the scanner that finds it and the
    // link's own event (or the heartbeat) tell one loss once between them.
    bool linkLossTold_ = false;
    // A wait for the receiver is shown in the message pane, which said beforeWait_ until then.
    bool waitShown_ = false;
    std::string beforeWait_;
};

// The program-wide saving window that the capture document shows while it writes a file.
BOOL showSavingWindow();
BOOL hideSavingWindow();
