#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/CaptureGate.h"
#include "qtx2gui/source/ui/CaptureSaver.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/TrackingContents.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/sys/Trace.h"
#include "common/util/Exc.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtx2gui/platform/window/CCmdUI.h"
#include "qtx2gui/platform/window/CView.h"
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/platform/window/CWaitCursor.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepGraphPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

using namespace shell_ids;

namespace {

constexpr int SWEEP_WORK_POINTS = 300;
constexpr int STD_WORK_RECORDS = 255;
constexpr int SCAN_STOP_WAIT_MS = 5000;

CArcDetectPage* arcPage()
{
    return static_cast<CArcDetectPage*>(QTXMngr::getInstance()->getSysPropPage(QTXMngr::e_syspageArcDetect));
}

// The program's capture documents, every window's.
std::vector<CQTXGUIDoc*> captureDocuments()
{
    std::vector<CQTXGUIDoc*> docs;
    if (CWinApp* p_app = AfxGetApp()) {
        for (CDocument* p_doc : p_app->GetDocuments()) {
            if (auto* p_capture = dynamic_cast<CQTXGUIDoc*>(p_doc))
                docs.push_back(p_capture);
        }
    }
    return docs;
}

// A tracking start's configuration: the sheet's, with its averaging, to the scanner (`configure`) and into the
// contents; in read-only mode the receiver's own (`readOnly`). Nothing without a scanner.
template <class Configure, class ReadOnly>
void configureTracking(CScanPropertySheet& sheet, StdDocContents& contents, Configure configure,
                       ReadOnly readOnly)
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    Scanner* p_scanner = p_mngr->getScanner();
    if (p_scanner == nullptr)
        return;
    if (p_mngr->isReadOnlyMode()) {
        readOnly(*p_scanner);
        contents.reset();
        return;
    }
    StdCfgObj cfg;
    sheet.getStdCfg(cfg);
    configure(*p_scanner, cfg);
    if (auto* p_avg = static_cast<CAvgPage*>(sheet.getPage(CScanPropertySheet::e_pageAvg)))
        p_scanner->setAvgExCfg(p_avg->getAvgEx());
    contents.setStdCfg(cfg);
}

}  // namespace

CQTXGUIDoc::CQTXGUIDoc()
{
    WORD& last = lastDocId();
    last = static_cast<WORD>(last == 65535 ? 1 : last + 1);
    docId_ = last;
    scanMode_ = lastScanMode();
    p_ledger_ = std::make_unique<LossLedger>(docId_);
    p_saver_ = std::make_unique<CaptureSaver>(*this, *p_ledger_);
    p_gate_ = std::make_unique<CaptureGate>(static_cast<CaptureGate::Window&>(*this), *p_saver_, *p_ledger_);
    p_contents_[e_docStd] = newTrackingContents();
    p_contents_[e_docSweep] = std::make_unique<SweepDocContents>();
    p_contents_[e_docTd] = std::make_unique<TdDocContents>();
    p_scanSheet_ = std::make_unique<CScanPropertySheet>();
    p_sweepSheet_ = std::make_unique<CSweepPropertySheet>();
    auto* p_sysPage = static_cast<CMyPropPage*>(arcPage());
    p_scanSheet_->addPages(p_sysPage);
    p_sweepSheet_->addPages(p_sysPage);
    // Applying a sheet's acquisition pages drops the mode's data: asked before the sheet stores anything.
    // The sheets ask once their pages have checked all they could refuse for, and the store has shown that it
    // takes a write. The stop comes with the apply, which changes no file option, so that its save runs as
    // judged.
    p_scanSheet_->setApplyCheck([this] {
        return optionsCanBeStored() && p_gate_->offer(CaptureGate::TRACKING_DATA, CaptureGate::Stop::later);
    });
    p_sweepSheet_->setApplyCheck([this] {
        return optionsCanBeStored() && p_gate_->offer(CaptureGate::SWEEP_DATA, CaptureGate::Stop::later);
    });
    p_workStd_ = std::make_unique<StdDataset>(STD_WORK_RECORDS);
    p_workSweep_ = std::make_unique<SweepDataset>(SWEEP_WORK_POINTS);
    p_workTd_ = std::make_unique<TdDataset>(SWEEP_WORK_POINTS);
    trkTimerStart_.store(nowMs());
    sweepTimerStart_.store(nowMs());
    tdTimerStart_.store(nowMs());
    registerCommands();
    registerUpdates();
}

CQTXGUIDoc::~CQTXGUIDoc()
{
    if (Scanner* p_scanner = QTXMngr::getInstance()->getScanner())
        p_scanner->detachDocument(this);
}

// ---------------------------------------------------------------------------------------------------
// Commands and their update rules

void CQTXGUIDoc::registerCommands()
{
    onCommand(ID_MODE_START, [this] {
        if (isSweepMode())
            startSweep();
        else if (isTdMode())
            startTd();
        else
            startFreeRun();
    });
    onCommand(ID_MODE_START_TRIGGER, [this] {
        if (!isSweepMode() && !isTdMode())
            startTrigger();
    });
    onCommand(ID_SCAN_FREE_RUN, [this] { startFreeRun(); });
    onCommand(ID_SCAN_TRIGGER, [this] { startTrigger(); });
    onCommand(ID_SCAN_SWEEP, [this] { startSweep(); });
    onCommand(ID_SCAN_TD, [this] { startTd(); });
    onCommand(ID_SCAN_START_DROPDOWN, [this] {
        switch (scanMode_) {
        case e_smodeTrigger:
            startTrigger();
            break;
        case e_smodeSweep:
            startSweep();
            break;
        case e_smodeTd:
            startTd();
            break;
        default:
            startFreeRun();
            break;
        }
    });
    onCommand(ID_SWITCH_TRK, [this] {
        setScanMode(s_lastTrkScanMode);
        UpdateAllViews(nullptr, HINT_RECONFIGURED);
    });
    onCommand(ID_SWITCH_SP, [this] {
        setScanMode(e_smodeSweep);
        UpdateAllViews(nullptr, HINT_SWEEP_OPTIONS);
    });
    onCommand(ID_SWITCH_TD, [this] {
        setScanMode(e_smodeTd);
        UpdateAllViews(nullptr, HINT_TD_OPTIONS);
    });
    onCommand(ID_MODE_OPTIONS, [this] {
        if (isSweepMode())
            runSweepSheet();
        else if (isTdMode())
            runTdOptions();
        else
            runTrkSheet();
    });
    onCommand(ID_MODE_TRK_OPTIONS, [this] { runTrkSheet(); });
    onCommand(ID_TOOL_TRK_OPTIONS, [this] { runTrkSheet(); });
    onCommand(ID_MODE_SP_OPTIONS, [this] { runSweepSheet(); });
    onCommand(ID_TOOL_SP_OPTIONS, [this] { runSweepSheet(); });
    onCommand(ID_MODE_TD_OPTIONS, [this] { runTdOptions(); });
    onCommand(ID_TOOL_TD_OPTIONS, [this] { runTdOptions(); });
    onCommand(ID_SCAN_SHEET_APPLIED, [this] { applyTrkConfig(); });
    onCommand(ID_SP_SHEET_APPLIED, [this] { onSweepSheetApplied(); });
    onCommand(ID_CONNECTION_ESTABLISHED, [this] { reapplyOnConnect(); });
    onCommand(ID_FILE_OPTIONS, [this] {
        CSaveFileDlg dlg;
        // Its OK applies the tracking configuration again, which clears the tracking data.
        // The options it stores may turn auto-save off: the stop and its save come before.
        dlg.setApplyCheck([this] {
            if (!optionsCanBeStored())
                return false;
            QTXMngr::WaitRoad road(true);
            return p_gate_->offer(CaptureGate::TRACKING_DATA, CaptureGate::Stop::now);
        });
        dlg.DoModal();
    });
    onCommand(ID_FILE_CLOSE, [this] { closeRoad(); });
    onCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    onCommand(ID_FILE_SAVE_AS, [this] {
        // A failed write says so itself; a save that has nothing to write says why.
        if (!p_saver_->hasDataToSave(SaveSnapshot::indexOf(scanMode_), true))
            AfxMessageBox(nothingSavedText(), MB_OK | MB_ICONINFORMATION);
        else if (!p_gate_->saveAs([this] { return onFileSaveAs(); }))
            traceText("Warning: File save-as failed.\n");
    });
}

