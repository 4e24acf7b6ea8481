// The main frame's connection: Connection > New, Open and Close, the lost link, timer 1 and the
// reconnection, and the commands that act on the receiver as a whole.
#include <string>

#include "common/net/SocketIOExc.h"
#include "common/net/UnknownHostExc.h"
#include "common/util/Exc.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CDocTemplate.h"
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/regopts/SweepRules.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/DebugClientThread.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CGainCtrlDialog.h"
#include "qtx2gui/source/ui/pagesdialogs/CQTXGUISetupDialog.h"
#include "qtx2gui/source/ui/pagesdialogs/CRemoteDebugDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CStaticMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/StdFreqRules.h"

using namespace shell_ids;

namespace {

std::vector<CQTXGUIDoc*> openDocuments()
{
    std::vector<CQTXGUIDoc*> docs;
    CWinApp* p_app = AfxGetApp();
    if (p_app == nullptr)
        return docs;
    for (CDocument* p_doc : p_app->GetDocuments()) {
        if (auto* p_capture = dynamic_cast<CQTXGUIDoc*>(p_doc))
            docs.push_back(p_capture);
    }
    return docs;
}

// Before the user's close of the connection (Connection > New, Open, Close): every capture stops in its
// document. With a link open, each stop's save runs now, once the scanner has left the stopped scan (the road
// waits for it once, bounded, before the saves), so that the datasets the receiver handed over are in the save before the link
// closes; a scan still waiting for the host then ends for the user's close, not as a lost connection.
void stopCapturesForClose(CMainFrame& frame)
{
    QTXMngr::WaitRoad road(true);
    frame.stopAcquisitions();
    QTXMngr* p_mngr = QTXMngr::getInstance();
    if (!p_mngr->isConnected())
        return;
    for (CQTXGUIDoc* p_doc : openDocuments())
        p_doc->saveStoppedScan();
    if (Scanner* p_scanner = p_mngr->getScanner())
        p_scanner->noteUserClose();
}

// The command that waited for the link (a start, Gain Ctrl), posted to its window, or to the frame.
void postPendingCommand(CMainFrame& frame)
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    const WPARAM command = p_mngr->getPendingCommand();
    if (void* p_target = p_mngr->getPendingTarget())
        ::PostMessage(static_cast<HWND>(p_target), WM_COMMAND, command, 0);
    else
        frame.PostMessage(WM_COMMAND, command, 0);
}

// The error text of a failed connection: the base text and the cause.
template <class Action>
bool collectErrors(std::string& text, const std::string& host, Action action)
{
    try {
        action();
        return true;
    } catch (const UnknownHostExc& exc) {
        text += "\r\nUnknown host: ";
        text += exc.getMessage();
    } catch (const SocketIOExc&) {
        text += "\r\nCannot open socket to host: ";
        text += host;
    } catch (const Exc& exc) {
        if (exc.getMessage() != nullptr && exc.getMessage()[0] != '\0') {
            text += "\r\nReason: ";
            text += exc.getMessage();
        }
    } catch (...) {
    }
    return false;
}

}  // namespace

void CMainFrame::startTimer()
{
    stopTimer();
    timer_ = SetTimer(TIMER_ID, static_cast<UINT>(interval_) * 1000u);
}

void CMainFrame::stopTimer()
{
    if (timer_ != 0) {
        KillTimer(timer_);
        timer_ = 0;
    }
}

void CMainFrame::stopStep()
{
    connected_ = false;
    stopTimer();
}

void CMainFrame::tellConnectionStep(UINT stringId)
{
    getNotifier().postStatusText(stringId);
}

void CMainFrame::disconnectStep()
{
    QTXMngr::getInstance()->disconnect();
    stopStep();
    tellConnectionStep(IDS_READY);
}

