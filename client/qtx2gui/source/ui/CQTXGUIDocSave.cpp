// The capture document's saving: File > Save, Save As and auto-save as the CSV export of the scan mode,
// and the document titles of a run and of a trigger event, which name the files.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "common/io/PathComponent.h"
#include "common/sys/Trace.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/platform/window/CDocTemplate.h"
#include "qtx2gui/platform/window/CFileDialog.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/docfmt/StdTrueCSVContentFormat.h"
#include "qtx2gui/source/docfmt/SweepTrueCSVContentFormat.h"
#include "qtx2gui/source/docfmt/TdTrueCSVContentFormat.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/CaptureGate.h"
#include "qtx2gui/source/ui/CaptureSaver.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace {

constexpr int NAME_BUFFER = 260;
// The file dialog's question about a file chosen that exists, after "<name> already exists.".
constexpr const char* EXISTING_FILE_QUESTION = "The data will be added at its end. Do you want to continue?";
// What a trigger title adds after the description: "_" and the stamp, then the file's "_<counter>.csv".
constexpr size_t TITLE_SUFFIX_BYTES = 48;

}  // namespace

uint64_t CQTXGUIDoc::requiredMB(uint64_t pooledDatasets)
{
    return (pooledDatasets * BYTES_PER_DATASET + HEADER_BYTES) / BYTES_PER_MB + 1;
}

std::string CQTXGUIDoc::nothingSavedText()
{
    return p_saver_->nothingSavedText(SaveSnapshot::indexOf(scanMode_));
}

bool CQTXGUIDoc::saveToFolder(bool autoSave, std::string& failure, const SaveFileOpts* p_opts)
{
    CaptureSaver::Request request;
    request.road = autoSave ? CaptureSaver::Road::e_auto : CaptureSaver::Road::e_file;
    request.mode = scanMode_;
    const std::string title = GetTitle();
    request.file = p_saver_->runFile(title, folderPrefix_, folderSuffix_);
    request.start = saveStart_;
    request.p_opts = p_opts;
    const CaptureSaver::Report report = p_saver_->save(request);
    if (!report.pathName.empty())
        SetPathName(report.pathName, FALSE);
    saveStart_ = report.start;
    if (report.currentWritten) {
        if (separateFiles_)
            SetTitle(title);
    }
    failure = report.failure;
    return report.wrote;
}

void CQTXGUIDoc::closeRunFile(const SaveFileOpts& opts)
{
    p_saver_->closeRunFile(p_saver_->runFile(GetTitle(), folderPrefix_, folderSuffix_), opts);
}