bool CQTXGUIDoc::isTdAvailable() const
{
    return QTXMngr::getInstance()->getReceiverLimits()->tdMode != 0;
}

void CQTXGUIDoc::registerUpdates()
{
    onUpdate(ID_MODE_START, [this](CCmdUI* ui) {
        const bool readOnly = QTXMngr::getInstance()->isReadOnlyMode();
        if (isSweepMode()) {
            ui->SetText("&Start Spectral Search (SP)");
            ui->SetRadio(TRUE);
        } else if (isTdMode() && isTdAvailable()) {
            ui->SetText("&Start Time Domain (TD)");
            ui->SetRadio(TRUE);
        } else {
            ui->SetText(std::string("&Start Free Run (TRK)") + (readOnly ? " (RO)" : ""));
            ui->SetRadio(scanMode_ == e_smodeFree);
        }
    });
    onUpdate(ID_MODE_START_TRIGGER, [this](CCmdUI* ui) {
        // Left as it is in sweep or time-domain mode, but for a trigger run's mark, which would stand
        // beside the start of the mode measured.
        if (isSweepMode() || isTdMode()) {
            ui->SetRadio(FALSE);
            return;
        }
        ui->SetText(std::string("&Start Trigger") +
                    (QTXMngr::getInstance()->isReadOnlyMode() ? " (RO)" : ""));
        ui->Enable(TRUE);
        ui->SetRadio(scanMode_ == e_smodeTrigger);
    });
    onUpdate(ID_SCAN_FREE_RUN, [this](CCmdUI* ui) { ui->SetRadio(scanMode_ == e_smodeFree); });
    onUpdate(ID_SCAN_TRIGGER, [this](CCmdUI* ui) { ui->SetRadio(scanMode_ == e_smodeTrigger); });
    onUpdate(ID_SCAN_SWEEP, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetRadio(scanMode_ == e_smodeSweep);
    });
    auto tdRule = [this](CCmdUI* ui) {
        const bool available = isTdAvailable();
        ui->Enable(available);
        ui->SetRadio(available && scanMode_ == e_smodeTd);
    };
    onUpdate(ID_SCAN_TD, tdRule);
    onUpdate(ID_SWITCH_TD, tdRule);
    onUpdate(ID_SWITCH_TRK,
             [this](CCmdUI* ui) { ui->SetRadio(scanMode_ == e_smodeFree || scanMode_ == e_smodeTrigger); });
    onUpdate(ID_SWITCH_SP, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetRadio(scanMode_ == e_smodeSweep);
    });
    onUpdate(ID_MODE_READ_ONLY, [this](CCmdUI* ui) {
        ui->Enable(scanMode_ == e_smodeFree || scanMode_ == e_smodeTrigger);
        ui->SetCheck(QTXMngr::getInstance()->isReadOnlyMode() ? 1 : 0);
    });
    onUpdate(ID_MODE_SP_OPTIONS, [](CCmdUI* ui) { ui->Enable(TRUE); });
    onUpdate(ID_MODE_TD_OPTIONS, [this](CCmdUI* ui) { ui->Enable(isTdAvailable()); });
    onUpdate(ID_TOOL_TRK_OPTIONS, [this](CCmdUI* ui) { ui->Enable(!isSweepMode() && !isTdMode()); });
    onUpdate(ID_TOOL_SP_OPTIONS, [this](CCmdUI* ui) { ui->Enable(isSweepMode()); });
    onUpdate(ID_TOOL_TD_OPTIONS, [this](CCmdUI* ui) { ui->Enable(isTdMode()); });
    onUpdate(ID_MODE_TRK_OPTIONS, [](CCmdUI* ui) { ui->Enable(TRUE); });
    onUpdate(ID_MODE_STOP, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

// ---------------------------------------------------------------------------------------------------
// Framework steps

BOOL CQTXGUIDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    scanning_.store(false);
    stopped_ = false;
    scanMode_ = lastScanMode();
    loadTrkCfg();
    if (auto* p_page = static_cast<CFreeRunPage*>(p_scanSheet_->getPage(CScanPropertySheet::e_pageFreeRun)))
        p_page->reload();
    if (auto* p_page = static_cast<CTriggerPage*>(p_scanSheet_->getPage(CScanPropertySheet::e_pageTrigger)))
        p_page->reload();
    loadSweepCfg();
    TdCfgOpts tdOpts;
    tdOpts.load();
    getTdContents()->setConfig(tdOpts);
    if (!QTXMngr::getInstance()->isConnected())
        getNotifier().postStatusText(IDS_NOT_CONNECTED);
    return TRUE;
}

BOOL CQTXGUIDoc::OnOpenDocument(const std::string& path)
{
    if (checkFirstLine(path) == 4)
        return FALSE;
    return CDocument::OnOpenDocument(path);
}

void CQTXGUIDoc::OnCloseDocument()
{
    // Enter: the close waits for a stopped scan once, before the stop's save. A close that came through the gate
    // (File > Close, the window's or the program's close: SaveModified) has asked, chosen its files, stopped and
    // settled there, and decided whether the run goes; its road's answer and options hold until it leaves. A
    // close without it (the window's last view gone) asks nothing.
    QTXMngr::WaitRoad road(true);
    // Stop: the window's capture stops with it, whatever its mode: an acquisition left running without a window
    // would poll data that nobody takes, and nobody could stop it.
    if (scanning_.load())
        OnScanStop();
    // Settle: the stop's save, once the scanner has left the scan (bounded): the analyzer's last hand-off still
    // reaches this window.
    saveStoppedScan(p_gate_->roadOptions());
    // Act: the window lets its capture go. What the scan still hands over (its wait ran out) reaches no window:
    // the main window tells it with its count. What is left goes as the road's answer let it.
    if (Scanner* p_scanner = QTXMngr::getInstance()->getScanner())
        p_scanner->detachDocument(this);
    p_gate_->letPooledGo();
    // Leave.
    p_gate_->endRoad();
    liveRun_.store(0);
    p_saver_->runEnded();
    CDocument::OnCloseDocument();
}

void CQTXGUIDoc::closeRoad()
{
    // Enter.
    QTXMngr::WaitRoad road(true);
    // Ask, choose, stop, settle.
    if (!SaveModified())
        return;
    // Act, leave.
    OnCloseDocument();
}

void CQTXGUIDoc::DeleteContents()
{
    if (DocContents* p_contents = getContents())
        p_contents->reset();
    UpdateAllViews(nullptr, HINT_FULL_REFRESH);
    CDocument::DeleteContents();
}