void CMainFrame::setStatusBoxTexts(bool retry)
{
    const std::string first = LoadStringOr(IDS_RECONNECTING, MSG_STRING_LOAD_ERROR);
    const std::string second = retry ? "(Retry in " + std::to_string(interval_) + " sec)" : std::string();
    p_statusBox_->setTexts(first, second);
}

void CMainFrame::reconnectionCycle()
{
    getNotifier().postMessage(UWM_SHOW_STATUS_BOX, 0, 0);
    startTimer();
}

void CMainFrame::stopAcquisitions()
{
    for (CQTXGUIDoc* p_doc : openDocuments())
        p_doc->OnScanStop();
    // A scan that no window holds (the receiver acquiring for a window gone) is stopped too, and the pane
    // says what runs now; not one already asked to end, which a late answer still keeps busy.
    QTXMngr* p_mngr = QTXMngr::getInstance();
    Scanner* p_scanner = p_mngr->getScanner();
    if (p_mngr->isScanning() && !(p_scanner != nullptr && p_scanner->isStopping())) {
        p_mngr->stopScan();
        if (p_mngr->isConnected())
            setMessagePane(IDS_CONNECTED);
    }
    setSysPageEditable(TRUE);
    // Nothing waits for a trigger event or for signals once every acquisition is stopped, even when a
    // silent host keeps the workers from saying so.
    if (!captureRunning(false))
        hideAcquisitionStatus();
    noteCapturesStopped();
}

void CMainFrame::scanEnded(unsigned run)
{
    for (CQTXGUIDoc* p_doc : openDocuments()) {
        if (run != 0 && p_doc->isScanning() && p_doc->getLiveRun() == run) {
            stopAcquisitions();
            return;
        }
    }
}

void CMainFrame::OnConnectionOpen()
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    // A link that is open already has nothing to open (the item is disabled then): an open posted before the
    // link came up (a second start's, a retry's) leaves the link and every capture as they are, and a command
    // that waited for the link runs now.
    if (p_mngr->isConnected()) {
        if (p_mngr->hasPendingCommand())
            postPendingCommand(*this);
        p_mngr->setPendingCommand(0);
        reconnectAttempt_ = 0;
        return;
    }
    // An open made after Connection > Close is the user's choice again: a later lost link is handled.
    userClosed_ = false;
    stopCapturesForClose(*this);
    p_statusBox_->setButtonsEnabled(FALSE);
    ConnectionOpts* p_opts = p_connDlg_->getOpts();
    const std::string host = p_opts->getTCPIPHost();
    std::string text = CONNECT_ERROR;
    bool ok = collectErrors(text, host, [&] {
        if (p_opts->getConnType() == 0)
            p_mngr->connectSocket(host.c_str(), p_opts->getTCPIPPort());
        else
            p_mngr->connectSerial(p_opts->getCommPortName().c_str());
    });
    ok = ok && p_mngr->isConnected();
    if (ok) {
        tellConnectionStep(IDS_CONNECTED);
        p_statusBox_->setButtonsEnabled(TRUE);
        p_statusBox_->close();
        // A warning that the connection was lost, still on show, is untrue from now on; a later loss is news.
        linkLossTold_ = false;
        CloseMessageBoxes(LoadStringOr(IDS_CONNECTION_LOST, MSG_STRING_LOAD_ERROR));
        p_notices_->withdraw(LoadStringOr(IDS_CONNECTION_LOST, MSG_STRING_LOAD_ERROR));
        getNotifier().postMessage(WM_COMMAND, ID_CONNECTION_ESTABLISHED, 0);
        if (p_mngr->hasPendingCommand())
            postPendingCommand(*this);
        connected_ = true;
        startTimer();
    } else if (reconnectAttempt_ == ID_CONNECTION_OPEN) {
        startTimer();
        p_statusBox_->setButtonsEnabled(TRUE);
        setStatusBoxTexts(true);
        p_mngr->disconnect();
    } else {
        reconnect_ = p_opts->getReconnect() != 0;
        if (reconnect_) {
            setStatusBoxTexts(false);
            reconnectionCycle();
        } else {
            ::MessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
        }
        p_mngr->disconnect();
    }
    p_mngr->setPendingCommand(0);
    reconnectAttempt_ = 0;
}

