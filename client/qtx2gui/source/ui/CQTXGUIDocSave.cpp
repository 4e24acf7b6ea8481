// The capture document's saving: File > Save, Save As and auto-save as the CSV export of the scan mode,
// and the document titles of a run and of a trigger event, which name the files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>

#include "qtx2gui/platform/archive/CArchive.h"
#include "common/sys/Trace.h"
#include "qtx2gui/platform/window/CDocTemplate.h"
#include "qtx2gui/platform/window/CFileDialog.h"
#include "qtx2gui/platform/window/CWaitCursor.h"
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
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/FileNameUtil.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace {

constexpr int MAX_CUSTOM_COLUMNS = 21;
constexpr int NAME_BUFFER = 260;

std::string errnoText(int error)
{
    char buf[256];
    const char* text = strerror_r(error, buf, sizeof(buf));
    return text != nullptr ? text : "";
}

// The framework's report of a file that failed: its message, then the file and the cause.
void reportFileError(UINT stringId, const char* fallback, const std::string& path, const std::string& cause)
{
    std::string text = LoadStringOr(stringId, fallback);
    text += "\n" + path;
    if (!cause.empty())
        text += ": " + cause;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

}  // namespace

uint64_t CQTXGUIDoc::requiredMB(uint64_t pooledDatasets)
{
    return (pooledDatasets * BYTES_PER_DATASET + HEADER_BYTES) / BYTES_PER_MB + 1;
}

bool CQTXGUIDoc::hasPendingData()
{
    // Tracking saves write what waits in the pool; sweep and time-domain saves the held sweep or record.
    if (isSweepMode())
        return !getSweepContents()->isEmpty();
    if (isTdMode())
        return !getTdContents()->isEmpty();
    return getStdContents()->getNumPooled() >= 1;
}

bool CQTXGUIDoc::serializeCapture(CArchive& archive, bool header)
{
    std::unique_ptr<QTXContentFormat> p_format;
    try {
        if (isSweepMode()) {
            p_format = std::make_unique<SweepTrueCSVContentFormat>(getSweepContents(), &archive);
        } else if (isTdMode()) {
            p_format = std::make_unique<TdTrueCSVContentFormat>(getTdContents(), &archive);
        } else {
            SaveFileOpts opts;
            opts.load();
            int columns[MAX_CUSTOM_COLUMNS] = {};
            const int count = opts.isCustomTrackingOutputEnabled()
                                  ? opts.getCustomOutputOptions(columns, MAX_CUSTOM_COLUMNS)
                                  : 0;
            p_format = std::make_unique<StdTrueCSVContentFormat>(getStdContents(), &archive, columns, count);
        }
        p_format->setStartTime(startSeconds_, startMicroseconds_);
        p_format->store(header);
        const TimeVal start = p_format->getStartTime();
        startSeconds_ = start.tv_sec;
        startMicroseconds_ = start.tv_usec;
        return true;
    } catch (...) {
        getNotifier().postWarning(IDS_SAVE_FAILED);
        return false;
    }
}

bool CQTXGUIDoc::saveCapture(const std::string& path, bool header, const std::string& checkFolder)
{
    if (!hasPendingData())
        return false;
    const uint64_t pooled =
        isSweepMode() || isTdMode() ? 0 : static_cast<uint64_t>(getStdContents()->getNumPooled());
    uint64_t required = requiredMB(pooled);
    if (!QTXMngr::getInstance()->checkCaptureFolder(checkFolder, required))
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reportFileError(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path, errnoText(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::lseek(fd, 0, SEEK_END) < 0) {
        const int error = errno;
        ::close(fd);
        reportFileError(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path, errnoText(error));
        return false;
    }
    showSavingWindow();
    bool formatted = false;
    std::string failure;
    {
        CWaitCursor wait;
        try {
            CArchive archive(fd, CArchive::store, CArchive::DEFAULT_BUFFER_SIZE, path.c_str());
            formatted = serializeCapture(archive, header);
            archive.Close();
        } catch (const std::exception& exc) {
            failure = exc.what();
        }
    }
    ::close(fd);
    hideSavingWindow();
    if (!failure.empty()) {
        reportFileError(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.", path, failure);
        return false;
    }
    // A format that failed wrote nothing lasting: the capture stays modified and the save counts as failed.
    if (!formatted)
        return false;
    SetModifiedFlag(FALSE);
    return true;
}

bool CQTXGUIDoc::saveToFolder(const std::string& folder, int counter, bool header)
{
    const std::string title = GetTitle();
    std::string dir = folder;
    if (isSweepMode())
        dir += "SP/";
    else if (isTdMode())
        dir += "TD/";
    else
        dir += "TRK/";
    if (!makeDirPath(dir)) {
        AfxMessageBox("Unable to auto-save - invalid save folder.", MB_OK | MB_ICONWARNING);
        return false;
    }
    SetPathName(dir + title, FALSE);
    const std::string name = dir + title + "_" + std::to_string(counter) + LoadStringOr(IDS_CSV_EXT, ".csv");
    const bool ok = saveCapture(name, header, folder);
    if (ok && separateFiles_)
        SetTitle(title);
    return ok;
}

void CQTXGUIDoc::OnFileSave()
{
    traceText("OnFileSave()\n");
    DocContents* p_contents = getContents();
    if (p_contents == nullptr || p_contents->isEmpty() || !hasPendingData())
        return;
    SaveFileOpts opts;
    opts.load();
    const std::string folder = opts.makeDataFolder(folderPrefix_.c_str(), folderSuffix_.c_str());
    if (saveToFolder(folder, fileCounter_, true))
        ++fileCounter_;
}

bool CQTXGUIDoc::AutoSave(int counter, bool header)
{
    traceText("AutoSave()\n");
    DocContents* p_contents = getContents();
    if (p_contents == nullptr || p_contents->isEmpty())
        return false;
    SaveFileOpts opts;
    opts.load();
    if (!opts.isAutoSaveEnabled())
        return false;
    return saveToFolder(opts.makeDataFolder(folderPrefix_.c_str(), folderSuffix_.c_str()), counter, header);
}

bool CQTXGUIDoc::onFileSaveAs()
{
    if (!hasPendingData())
        return false;
    return doSave(true);
}

bool CQTXGUIDoc::doSave(bool replace)
{
    std::string name = GetPathName();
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
    if (name.size() >= NAME_BUFFER)
        name.resize(NAME_BUFFER - 1);
    const size_t slash = name.find_last_of('/');
    const std::string proposed = slash == std::string::npos ? name : name.substr(slash + 1);
    SaveFileOpts opts;
    opts.load();
    std::string initialDir = opts.makeDataFolder(folderPrefix_.c_str(), folderSuffix_.c_str());
    initialDir += isSweepMode() ? "SP/" : isTdMode() ? "TD/" : "TRK/";
    const std::string filter = LoadStringOr(IDS_CSV_FILTER, "CSV Files (*.csv)") + "|*.csv|" +
                               LoadStringOr(AFX_IDS_ALLFILTER, "All Files (*.*)") + "|*.*||";
    CFileDialog dlg(FALSE, "csv", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    filter);
    dlg.setTitle(LoadStringOr(replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY, "Save As"));
    dlg.setInitialDir(initialDir);
    if (dlg.DoModal() != IDOK)
        return false;
    const std::string path = dlg.GetPathName();
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    bool ok = false;
    {
        CWaitCursor wait;
        ok = saveCapture(path, true, folderOf(path));
    }
    if (!ok) {
        // Only a file this attempt created is removed: an existing capture keeps what it held.
        if (!existed && ::stat(path.c_str(), &st) == 0 && ::unlink(path.c_str()) != 0)
            traceText("Warning: failed to delete file after failed SaveAs.\n");
        return false;
    }
    if (replace) {
        std::string stem = path;
        if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".csv") == 0)
            stem.resize(stem.size() - 4);
        SetPathName(stem, FALSE);
    }
    return true;
}

void CQTXGUIDoc::setRunTitle()
{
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
    std::string name = text.empty() ? "Trigger" : text;
    const size_t mark = name.find("<?>");
    if (toolLink && mark != std::string::npos) {
        folderPrefix_ = name.substr(0, mark);
        folderSuffix_ = name.substr(mark + 3);
        name = folderPrefix_ + "_" + folderSuffix_;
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

int CQTXGUIDoc::checkFirstLine(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 4;
    char line[256] = {};
    in.getline(line, sizeof(line));
    if (in.bad() || (in.fail() && in.gcount() == 0))
        return 4;
    const std::string first(line);
    if (first.find("Frequency (Hz)") != std::string::npos)
        return 2;
    if (first.find("Time (uSecs)") != std::string::npos)
        return 3;
    if (first.find("document contents") != std::string::npos)
        return 1;
    return 4;
}