BOOL CQTXGUIDoc::SaveModified()
{
    // The close stops the window's capture and saves what the stop saves.
    return passGate({this}) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------------
// Acquisition control

DocContents* CQTXGUIDoc::getContents() const
{
    return getContents(SaveSnapshot::indexOf(scanMode_));
}

StdDocContents* CQTXGUIDoc::getStdContents() const
{
    return static_cast<StdDocContents*>(p_contents_[e_docStd].get());
}

SweepDocContents* CQTXGUIDoc::getSweepContents() const
{
    return static_cast<SweepDocContents*>(p_contents_[e_docSweep].get());
}

TdDocContents* CQTXGUIDoc::getTdContents() const
{
    return static_cast<TdDocContents*>(p_contents_[e_docTd].get());
}

int CQTXGUIDoc::getSweepProgress() const
{
    return isSweepMode() ? sweepProgress_.load() : 0;
}

int CQTXGUIDoc::getTdProgress() const
{
    return isTdMode() ? tdProgress_.load() : 0;
}

FreeRunOpts CQTXGUIDoc::getFreeRunOpts() const
{
    auto* p_page = static_cast<CFreeRunPage*>(p_scanSheet_->getPage(CScanPropertySheet::e_pageFreeRun));
    return p_page != nullptr ? p_page->getOpts() : FreeRunOpts();
}

int CQTXGUIDoc::getAvgWindow()
{
    if (isSweepMode()) {
        SweepAvgOpts opts;
        getSweepContents()->copySweepAvgOpts(opts);
        return opts.getWinSize();
    }
    if (isTdMode())
        return 0;
    auto* p_avg = static_cast<CAvgPage*>(p_scanSheet_->getPage(CScanPropertySheet::e_pageAvg));
    if (p_avg == nullptr || !p_avg->getAvgEx().isEnabled())
        return 0;
    const int n = p_avg->getAvgEx().getWinSize();
    if (p_avg->getAvgEx().getMode() != 0 || n < 1)
        return n;
    return n >= 31 ? 0x40000000 : 1 << n;
}

CQTXGUIView* CQTXGUIDoc::getActiveView() const
{
    for (CView* p_view : GetViews()) {
        auto* p_data = dynamic_cast<CQTXGUIView*>(p_view);
        if (p_data != nullptr && p_data->isActive())
            return p_data;
    }
    return nullptr;
}

void CQTXGUIDoc::setScanMode(int mode)
{
    assert(mode >= 0 && mode <= e_smodeTd);
    // A switch to another kind of acquisition stops the scan; what it acquired is saved now, in the mode it
    // ran in (its scan-stopped event would come in the new mode).
    auto stop = [this] {
        QTXMngr::WaitRoad road(true);
        // The scan it stops may be another window's capture: that one ends in its own document, as its Stop
        // would end it.
        for (CQTXGUIDoc* p_doc : captureDocuments()) {
            if (p_doc != this && p_doc->isScanning()) {
                p_doc->OnScanStop();
                p_doc->saveStoppedScan();
            }
        }
        OnScanStop();
        saveStoppedScan();
    };
    switch (mode) {
    case e_smodeFree:
    case e_smodeTrigger:
        if (lastScanMode() != e_smodeFree && lastScanMode() != e_smodeTrigger)
            stop();
        scanMode_ = mode;
        s_lastTrkScanMode = mode;
        break;
    case e_smodeSweep:
        if (lastScanMode() != e_smodeSweep)
            stop();
        scanMode_ = mode;
        p_sweepSheet_->setRunMode(mode);
        tellSweepRefusal();
        break;
    default:
        if (lastScanMode() != e_smodeTd)
            stop();
        scanMode_ = mode;
        break;
    }
    lastScanMode() = scanMode_;
}

bool CQTXGUIDoc::isContinuous()
{
    switch (scanMode_) {
    case e_smodeSweep:
        return getSweepContents()->getSweepCfgObj()->isCont();
    case e_smodeTd:
        return getTdContents()->getTdCfgOpts()->getTdCfgObj().isCont();
    case e_smodeFree:
        return getFreeRunOpts().isContinuousScan();
    case e_smodeTrigger: {
        auto* p_page = static_cast<CTriggerPage*>(p_scanSheet_->getPage(CScanPropertySheet::e_pageTrigger));
        return p_page != nullptr && p_page->getTriggerOpts()->isContinuousScan();
    }
    default:
        return false;
    }
}

bool CQTXGUIDoc::confirmAbort()
{
    const std::string text =
        LoadStringOr(IDS_ABORT_ACQUISITION, "Abort the currently running data acquisition?");
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CQTXGUIDoc::abortAcquisition()
{
    QTXMngr::WaitRoad road(true);
    OnScanStop();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The new start drops the data next: the stopped run's rest is saved first (under this window's start's
    // options).
    saveStoppedScan(p_gate_->roadOptions());
}

void CQTXGUIDoc::clearAllContents()
{
    // What no question covered goes, under the start's options; the start's road ends with it.
    p_gate_->letPooledGo();
    p_gate_->endRoad();
    for (auto& p_contents : p_contents_) {
        p_contents->clear();
        p_contents->clearPool();
    }
    p_saver_->newRun();
}

void CQTXGUIDoc::setUpScanDefaults()
{
    saveStart_ = TimeVal{};
    p_saver_->runEnded(true);
}

bool CQTXGUIDoc::acquisitionRuns() const
{
    for (CQTXGUIDoc* p_doc : captureDocuments()) {
        if (p_doc->isScanning())
            return true;
    }
    // A scan that no window shows (a closed trigger window's); not one the user stopped already, even while
    // the scanner is still leaving it.
    QTXMngr* p_mngr = QTXMngr::getInstance();
    Scanner* p_scanner = p_mngr->getScanner();
    return p_mngr->isScanning() && !(p_scanner != nullptr && p_scanner->isStopping());
}

void CQTXGUIDoc::abortRunning()
{
    // Another window's capture stops in its own document: its pane, its flags and its stop's save as its
    // Stop would leave them.
    for (CQTXGUIDoc* p_doc : captureDocuments()) {
        if (p_doc != this && p_doc->isScanning())
            p_doc->abortAcquisition();
    }
    if (scanning_.load() || QTXMngr::getInstance()->isScanning())
        abortAcquisition();
}

bool CQTXGUIDoc::startRoad(int mode)
{
    // Enter: the file options are read once, for the stop's save, the questions and the clear.
    p_gate_->enterStart();
    const auto refuse = [this] {
        p_gate_->endRoad();
        return false;
    };
    // Check: what can refuse the start does so before anything is asked, stopped or let go. A stopped capture
    // whose scan the scanner has not left keeps taking its late answer, which goes into its files.
    if (!configurationCanStart(mode) || !scannerLeftStoppedScan())
        return refuse();
    // Settle what a stop before this start still owes: the scanner has left the stopped scan, so the save
    // writes the stopped run whole, before the question asks about what is left unsaved.
    saveStoppedScan(p_gate_->roadOptions());
    // A sweep or record of the mode started shows before its questions.
    if ((mode == e_smodeSweep || mode == e_smodeTd) && lastScanMode() == mode) {
        setScanMode(mode);
        UpdateAllViews(nullptr, HINT_SCAN_STARTED);
    }
    // Ask: whether to abort the running acquisition (of any window; a restart stops its own without asking),
    // whether to clear the data. Nothing is stopped or let go yet.
    const bool running = restarting_ ? scanning_.load() : acquisitionRuns();
    if (running && !restarting_ && !confirmAbort())
        return refuse();
    const bool stopComing = scanning_.load();
    if (!p_gate_->confirmClear(mode, stopComing))
        return refuse();
    // Stop: the running acquisition, with its stop's save. When the scanner does not leave the stopped scan
    // the start goes no further: the stopped run's late answer is still its own.
    if (running) {
        if (restarting_)
            abortAcquisition();
        else
            abortRunning();
        if (!scannerLeftItsScan())
            return refuse();
    }
    // Settle: the save this window's stopped capture owes (its late answer included) runs now, and what it was
    // to write and did not (it failed) is asked about, as a failed save's data are at any start.
    saveStoppedScan(p_gate_->roadOptions());
    if (stopComing && !p_gate_->confirmClear(-1, false))
        return refuse();
    if (mode == e_smodeFree)
        stopped_ = false;
    // Act: what the answers let go goes, the rest as the gate lets it go; the road ends with the clear.
    p_gate_->startClears();
    if (mode == e_smodeFree || mode == e_smodeTrigger)
        separateFiles_ = p_gate_->roadOptions()->isTriggersToSeparateFiles();
    // The defaults follow the questions: an aborted run's last save still belongs to that run.
    setUpScanDefaults();
    clearAllContents();
    return true;
}

bool CQTXGUIDoc::optionsCanBeStored()
{
    const std::string refusal = Persistent::storeWriteRefusal();
    if (refusal.empty())
        return true;
    AfxMessageBox("The options were not applied: " + refusal, MB_OK | MB_ICONWARNING);
    return false;
}

bool CQTXGUIDoc::configurationCanStart(int mode)
{
    // Without a link the start waits for the connection (StartScan), and checks there.
    QTXMngr* p_mngr = QTXMngr::getInstance();
    if (!p_mngr->isConnected() || p_mngr->getScanner() == nullptr || p_mngr->isReadOnlyMode())
        return true;
    if (mode != e_smodeFree && mode != e_smodeTrigger)
        return true;
    StdCfgObj cfg;
    p_scanSheet_->getStdCfg(cfg);
    if (cfg.getNumFundamentals() != 0)
        return true;
    getNotifier().postMessage(WM_COMMAND, ID_MODE_TRK_OPTIONS, 0);
    return false;
}

void CQTXGUIDoc::startFreeRun()
{
    if ((scanning_.load() && scanMode_ == e_smodeFree && !restarting_) || !startRoad(e_smodeFree))
        return;
    auto* p_page = static_cast<CFreeRunPage*>(p_scanSheet_->getPage(CScanPropertySheet::e_pageFreeRun));
    configureTracking(
        *p_scanSheet_, *getStdContents(),
        [&](Scanner& scanner, const StdCfgObj& cfg) {
            scanner.configStdTracking(*p_page->getOptsPtr(), cfg, this);
        },
        [&](Scanner& scanner) { scanner.configFreeRun(*p_page->getOptsPtr(), this); });
    getStdContents()->setScanLimit(p_page->getOptsPtr()->isContinuousScan(),
                                   p_page->getOptsPtr()->getScanSampleCount());
    setScanMode(e_smodeFree);
    StartScan(ID_SCAN_FREE_RUN);
}

void CQTXGUIDoc::startTrigger()
{
    if ((scanning_.load() && scanMode_ == e_smodeTrigger && !restarting_) || !startRoad(e_smodeTrigger))
        return;
    triggerState_.store(0);
    auto* p_page = static_cast<CTriggerPage*>(p_scanSheet_->getPage(CScanPropertySheet::e_pageTrigger));
    configureTracking(
        *p_scanSheet_, *getStdContents(),
        [&](Scanner& scanner, const StdCfgObj& cfg) {
            scanner.configTriggeredStd(*p_page->getTriggerOpts(), cfg, this);
        },
        [&](Scanner& scanner) { scanner.configTriggers(*p_page->getTriggerOpts(), this); });
    getStdContents()->setScanLimit(false, 0);
    setScanMode(e_smodeTrigger);
    StartScan(ID_SCAN_TRIGGER);
}

void CQTXGUIDoc::startSweep()
{
    if (!startRoad(e_smodeSweep))
        return;
    SweepCfgOpts cfgOpts;
    SweepAvgOpts avgOpts;
    if (auto* p_page = static_cast<CSweepScanPage*>(p_sweepSheet_->getPage(CSweepPropertySheet::e_pageSweep)))
        cfgOpts.copy(*p_page->getSweepCfgOpts());
    if (auto* p_page = static_cast<CSweepAvgPage*>(p_sweepSheet_->getPage(CSweepPropertySheet::e_pageAvg)))
        avgOpts.copy(*p_page->getSweepAvgOpts());
    if (Scanner* p_scanner = QTXMngr::getInstance()->getScanner())
        p_scanner->configSweep(cfgOpts.getSweepCfg(), this);
    getSweepContents()->setConfig(cfgOpts.getSweepCfg(), avgOpts);
    setScanMode(e_smodeSweep);
    StartScan(ID_SCAN_SWEEP);
}

void CQTXGUIDoc::startTd()
{
    if (!isTdAvailable() || !startRoad(e_smodeTd))
        return;
    TdCfgOpts opts;
    opts.load();
    // Options the views' sheets applied since are taken now: the capture runs with them and is not restarted
    // for them when its first record is drawn.
    for (CView* p_view : GetViews()) {
        if (auto* p_data = dynamic_cast<CQTXGUIView*>(p_view))
            p_data->tdOptionsTaken();
    }
    if (Scanner* p_scanner = QTXMngr::getInstance()->getScanner())
        p_scanner->configTd(opts.getTdCfgObj(), this);
    getTdContents()->setConfig(opts);
    setScanMode(e_smodeTd);
    StartScan(ID_SCAN_TD);
}

void CQTXGUIDoc::StartScan(UINT commandId)
{
    lastScanMode() = scanMode_;
    sweepCount_.store(0);
    QTXMngr* p_mngr = QTXMngr::getInstance();
    if (!p_mngr->isConnected()) {
        p_mngr->setPendingCommand(commandId);
        getNotifier().postMessage(WM_COMMAND, ID_CONNECTION_OPEN, 0);
        return;
    }
    Scanner* p_scanner = p_mngr->getScanner();
    if (p_scanner == nullptr)
        return;
    newTrkData_.store(0);
    const bool tracking = scanMode_ == e_smodeFree || scanMode_ == e_smodeTrigger;
    if (tracking && !p_mngr->isReadOnlyMode()) {
        StdCfgObj cfg;
        getStdContents()->getStdCfg(cfg);
        if (cfg.getNumFundamentals() == 0) {
            getNotifier().postMessage(WM_COMMAND, ID_MODE_TRK_OPTIONS, 0);
            return;
        }
    }
    traceText("StartScan()\n");
    bool started = false;
    std::string refusal;  // why the scanner did not take the start
    try {
        p_mngr->setDatasetStatus(0);
        if (!p_mngr->isReadOnlyMode() && scanMode_ != e_smodeTd) {
            if (CArcDetectPage* p_page = arcPage())
                p_scanner->setArcCfg(*p_page->getArcCfg());
        }
        if (CQTXGUIView* p_view = getActiveView())
            p_view->resetAveragePower();
        postEvent(DN_SCAN_STARTED);
        dropHeldEvent();
        // Numbered before the workers start: their first information names this scan.
        s_runCounter = s_runCounter % 0xFFFF + 1;
        liveRun_.store(s_runCounter);
        lastRun_ = s_runCounter;
        p_ledger_->runStarts(s_runCounter);
        if (!p_scanner->startRun(scanMode_, s_runCounter)) {
            refusal = p_scanner->isScanning() ? SCANNER_BUSY_TEXT
                                              : "The connection's acquisition thread has ended.";
            throw Exc(refusal.c_str());
        }
        started = true;
        ++scanStarts_;
        getNotifier().postStatusText(IDS_SCANNING);
        s_lastScanDocId = docId_;
        setRunTitle();
        // The run stopped before is replaced: what it hands over late from now on is told, not saved.
        takingStopped_.store(false);
        lateSaveDue_ = false;
        scanning_.store(true);
        stopSaveDue_ = true;
        stopped_ = false;
        if (CArcDetectPage* p_page = arcPage())
            p_page->setEditable(FALSE);
        trkTimerStart_.store(nowMs());
        oversizeReported_.store(false);
        UpdateAllViews(nullptr, HINT_SCAN_STARTED);
    } catch (...) {
        // A scan that did run is stopped again: the document is never idle over a running receiver.
        liveRun_.store(0);
        if (started) {
            p_mngr->awaitScanEnd(SCAN_STOP_WAIT_MS);
            scanning_.store(false);
        }
        if (refusal.empty())
            getNotifier().postWarning(IDS_START_FAILED);
        else
            p_mngr->postWarningText(startFailedText() + "\n" + refusal);
    }
}

std::string CQTXGUIDoc::startFailedText()
{
    return LoadStringOr(IDS_START_FAILED, "Unable to start the data acquisition!");
}

bool CQTXGUIDoc::scannerLeftItsScan()
{
    // A scan that was asked to end and has not (the receiver has not answered its last request, and the
    // stop's wait ran out), or one that runs on: a start waits a while for the scanner to leave it, so that
    // the start reaches a scanner ready for it; otherwise it says why it could not start.
    QTXMngr* p_mngr = QTXMngr::getInstance();
    Scanner* p_scanner = p_mngr->getScanner();
    if (p_scanner == nullptr || !p_scanner->isScanning())
        return true;
    // A stop of this road that waited for it already was the start's wait: the start says at once why it cannot
    // start.
    CWaitCursor wait;
    if (p_mngr->awaitScanEnd(START_WAIT_MS))
        return true;
    p_mngr->postWarningText(startFailedText() + "\n" + SCANNER_BUSY_TEXT);
    return false;
}

bool CQTXGUIDoc::scannerLeftStoppedScan()
{
    Scanner* p_scanner = QTXMngr::getInstance()->getScanner();
    if (p_scanner == nullptr || !p_scanner->isStopping())
        return true;
    return scannerLeftItsScan();
}

bool CQTXGUIDoc::inStoppedScan() const
{
    // The analyzer lets the document go with its last hand-off, before the scanner leaves the scan: from then
    // on nothing more of the scan reaches this window.
    Scanner* p_scanner = QTXMngr::getInstance()->getScanner();
    const unsigned run = stoppedRun_.load();
    if (p_scanner == nullptr || run == 0 || p_scanner->stoppingRun() != run)
        return false;
    AnalyzerThread* p_analyzer = p_scanner->getAnalyzer();
    return p_analyzer != nullptr && p_analyzer->getDoc() == static_cast<const AcqDocument*>(this);
}

void CQTXGUIDoc::OnScanStop()
{
    traceText("OnScanStop()\n");
    // What the capture's scan read by the stop (tracking datasets, the segments that complete a sweep or record)
    // still comes in until the stop's save, which writes it; a second stop before that save changes nothing of
    // it. Marked before the capture stops being the one running, so that the door takes everything as one or
    // the other.
    if (scanning_.load()) {
        // A sweep or record completed whose completion has not been handled yet (its auto-save waits behind
        // this stop) is written first: one that the stopped scan completes during the stop's wait would
        // replace it unsaved.
        saveCompletedCapture();
        stoppedRun_.store(liveRun_.load());
        takingStopped_.store(true);
    }
    scanning_.store(false);
    stopped_ = true;
    // Before the stop's wait: what the workers post from now on, also after a wait that runs out while the
    // scanner is still busy, belongs to the stopped acquisition.
    liveRun_.store(0);
    QTXMngr* p_mngr = QTXMngr::getInstance();
    if (p_mngr->isConnected()) {
        p_mngr->stopScan();
        getNotifier().postStatusText(IDS_CONNECTED);
        UpdateAllViews(nullptr, HINT_FULL_REFRESH);
    }
}

void CQTXGUIDoc::restartScan()
{
    // The start saves what its stop stopped: one wait for the stopped scan, before that save.
    QTXMngr::WaitRoad road(true);
    // The capture goes on with new options: its sweep or record on screen gives way to the next one, as
    // in a capture that runs on (the start saves it first when auto-save is on). The start asks before it
    // stops this capture: a No leaves it running.
    restarting_ = true;
    if (isSweepMode())
        startSweep();
    else if (isTdMode())
        startTd();
    else
        startFreeRun();
    restarting_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Worker operations

void CQTXGUIDoc::postEvent(uint16_t eventCode)
{
    getNotifier().postDocEvent(docId_, eventCode);
}

void CQTXGUIDoc::postEventValue(uint16_t eventCode, int value)
{
    getNotifier().postMessage(WM_COMMAND, MAKEWPARAM(docId_, eventCode), static_cast<LPARAM>(value & 0xFFFF));
}

bool CQTXGUIDoc::takesDatasetOf(unsigned run) const
{
    // Runs are numbered from 1: 0 names no capture, and its dataset is counted as any other not taken.
    if (run == 0 || isSweepMode() || isTdMode())
        return false;
    // The capture running: also before its start has marked it scanning, once its scan hands over.
    if (run == liveRun_.load())
        return true;
    return takingStopped_.load() && run == stoppedRun_.load();
}

bool CQTXGUIDoc::takesCaptureOf(int index) const
{
    if (SaveSnapshot::indexOf(scanMode_) != index)
        return false;
    return liveRun_.load() != 0 || takingStopped_.load();
}

void CQTXGUIDoc::addTrkDataset(unsigned run, StdDataset& dataset, int sampleCount, int minDisplayPeriodMs)
{
    (void)sampleCount;
    // A dataset the receiver handed over is its capture's whatever the link's state: a lost link ends the
    // capture with the datasets read before it. One that comes after its capture's save (or once another mode
    // is on) is not taken: it is counted, and told once its scan has ended.
    if (!takesDatasetOf(run)) {
        // Told at once with its run's total: no later scan end may come for this window to tell it at.
        p_ledger_->add(LossLedger::e_late, run, 1);
        return;
    }
    // A read-only capture takes the receiver's configuration unchecked: a dataset that a save could not
    // write is not shown either, and the user is told once per capture.
    if (dataset.getCount() > StdDocContents::POOL_RECORDS) {
        if (!oversizeReported_.exchange(true)) {
            char text[160];
            std::snprintf(text, sizeof(text),
                          "A dataset of %d records cannot be captured: at most %d records per dataset can be "
                          "saved.",
                          static_cast<int>(dataset.getCount()), StdDocContents::POOL_RECORDS);
            QTXMngr::getInstance()->postWarningText(text);
        }
        return;
    }
    {
        std::lock_guard<std::mutex> gate(eventGate_);
        if (!heldEvents_.empty()) {
            bool held = false;
            if (heldDatasets_ < MAX_HELD_DATASETS) {
                auto p_held = std::make_unique<StdDataset>(static_cast<uint16_t>(dataset.getCount()));
                if (p_held->copyFrom(dataset)) {
                    heldEvents_.back().datasets.push_back(std::move(p_held));
                    ++heldDatasets_;
                    held = true;
                }
            }
            if (!held)
                p_ledger_->add(LossLedger::e_eventDatasets, run, 1);
            return;
        }
        getStdContents()->addDataset(dataset);
    }
    newTrkData_.fetch_add(1);
    const int64_t period = minDisplayPeriodMs > MIN_REFRESH_MS ? minDisplayPeriodMs : MIN_REFRESH_MS;
    const int64_t now = nowMs();
    if (now - trkTimerStart_.load() >= period) {
        newTrkData_.exchange(0);
        postEvent(DN_DATA_REFRESH);
        postEvent(DN_TRK_REFRESH);
        trkTimerStart_.store(now);
    }
}

void CQTXGUIDoc::setSweepProgress(int percent)
{
    sweepProgress_.exchange(percent);
    postEvent(DN_SWEEP_PROGRESS);
}

void CQTXGUIDoc::setTdProgress(int percent)
{
    tdProgress_.exchange(percent);
    postEvent(DN_TD_PROGRESS);
}

void CQTXGUIDoc::postSweepStarted()
{
    postEvent(DN_SWEEP_STARTED);
}

void CQTXGUIDoc::postTdStarted()
{
    postEvent(DN_TD_STARTED);
}

namespace {

// Every block of a sweep or time-domain record waiting in the pool, taken out in order, with the
// pointers the contents' one-step replacement reads.
template <class Dataset>
struct PooledBlocks {
    explicit PooledBlocks(QTXDataPool& pool)
    {
        const int count = pool.getCount();
        for (int i = 0; i < count; ++i) {
            auto p_ds = std::make_unique<Dataset>(SWEEP_WORK_POINTS);
            if (pool.get(p_ds.get()))
                blocks.push_back(std::move(p_ds));
        }
        for (const auto& p_ds : blocks)
            pointers.push_back(p_ds.get());
    }

    std::vector<std::unique_ptr<Dataset>> blocks;
    std::vector<const Dataset*> pointers;
};

}  // namespace

void CQTXGUIDoc::storeSweep(QTXDataPool& pool)
{
    // A sweep that comes after its capture's save (or once another mode is on) is not taken: it is counted
    // and told at once, as the tracking datasets that come late are.
    if (!takesCaptureOf(e_docSweep)) {
        p_ledger_->add(LossLedger::e_lateSweeps, stoppedRun_.load(), 1);
        return;
    }
    const PooledBlocks<SweepDataset> blocks(pool);
    {
        // The sweep and its serial change together: a save copies both under the same lock.
        std::lock_guard<CriticalSection> guard(getSweepContents()->getLock());
        getSweepContents()->replaceSweep(blocks.pointers.data(), static_cast<int>(blocks.pointers.size()),
                                         static_cast<int>(nowMs() - sweepTimerStart_.load()));
        p_saver_->captureStored(e_docSweep);
    }
    sweepCount_.fetch_add(1);
    postEvent(DN_SWEEP_COMPLETE);
}

void CQTXGUIDoc::storeTd(QTXDataPool& pool)
{
    if (!takesCaptureOf(e_docTd)) {
        p_ledger_->add(LossLedger::e_lateRecords, stoppedRun_.load(), 1);
        return;
    }
    const PooledBlocks<TdDataset> blocks(pool);
    {
        std::lock_guard<CriticalSection> guard(getTdContents()->getLock());
        getTdContents()->replaceRecord(blocks.pointers.data(), static_cast<int>(blocks.pointers.size()),
                                       static_cast<int>(nowMs() - tdTimerStart_.load()));
        p_saver_->captureStored(e_docTd);
    }
    postEvent(DN_TD_COMPLETE);
}

void CQTXGUIDoc::restartSweepTimer()
{
    sweepTimerStart_.store(nowMs());
}

void CQTXGUIDoc::restartTdTimer()
{
    tdTimerStart_.store(nowMs());
}

void CQTXGUIDoc::TriggerBegin(const char* description)
{
    traceText("TriggerBegin()\n");
    if (scanMode_ != e_smodeTrigger)
        return;
    triggerState_.store(1);
    getNotifier().postStatusText(IDS_TRIGGER_EVENT);
    setEventText(description != nullptr ? description : "");
    postEvent(DN_TRIGGER_BEGIN);
}

void CQTXGUIDoc::TriggerEnd(bool rearm)
{
    traceText("TriggerEnd()\n");
    {
        std::lock_guard<std::mutex> gate(eventGate_);
        heldEvents_.emplace_back();
        heldEvents_.back().rearm = rearm;
    }
    triggerState_.store(2);
    postEvent(DN_TRIGGER_END);
    if (!rearm) {
        postEvent(DN_SCAN_STOPPED);
        postEvent(DN_STOP_SCAN);
    }
}

void CQTXGUIDoc::setTriggerText(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    setEventText(text);
    postEvent(DN_TRIGGER_TEXT);
}

void CQTXGUIDoc::setEventText(const char* text)
{
    std::lock_guard<std::mutex> gate(eventGate_);
    if (!heldEvents_.empty()) {
        heldEvents_.back().text = text;
        heldEvents_.back().hasText = true;
        return;
    }
    getStdContents()->setText(text);
}

void CQTXGUIDoc::releaseHeldEvent()
{
    {
        std::lock_guard<std::mutex> gate(eventGate_);
        if (heldEvents_.empty())
            return;
        const HeldEvent& next = heldEvents_.front();
        for (const auto& p_ds : next.datasets)
            getStdContents()->addDataset(*p_ds);
        heldDatasets_ -= next.datasets.size();
        if (next.hasText)
            getStdContents()->setText(next.text);
        heldEvents_.pop_front();
    }
    // The held datasets entered the pool at once: what they pushed out of a full pool is told now, with the
    // run's count, not at a save that may never come.
    p_saver_->tellPoolLoss();
}

void CQTXGUIDoc::releaseHeldForStop(const SaveFileOpts& opts)
{
    // The stop came before the trigger information that would have handed these datasets over (or the
    // capture did not re-arm): they join the contents for the stop's save, each event's after the boundary
    // of the event that ended before it, which its end's handling has not crossed yet.
    for (;;) {
        bool endSaved = true;
        {
            std::lock_guard<std::mutex> gate(eventGate_);
            if (heldEvents_.empty())
                return;
            endSaved = heldEvents_.front().endSaved;
            heldEvents_.front().endSaved = true;
        }
        if (!endSaved && separateFiles_)
            closeRunFile(opts);
        releaseHeldEvent();
    }
}

void CQTXGUIDoc::dropHeldEvent()
{
    std::lock_guard<std::mutex> gate(eventGate_);
    heldEvents_.clear();
    heldDatasets_ = 0;
}

void CQTXGUIDoc::postScanStopped()
{
    postEvent(DN_SCAN_STOPPED);
}

void CQTXGUIDoc::postTriggerInfo(unsigned run)
{
    postEventValue(DN_TRIGGER_INFO, static_cast<int>(run & 0xFFFF));
}

// ---------------------------------------------------------------------------------------------------
// Document events

void CQTXGUIDoc::onTriggerEnd()
{
    onTrkData(4);
    // The ended event has had its save. A capture that does not re-arm clears nothing for a next event: what
    // came after the end joins the contents now, on screen and pooled for the stop's save.
    bool release = false;
    {
        std::lock_guard<std::mutex> gate(eventGate_);
        for (HeldEvent& held : heldEvents_) {
            if (!held.endSaved) {
                held.endSaved = true;
                release = !held.rearm && &held == &heldEvents_.front();
                break;
            }
        }
    }
    if (release)
        releaseHeldEvent();
    postEvent(DN_TRK_REFRESH);
}

void CQTXGUIDoc::onTriggerBegin()
{
    if (scanMode_ == e_smodeTrigger) {
        if (CQTXGUIView* p_view = getActiveView())
            p_view->resetTimePlot();
    }
    postEvent(DN_TRK_REFRESH);
}

void CQTXGUIDoc::onTriggerText()
{
    if (scanMode_ == e_smodeFree)
        SetTitle(getStdContents()->getText());
    else if (scanMode_ == e_smodeTrigger)
        setTriggerTitle(getStdContents()->getText());
    else if (scanMode_ == e_smodeSweep)
        SetTitle(getSweepContents()->getText());
}

void CQTXGUIDoc::onTriggerInfo()
{
    scanning_.store(true);
    stopSaveDue_ = true;
    stopped_ = false;
    // What is shown starts afresh for the next event. Without auto-save the tracking pool starts afresh too,
    // so that a File > Save writes the event on screen under its own header. With auto-save, tracking data
    // that a failed save left stay pooled for the next save, and so does a sweep or a record that no save
    // wrote.
    getStdContents()->clear();
    p_gate_->rearm();
    if (!p_saver_->hasDataToSave(e_docStd))
        p_saver_->poolCleared();
    for (int index : {e_docSweep, e_docTd}) {
        if (!p_saver_->hasDataToSave(index))
            p_contents_[index]->clear();
    }
    releaseHeldEvent();
}

void CQTXGUIDoc::onTriggerInfoPosted(unsigned run)
{
    // Posted for an acquisition that has been stopped since, or after its stop: the stop stands.
    if (run == 0 || run != liveRun_.load())
        return;
    onTriggerInfo();
}

void CQTXGUIDoc::onScanStopped(const SaveFileOpts* p_opts)
{
    if (!stopped_) {
        // The analyzer's last hand-off of the scan whose stop's save ran early has come: its late answer is in.
        if (lateSaveDue_)
            saveLateAnswer(p_opts);
        return;
    }
    // Saved before the scanner has left the stopped scan (a road's wait ran out): what it still hands over
    // is the run's, taken and saved once its scan ends, into the run's files.
    const bool late = inStoppedScan();
    takingStopped_.store(late);
    lateSaveDue_ = late;
    stopped_ = false;
    stopSaveDue_ = false;
    // One read of the file options for the whole stop: the road's, when it read them.
    SaveFileOpts own;
    const SaveFileOpts& opts = p_opts != nullptr ? *p_opts : p_gate_->optionsOf(own);
    releaseHeldForStop(opts);
    writeStoppedRun(opts, !late);
    if (scanMode_ == e_smodeTrigger) {
        auto* p_page = static_cast<CTriggerPage*>(p_scanSheet_->getPage(CScanPropertySheet::e_pageTrigger));
        if (p_page != nullptr && !p_page->getTriggerOpts()->isContinuousScan())
            getNotifier().postMessage(UWM_HIDE_TRIGGER_STATUS, 0, 0);
    }
}

void CQTXGUIDoc::saveLateAnswer(const SaveFileOpts* p_opts)
{
    lateSaveDue_ = false;
    takingStopped_.store(false);
    SaveFileOpts own;
    writeStoppedRun(p_opts != nullptr ? *p_opts : p_gate_->optionsOf(own), true);
}

void CQTXGUIDoc::writeStoppedRun(const SaveFileOpts& opts, bool runEnds)
{
    UpdateAllViews(nullptr, HINT_TRK_DATA);
    onTrkData(3, opts);
    p_saver_->countReplaced(opts.isAutoSaveEnabled());
    // The run is over: its files are let go, and a later save starts a file of its own.
    if (runEnds)
        p_saver_->runEnded();
}

void CQTXGUIDoc::saveStoppedScan(const SaveFileOpts* p_opts)
{
    if (stopped_ && stopSaveDue_) {
        awaitStoppedScan();
        onScanStopped(p_opts);
        return;
    }
    // The stop's save ran after its wait ran out: the late answer is not waited for again. Once it has come
    // (its scan has ended) it is saved here; until then its scan's end saves it.
    if (lateSaveDue_ && !inStoppedScan())
        saveLateAnswer(p_opts);
}

void CQTXGUIDoc::awaitStoppedScan()
{
    if (!takingStopped_.load())
        return;
    Scanner* p_scanner = QTXMngr::getInstance()->getScanner();
    if (p_scanner == nullptr || !p_scanner->isStopping())
        return;
    // The scanner waits for the receiver's answer to the capture's last request; it leaves the scan once it
    // has handed that batch, or the segments that complete a sweep or record, over (the analyzer's last
    // hand-off comes before). A running scan (not stopping) is another capture's and is left alone.
    CWaitCursor wait;
    QTXMngr::getInstance()->awaitScanEnd(START_WAIT_MS);
}

bool CQTXGUIDoc::passGate(const std::vector<CQTXGUIDoc*>& docs)
{
    // The gate stops each window's capture and runs its stop's save at once: one wait for the stopped scan,
    // before the save.
    QTXMngr::WaitRoad road(true);
    std::vector<CaptureGate*> gates;
    for (CQTXGUIDoc* p_doc : docs)
        gates.push_back(p_doc->p_gate_.get());
    return CaptureGate::pass(gates);
}

uint64_t CQTXGUIDoc::gatePoolEnd() const
{
    uint64_t front = 0;
    int pooled = 0;
    getStdContents()->getPoolRange(front, pooled);
    return front + static_cast<uint64_t>(pooled);
}

bool CQTXGUIDoc::clearAsks(int requestedMode)
{
    // Restarting a tracking mode over tracking data, or a continuous sweep over a sweep, asks nothing of its own.
    DocContents* p_contents = getContents();
    const bool singleSweepAgain = isSweepMode() && requestedMode == e_smodeSweep && !isContinuous();
    return p_contents != nullptr && !p_contents->isEmpty() &&
           (requestedMode != scanMode_ || singleSweepAgain);
}

void CQTXGUIDoc::saveCompletedCapture()
{
    if (SaveSnapshot::indexOf(scanMode_) == e_docStd)
        return;
    // With auto-save the completed sweep or record is saved now; then those a later one replaced before a
    // save wrote them are counted.
    SaveFileOpts own;
    const SaveFileOpts& opts = p_gate_->optionsOf(own);
    const bool autoSave = opts.isAutoSaveEnabled();
    if (autoSave)
        AutoSave(&opts);
    p_saver_->countReplaced(autoSave);
}

void CQTXGUIDoc::onSweepComplete()
{
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, HINT_SWEEP_COMPLETE);
    if (!scanning_.load())
        return;
    if (!getSweepContents()->getSweepCfgObj()->isCont())
        OnScanStop();
    else
        saveCompletedCapture();
}

void CQTXGUIDoc::onTdComplete()
{
    SetModifiedFlag(TRUE);
    const unsigned starts = scanStarts_;
    UpdateAllViews(nullptr, HINT_TD_COMPLETE);
    // A view that found the time-domain options changed has restarted the capture with them: that capture
    // is the one the user waits for, and it stops at its own completion.
    if (starts != scanStarts_ || !scanning_.load())
        return;
    if (!getTdContents()->getTdCfgOpts()->getTdCfgObj().isCont())
        OnScanStop();
    else
        saveCompletedCapture();
}

void CQTXGUIDoc::onSweepData()
{
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, HINT_SWEEP_DATA);
}

void CQTXGUIDoc::onTdData()
{
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, HINT_TD_DATA);
}