void CMainFrame::OnConnectionNew()
{
    userClosed_ = false;
    QTXMngr* p_mngr = QTXMngr::getInstance();
    const bool wasConnected = p_mngr->isConnected();
    const std::string question = LoadStringOr(IDS_CLOSE_CONNECTION, MSG_STRING_LOAD_ERROR);
    const std::string oldHost = p_connDlg_->getOpts()->getTCPIPHost();
    const bool timerWasRunning = timer_ != 0;
    if (wasConnected)
        stopTimer();
    // A connection left open keeps its heartbeat when the user changes nothing.
    auto keepConnection = [&] {
        if (wasConnected && timerWasRunning)
            startTimer();
    };
    if (p_connDlg_->DoModal() != IDOK) {
        keepConnection();
        return;
    }
    reconnect_ = p_connDlg_->isReconnect();
    interval_ = static_cast<int>(p_connDlg_->getTimeInterval());
    if (wasConnected) {
        if (::MessageBox(nullptr, question, AfxGetAppName(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            keepConnection();
            return;
        }
        stopCapturesForClose(*this);
        disconnectStep();
    }
    OnConnectionOpen();
    if (p_connDlg_->getOpts()->getTCPIPHost() != oldHost && p_debugThread_->isLogging())
        p_debugThread_->stopLog();
    p_mngr->setPendingCommand(0);
}

void CMainFrame::OnConnectionClose()
{
    userClosed_ = true;
    stopCapturesForClose(*this);
    disconnectStep();
    // Disconnected: no reconnection box stays up (closed without its closing message).
    p_statusBox_->setButtonsEnabled(TRUE);
    p_statusBox_->close();
}

void CMainFrame::onCommEvent()
{
    if (userClosed_)
        return;
    // The captures ended with the link. The disconnect ends the workers: the scan under way fails at its next
    // request, and the analyzer hands over what it still holds, which each document takes as its capture's
    // whatever the link's state. Then each capture stops in its document as Stop stops it, and its stop's save
    // runs now, once, with every dataset in, whether or not the workers posted their scan-stopped event.
    QTXMngr::getInstance()->disconnect();
    stopStep();
    stopAcquisitions();
    for (CQTXGUIDoc* p_doc : openDocuments())
        p_doc->saveStoppedScan();
    setStatusBoxTexts(false);
    reconnect_ = p_connDlg_->getOpts()->getReconnect() != 0;
    if (!reconnect_) {
        getNotifier().postConnectionLost(IDS_CONNECTION_LOST);
        return;
    }
    tellConnectionStep(IDS_RECONNECTING);
    reconnectionCycle();
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    if (id != TIMER_ID) {
        CMDIFrameWnd::OnTimer(id);
        return;
    }
    QTXMngr* p_mngr = QTXMngr::getInstance();
    if (p_mngr->isConnected() || connected_) {
        if (!p_mngr->sendHeartbeat() && connected_) {
            stopStep();
            getNotifier().postConnectionLost(IDS_CONNECTION_LOST);
        }
    } else if (reconnect_ &&
               (!p_mngr->hasPendingCommand() || p_mngr->getPendingCommand() != ID_CONNECTION_OPEN)) {
        PostMessage(UWM_RECONNECT, 0, 0);
    }
    CMDIFrameWnd::OnTimer(id);
}

void CMainFrame::onGainCtrl()
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    if (!p_mngr->isConnected()) {
        p_mngr->setPendingCommand(ID_MODE_GAIN_CTRL);
        PostMessage(WM_COMMAND, ID_CONNECTION_OPEN, 0);
        return;
    }
    try {
        AttnCfgObj cfg;
        p_mngr->getAttnCfg(cfg);
        p_gainDlg_->getAttnCfg().assign(cfg);
    } catch (...) {
        // The window shows its previous values.
    }
    if (p_gainDlg_->IsWindowVisible())
        p_gainDlg_->SetFocus();
    else
        p_gainDlg_->ShowWindow(SW_SHOW);
}

void CMainFrame::onReadOnlyMode()
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    const bool readOnly = !p_mngr->isReadOnlyMode();
    p_mngr->setReadOnlyMode(readOnly);
    p_gainDlg_->setEnabled(!(readOnly && getMngrHostIdentity()->isReadOnlySupported()));
}