void CQTXGUIDoc::OnFileSave()
{
    traceText("OnFileSave()\n");
    if (!p_saver_->hasDataToSave(SaveSnapshot::indexOf(scanMode_))) {
        AfxMessageBox(nothingSavedText(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The next save starts the next file (the saver's counter).
    std::string failure;
    saveToFolder(false, failure);
    // Said once the save has ended: what other saves and questions do meanwhile finds no save under way.
    if (!failure.empty())
        AfxMessageBox(failure, MB_OK | MB_ICONWARNING);
}

bool CQTXGUIDoc::AutoSave(const SaveFileOpts* p_opts)
{
    traceText("AutoSave()\n");
    std::string failure;
    return saveToFolder(true, failure, p_opts);
}

bool CQTXGUIDoc::onFileSaveAs(uint64_t lastSeq)
{
    if (!p_saver_->hasDataToSave(SaveSnapshot::indexOf(scanMode_), true))
        return false;
    return doSave(true, scanMode_, lastSeq);
}

bool CQTXGUIDoc::saveCapture(const std::string& path, int mode, uint64_t lastSeq, std::string& nothingWritten,
                             bool continues)
{
    CaptureSaver::Request request;
    request.road = CaptureSaver::Road::e_saveAs;
    request.mode = mode;
    request.path = path;
    request.lastSeq = lastSeq;
    request.start = saveStart_;
    request.continues = continues;
    const CaptureSaver::Report report = p_saver_->save(request);
    saveStart_ = report.start;
    nothingWritten = report.nothingWritten;
    if (!report.failure.empty())
        AfxMessageBox(report.failure, MB_OK | MB_ICONWARNING);
    return report.wrote;
}

bool CQTXGUIDoc::promptFileName(std::string& name, UINT titleId, DWORD flags, int mode)
{
    SaveFileOpts own;
    const SaveFileOpts& opts = p_gate_->optionsOf(own);
    if (name.size() >= NAME_BUFFER)
        name.resize(NAME_BUFFER - 1);
    const size_t slash = name.find_last_of('/');
    const std::string proposed = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::string initialDir =
        CaptureSaver::dataFolder(opts, p_saver_->runFile(GetTitle(), folderPrefix_, folderSuffix_)) +
        SaveSnapshot::subfolderOf(mode);
    const std::string filter = LoadStringOr(IDS_CSV_FILTER, "CSV Files (*.csv)") + "|*.csv|" +
                               LoadStringOr(AFX_IDS_ALLFILTER, "All Files (*.*)") + "|*.*||";
    CFileDialog dlg(FALSE, "csv", proposed, flags, filter);
    dlg.setTitle(LoadStringOr(titleId, "Save As"));
    dlg.setInitialDir(initialDir);
    // Every save appends: a file chosen that exists keeps what it holds.
    dlg.setExistingFileQuestion(EXISTING_FILE_QUESTION);
    if (dlg.DoModal() != IDOK)
        return false;
    name = dlg.GetPathName();
    return true;
}

bool CQTXGUIDoc::chooseSaveFile(std::string& name, bool replace, int mode)
{
    name = GetPathName();
    if (replace && name.empty()) {
        name = GetTitle();
        const size_t cut = name.find_first_of(" #%;/\\");
        if (cut != std::string::npos)
            name.resize(cut);
        std::string ext;
        if (GetDocTemplate() != nullptr && GetDocTemplate()->GetDocString(ext, CDocTemplate::filterExt) &&
            !ext.empty())
            name += ext;
        else
            name += ".csv";
    }
    return promptFileName(name, replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                          OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, mode);
}

bool CQTXGUIDoc::saveToChosen(const std::string& name, bool replace, int mode, uint64_t lastSeq,
                              bool continues)
{
    std::string nothingWritten;
    if (!saveCapture(name, mode, lastSeq, nothingWritten, continues)) {
        if (nothingWritten.empty())
            return false;
        // An auto-save wrote the data while the dialog was open (it says where they are), or the full pool
        // dropped them (the loss is told as well).
        AfxMessageBox(nothingWritten, MB_OK | MB_ICONINFORMATION);
        return true;
    }
    if (replace) {
        std::string stem = name;
        if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".csv") == 0)
            stem.resize(stem.size() - 4);
        SetPathName(stem, FALSE);
    }
    return true;
}

bool CQTXGUIDoc::doSave(bool replace, int mode, uint64_t lastSeq)
{
    // The dialog stops nothing: auto-saves go on while it is open, and the data are fixed once the file is
    // chosen.
    std::string name;
    if (!chooseSaveFile(name, replace, mode))
        return false;
    return saveToChosen(name, replace, mode, lastSeq, false);
}

void CQTXGUIDoc::setRunTitle()
{
    // Read now: a recalled setup's options name the run.
    SaveFileOpts opts;
    opts.load();
    if (!opts.isHeaderEnabled())
        return;
    const std::string name = opts.makeDataFileName(std::time(nullptr), isSweepMode(), isTdMode(), 1);
    if (!name.empty())
        SetTitle(name);
}

std::string CQTXGUIDoc::buildTriggerTitle(const std::string& text, bool toolLink)
{
    folderPrefix_.clear();
    folderSuffix_.clear();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%d-%.2d-%.2d_%.02d%.2d%.2d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // The description comes from the host: the title names a file and its parts name folders, so each is one
    // safe path component; the name leaves room for the stamp and the file's counter and extension.
    const size_t nameBytes = pathcomp::MAX_COMPONENT_BYTES - TITLE_SUFFIX_BYTES;
    std::string name = text.empty() ? "Trigger" : pathcomp::safePathComponent(text, nameBytes);
    const size_t mark = text.find("<?>");
    if (toolLink && mark != std::string::npos) {
        folderPrefix_ = pathcomp::safePathComponent(text.substr(0, mark));
        folderSuffix_ = pathcomp::safePathComponent(text.substr(mark + 3));
        name = pathcomp::safePathComponent(folderPrefix_ + "_" + folderSuffix_, nameBytes);
    }
    return name + "_" + stamp;
}

void CQTXGUIDoc::setTriggerTitle(const std::string& text)
{
    folderPrefix_.clear();
    folderSuffix_.clear();
    if (scanMode_ != e_smodeTrigger || text.empty())
        return;
    SaveFileOpts opts;
    opts.load();
    const bool toolLink = QTXMngr::getInstance()->isTL();
    if (!toolLink && opts.isHeaderEnabled())
        SetTitle(opts.makeDataFileName(std::time(nullptr), false, false));
    else
        SetTitle(buildTriggerTitle(text, toolLink));
}

int CQTXGUIDoc::checkFirstLine(const std::string& path, std::string* p_why)
{
    const auto refuse = [p_why](std::string why) {
        if (p_why != nullptr)
            *p_why = std::move(why);
        return 4;
    };
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return refuse(std::string("cannot read it: ") + std::strerror(errno));
    char line[256] = {};
    if (std::fgets(line, sizeof(line), file.get()) == nullptr) {
        if (std::ferror(file.get()))
            return refuse(std::string("cannot read it: ") + std::strerror(errno));
        return refuse("the file is empty");
    }
    const std::string first(line);
    if (first.find("Frequency (Hz)") != std::string::npos)
        return 2;
    if (first.find("Time (uSecs)") != std::string::npos)
        return 3;
    if (first.find("document contents") != std::string::npos)
        return 1;
    return refuse(
        "its first line holds none of \"Time (uSecs)\", \"Frequency (Hz)\" or \"document contents\"");
}