void CQTXGUIDoc::onDataRefresh()
{
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, HINT_FULL_REFRESH);
}

void CQTXGUIDoc::onTrkData(int kind)
{
    SaveFileOpts own;
    onTrkData(kind, p_gate_->optionsOf(own));
}

void CQTXGUIDoc::onTrkData(int kind, const SaveFileOpts& opts)
{
    UpdateAllViews(nullptr, HINT_TRK_DATA);
    // A completed display block, or an ended trigger event with separate files, closes its file: what it
    // holds is written there (now, or by the next save that can), and the next save starts the next file.
    if (kind == 2 || (kind == 4 && separateFiles_))
        closeRunFile(opts);
    AutoSave(&opts);
}

void CQTXGUIDoc::onTrkRefresh()
{
    UpdateAllViews(nullptr, HINT_TRK_REFRESH);
    // A loss is told as it happens: without a save (auto-save off) the next that would tell it may be a
    // display block of up to 100000 datasets away.
    p_saver_->tellPoolLoss();
}

void CQTXGUIDoc::onScannerNotice()
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    Scanner* p_scanner = p_mngr->getScanner();
    if (p_scanner == nullptr || !p_mngr->isReadOnlyMode() || !p_scanner->isStdCfgRefreshed())
        return;
    StdCfgObj cfg;
    p_scanner->copyStdTrkCfg(cfg);
    p_scanSheet_->setStdCfg(cfg);
    if (CArcDetectPage* p_page = arcPage())
        p_scanner->copyArcCfg(*p_page->getArcCfg());
    if (auto* p_avg = static_cast<CAvgPage*>(p_scanSheet_->getPage(CScanPropertySheet::e_pageAvg)))
        p_scanner->copyAvgExCfg(p_avg->getAvgEx());
    getStdContents()->setStdCfg(cfg);
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, HINT_RECONFIGURED);
    UpdateAllViews(nullptr, HINT_SCAN_STARTED);
}