void CMainFrame::onSwitchFpga(uint8_t type)
{
    if (::MessageBox(
            nullptr,
            "This will change the fpga mode and reboot the QTX2 Receiver.\r\nDo you wish to continue?",
            AfxGetAppName(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (QTXMngr::getInstance()->setFpgaMode(type) != 1)
        ::MessageBox(nullptr, "Failed to switch Fpga.\r\n", AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

void CMainFrame::onSaveSetup()
{
    CQTXGUISetupDialog prompt;
    CQTXGUISetupDoc setup(prompt);
    if (setup.saveSetup() == e_setupFailed)
        ::MessageBox(nullptr, setup.getLastError(), AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

void CMainFrame::onRecallSetup()
{
    CQTXGUISetupDialog prompt;
    CQTXGUISetupDoc setup(prompt);
    // Every document's data that the recall would drop are offered before anything is imported; a Cancel
    // leaves the stored options, the data and the acquisitions as they were.
    // The setup is checked against the connected receiver's limits, as the pages check it.
    const ReceiverLimits* p_limits = getReceiverLimits();
    const SetupResult result =
        setup.recallSetup([] { return CQTXGUIDoc::passGate(openDocuments()); },
                          setupLimits(p_limits->minFreq, p_limits->maxFreq, p_limits->maxFreqComponents,
                                      p_limits->minDisplayDataRate));
    if (result == e_setupFailed) {
        ::MessageBox(nullptr, setup.getLastError(), AfxGetAppName(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (result != e_setupDone)
        return;
    reloadConnectionOptions();
    QTXMngr* p_mngr = QTXMngr::getInstance();
    p_mngr->loadAppOpts();
    p_debugDlg_->getOpts()->load();
    // The transient detection page hands its configuration to the scanner at every start: it takes the
    // recalled one now, as at the frame's creation.
    if (auto* p_arcPage = static_cast<CArcDetectPage*>(p_mngr->getSysPropPage(QTXMngr::e_syspageArcDetect)))
        p_arcPage->loadArcCfg();
    for (CQTXGUIDoc* p_doc : openDocuments())
        p_doc->getScanSheet()->update();
    for (CQTXGUIDoc* p_doc : openDocuments())
        p_doc->onRecallSetup();
    // What the frequency selection page warns of without refusing it, told of the recalled setup as the page
    // tells it of an applied one.
    StdCfgObj tracking;
    loadRecord(STD_CFG_SECTION, tracking);
    TriggerOpts trigger;
    trigger.load();
    if (!triggerFreqsMatch(trigger, *tracking.attr()))
        warn(TRIGGER_FREQS_TEXT);
    stdfreq::autoSaveFolderHasRoom(tracking.getNumTones());
}

void CMainFrame::onStartLog()
{
    if (p_debugThread_->isLogging()) {
        p_debugThread_->stopLog();
        return;
    }
    ConnectionOpts* p_opts = p_connDlg_->getOpts();
    const std::string host = p_opts->getTCPIPHost();
    std::string text = CONNECT_ERROR;
    const bool ok = collectErrors(text, host, [&] {
        p_debugThread_->connect(host.c_str(), p_opts->getTCPIPPort());
        p_debugThread_->startLog(*p_debugDlg_->getOpts());
    });
    if (!ok) {
        ::MessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
        p_debugThread_->disconnect();
    }
}