// ---------------------------------------------------------------------------------------------------
// Configuration

void CQTXGUIDoc::loadTrkCfg()
{
    p_scanSheet_->load();
    StdCfgObj cfg;
    p_scanSheet_->getStdCfg(cfg);
    getStdContents()->setStdCfg(cfg);
}

void CQTXGUIDoc::loadSweepCfg(bool tellRefusal)
{
    p_sweepSheet_->loadAllOpts();
    SweepCfgOpts cfgOpts;
    SweepAvgOpts avgOpts;
    if (auto* p_page =
            static_cast<CSweepScanPage*>(p_sweepSheet_->getPage(CSweepPropertySheet::e_pageSweep))) {
        cfgOpts.copy(*p_page->getSweepCfgOpts());
        // Only sweep mode uses the sweep: another mode (a tracking capture, a connection made for one) is
        // told nothing, and the refusal waits until the document turns to sweep mode.
        if (tellRefusal) {
            sweepRefusal_ = p_page->getSweepCfgOpts()->getLoadRefusal();
            if (isSweepMode())
                tellSweepRefusal();
        }
    }
    if (auto* p_page = static_cast<CSweepAvgPage*>(p_sweepSheet_->getPage(CSweepPropertySheet::e_pageAvg)))
        avgOpts.copy(*p_page->getSweepAvgOpts());
    getSweepContents()->setConfig(cfgOpts.getSweepCfg(), avgOpts);
}

bool CQTXGUIDoc::stopForApply(int index)
{
    DocContents* p_contents = getContents();
    const bool holdsData = p_contents != nullptr && !p_contents->isEmpty();
    // The panes say STOPPING while the stop waits, and the stop and its save wait for the stopped scan once
    // between them. A wait that runs out leaves the capture stopped and its save run with what came; the pane
    // goes on saying what the program waits for until the scan has ended.
    QTXMngr::WaitRoad road(true);
    return p_gate_->applyStops(index) || holdsData;
}

void CQTXGUIDoc::runTrkSheet()
{
    p_gate_->endRoad();
    StdCfgObj cfg;
    getStdContents()->getStdCfg(cfg);
    p_scanSheet_->setStdCfg(cfg);
    const bool readOnly = QTXMngr::getInstance()->isReadOnlyMode();
    for (int i : {0, 1, 2, 3, 5}) {
        if (CMyPropPage* p_page = p_scanSheet_->getPage(i))
            p_page->setEditable(!readOnly);
    }
    p_scanSheet_->SetActivePage(0);
    // An apply the sheet posted ends the road its question opened (OK's comes once the sheet has closed). A
    // sheet whose pages refused once its question was answered posted none: its road ends as it closes, and
    // the re-arms it held clear as they would have.
    if (p_scanSheet_->DoModal() == IDOK)
        applyTrkConfig();
    if (p_scanSheet_->checkedWithoutApply())
        p_gate_->endRoad();
}

void CQTXGUIDoc::applyTrkConfig()
{
    // The tracking sheet and the file options asked about the data before they stored anything.
    const bool switchMode = stopForApply(e_docStd) && !QTXMngr::getInstance()->isReadOnlyMode();
    if (switchMode && !getStdContents()->isEmpty())
        SetModifiedFlag(TRUE);
    getStdContents()->clear();
    loadTrkCfg();
    if (switchMode)
        setScanMode(s_lastTrkScanMode);
    UpdateAllViews(nullptr, HINT_RECONFIGURED);
}

void CQTXGUIDoc::tellSweepRefusal()
{
    if (!sweepRefusal_.empty())
        QTXMngr::getInstance()->postWarningText(sweepRefusal_);
    sweepRefusal_.clear();
}

void CQTXGUIDoc::runSweepSheet()
{
    p_gate_->endRoad();
    tellSweepRefusal();
    if (auto* p_page = static_cast<CSweepScanPage*>(p_sweepSheet_->getPage(CSweepPropertySheet::e_pageSweep)))
        getSweepContents()->copySweepCfg(p_page->getSweepCfgOpts()->getSweepCfg());
    CQTXGUIView* p_view = getActiveView();
    auto* p_graphPage =
        static_cast<CSweepGraphPage*>(p_sweepSheet_->getPage(CSweepPropertySheet::e_pageGraph));
    if (p_view != nullptr && p_graphPage != nullptr)
        p_view->getSweepGraphOpts(*p_graphPage->getSweepGraphOpts());
    // Every apply, OK's included, posts ID_SP_SHEET_APPLIED, whose handler does the work; the sheet then
    // closes as Cancel closes it.
    p_sweepSheet_->DoModal();
    // No acquisition page applied (they refused after the question): no apply comes to end the road.
    if (!p_sweepSheet_->isAcqPageModified())
        p_gate_->endRoad();
}

void CQTXGUIDoc::onSweepSheetApplied()
{
    if (p_sweepSheet_->isAcqPageModified())
        applySweepConfig();
    else if (p_sweepSheet_->isDisplayPageModified())
        applySweepDisplay();
}

void CQTXGUIDoc::applySweepConfig()
{
    // The sweep sheet asked about the data before it stored anything.
    stopForApply(e_docSweep);
    if (!getSweepContents()->isEmpty())
        SetModifiedFlag(TRUE);
    getSweepContents()->clear();
    loadSweepCfg();
    if (!isSweepMode())
        setScanMode(e_smodeSweep);
    auto* p_graphPage =
        static_cast<CSweepGraphPage*>(p_sweepSheet_->getPage(CSweepPropertySheet::e_pageGraph));
    if (CQTXGUIView* p_view = getActiveView(); p_view != nullptr && p_graphPage != nullptr)
        p_view->setSweepGraphOpts(*p_graphPage->getSweepGraphOpts());
    UpdateAllViews(nullptr, HINT_SWEEP_OPTIONS);
}

void CQTXGUIDoc::applySweepDisplay()
{
    setScanMode(e_smodeSweep);
    auto* p_graphPage =
        static_cast<CSweepGraphPage*>(p_sweepSheet_->getPage(CSweepPropertySheet::e_pageGraph));
    if (CQTXGUIView* p_view = getActiveView(); p_view != nullptr && p_graphPage != nullptr)
        p_view->applySweepGraphOpts(*p_graphPage->getSweepGraphOpts());
}

void CQTXGUIDoc::runTdOptions()
{
    if (isTdAvailable())
        getNotifier().postMessage(WM_COMMAND, ID_VIEW_GRAPH_OPTIONS, 0);
}

void CQTXGUIDoc::reapplyOnConnect()
{
    postEvent(DN_CONFIG_APPLIED);
    DocContents* p_contents = getContents();
    if (p_contents == nullptr || !p_contents->isEmpty())
        return;
    p_contents->clear();
    QTXMngr* p_mngr = QTXMngr::getInstance();
    switch (lastScanMode()) {
    // A sweep or record that no save wrote, held while another mode is shown, is not replaced: that mode
    // takes its configuration at its next start.
    case e_smodeSweep:
        if (p_saver_->hasDataToSave(e_docSweep))
            break;
        loadSweepCfg();
        UpdateAllViews(nullptr, HINT_SWEEP_OPTIONS);
        break;
    case e_smodeTd:
        if (!isTdAvailable()) {
            getNotifier().postMessage(WM_COMMAND, ID_SWITCH_TRK, 0);
        } else if (!p_saver_->hasDataToSave(e_docTd)) {
            TdCfgOpts opts;
            opts.load();
            getTdContents()->setConfig(opts);
            UpdateAllViews(nullptr, HINT_TD_OPTIONS);
        }
        break;
    default: {
        loadTrkCfg();
        StdCfgObj cfg;
        getStdContents()->getStdCfg(cfg);
        if (p_mngr->checkFrequencies(cfg) != 0)
            getNotifier().postMessage(WM_COMMAND, ID_MODE_TRK_OPTIONS, 0);
        if (p_mngr->checkDisplayDataRate(cfg) != 0)
            getNotifier().postMessage(WM_COMMAND, ID_MODE_TRK_OPTIONS, 0);
        UpdateAllViews(nullptr, HINT_RECONFIGURED);
        break;
    }
    }
}

void CQTXGUIDoc::onRecallSetup()
{
    // The data were offered before the setup was imported (the gate's pass).
    QTXMngr::WaitRoad road(true);
    OnScanStop();
    saveStoppedScan(p_gate_->roadOptions());
    OnNewDocument();
    // The view rebuilds with the recalled graph options, then the sweep averaging is applied again.
    CQTXGUIView* p_view = getActiveView();
    auto* p_graphPage =
        static_cast<CSweepGraphPage*>(p_sweepSheet_->getPage(CSweepPropertySheet::e_pageGraph));
    if (p_view != nullptr && p_graphPage != nullptr)
        p_view->applySweepGraphOpts(*p_graphPage->getSweepGraphOpts());
    else if (p_view != nullptr)
        p_view->rebuildForMode();
    if (DocContents* p_contents = getContents(); p_contents != nullptr && !p_contents->isEmpty()) {
        if (!getSweepContents()->isEmpty())
            SetModifiedFlag(TRUE);
        getSweepContents()->clear();
        loadSweepCfg(false);
        if (p_view != nullptr && p_graphPage != nullptr)
            p_view->setSweepGraphOpts(*p_graphPage->getSweepGraphOpts());
    }
    setRunTitle();
    if (p_view != nullptr)
        p_view->reloadViewOptions();
    p_gate_->endRoad();
}
