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
#include <memory>

#include "qtx2gui/platform/archive/CArchive.h"
#include "common/io/PathComponent.h"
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
// What a trigger title adds after the description: "_" and the stamp, then the file's "_<counter>.csv".
constexpr size_t TITLE_SUFFIX_BYTES = 48;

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

// Marks a save as under way for its lifetime.
class SavingScope {
public:
    explicit SavingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~SavingScope() { flag_ = false; }
    SavingScope(const SavingScope&) = delete;
    SavingScope& operator=(const SavingScope&) = delete;

private:
    bool& flag_;
};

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

bool CQTXGUIDoc::showSaveFailure()
{
    saveFailed_ = true;
    return !quietSave_;
}

bool CQTXGUIDoc::hasPendingData()
{
    // Tracking saves write what waits in the pool; sweep and time-domain saves the held sweep or record
    // when no save has written it yet.
    if (isSweepMode())
        return !getSweepContents()->isEmpty() && captureSerial_.load() != savedCaptureSerial_;
    if (isTdMode())
        return !getTdContents()->isEmpty() && captureSerial_.load() != savedCaptureSerial_;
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
        if (showSaveFailure())
            getNotifier().postWarning(IDS_SAVE_FAILED);
        return false;
    }
}

void CQTXGUIDoc::releaseHeldFile()
{
    if (heldFd_ >= 0)
        ::close(heldFd_);
    heldFd_ = -1;
    heldPath_.clear();
}

int CQTXGUIDoc::openCaptureFile(const std::string& path, bool& created)
{
    created = false;
    // The file the run is filling, still locked by this document, unless it was moved or removed meanwhile.
    if (heldFd_ >= 0 && heldPath_ == path) {
        const int fd = heldFd_;
        heldFd_ = -1;
        heldPath_.clear();
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    releaseHeldFile();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
        created = true;
    else if (errno == EEXIST)
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (showSaveFailure())
            reportFileError(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path, errnoText(error));
        return -1;
    }
    // Exclusive: another program (another instance) writing the same file is an open failure.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);  // even when this call made it: the holder of the lock writes it now
        if (showSaveFailure())
            reportFileError(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path,
                            error == EWOULDBLOCK ? "the file is in use by another program"
                                                 : errnoText(error));
        return -1;
    }
    return fd;
}

bool CQTXGUIDoc::saveCapture(const std::string& path, bool header, const std::string& checkFolder)
{
    if (!hasPendingData())
        return false;
    const uint64_t pooled =
        isSweepMode() || isTdMode() ? 0 : static_cast<uint64_t>(getStdContents()->getNumPooled());
    uint64_t required = requiredMB(pooled);
    if (!QTXMngr::getInstance()->checkCaptureFolder(checkFolder, required, !quietSave_)) {
        saveFailed_ = true;
        return false;
    }
    bool created = false;
    const int fd = openCaptureFile(path, created);
    if (fd < 0)
        return false;
    // A failed save takes away a file it created, so that no empty or partial file is left behind.
    auto fail = [&] {
        if (created)
            ::unlink(path.c_str());
        ::close(fd);
        return false;
    };
    const off_t end = ::lseek(fd, 0, SEEK_END);
    // A file an interrupted save left without its last line break: the append starts on a fresh line.
    char last = '\n';
    if (end < 0 ||
        (end > 0 && (::pread(fd, &last, 1, end - 1) != 1 || (last != '\n' && ::write(fd, "\r\n", 2) != 2)))) {
        const int error = errno;
        if (showSaveFailure())
            reportFileError(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.", path, errnoText(error));
        return fail();
    }
    // Only a save that starts a file writes the export's header, whatever the caller expected: every file
    // starts with one (also after a retitle moved the run to a new file) and an append adds none (File >
    // Save into the file that auto-save is filling).
    header = end == 0;
    const uint64_t serial = captureSerial_.load();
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
    hideSavingWindow();
    if (!failure.empty()) {
        if (showSaveFailure())
            reportFileError(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.", path, failure);
        return fail();
    }
    // A format that failed wrote nothing lasting: the capture stays modified and the save counts as failed.
    if (!formatted)
        return fail();
    // While the run goes on its file stays locked, so that no other instance appends into it between two
    // saves; the lock goes with the run's last save, so that a later run may append.
    if (scanning_.load()) {
        heldFd_ = fd;
        heldPath_ = path;
    } else {
        ::close(fd);
    }
    if (isSweepMode() || isTdMode())
        savedCaptureSerial_ = serial;
    SetModifiedFlag(FALSE);
    autoSaveWarned_ = false;
    return true;
}

bool CQTXGUIDoc::saveToFolder(const std::string& folder, int counter, bool header)
{
    if (saving_)
        return false;
    SavingScope scope(saving_);
    const std::string title = GetTitle();
    std::string dir = folder;
    if (isSweepMode())
        dir += "SP/";
    else if (isTdMode())
        dir += "TD/";
    else
        dir += "TRK/";
    // The capture folder itself is checked before the levels below it are made: a folder that vanished
    // (a share or a drive gone) is reported, not made again on another disk.
    SaveFileOpts opts;
    opts.load();
    const std::string root = opts.getRootDir();
    // A root stored with a "." or ".." level is refused as the file options refuse it, never rewritten into
    // a tree of its own.
    if (!SaveFileOpts::isUsableRootDir(root)) {
        if (showSaveFailure())
            AfxMessageBox(std::string(SaveFileOpts::ROOT_DIR_REFUSED) + "\n" + root, MB_OK | MB_ICONWARNING);
        return false;
    }
    struct stat st {};
    if (!root.empty() && folder.compare(0, root.size(), root) == 0 && ::stat(root.c_str(), &st) != 0) {
        uint64_t required = requiredMB(0);
        QTXMngr::getInstance()->checkCaptureFolder(root, required, showSaveFailure());
        return false;
    }
    if (!makeDirPath(dir)) {
        if (showSaveFailure())
            AfxMessageBox("Unable to auto-save - invalid save folder.", MB_OK | MB_ICONWARNING);
        return false;
    }
    // The title may hold a host's text: the file name is one safe path component whatever the title holds.
    const std::string suffix = "_" + std::to_string(counter) + LoadStringOr(IDS_CSV_EXT, ".csv");
    const std::string stem =
        pathcomp::safePathComponent(title, pathcomp::MAX_COMPONENT_BYTES - suffix.size());
    SetPathName(dir + stem, FALSE);
    const std::string name = dir + stem + suffix;
    const bool ok = saveCapture(name, header, folder);
    if (ok && separateFiles_)
        SetTitle(title);
    return ok;
}

void CQTXGUIDoc::OnFileSave()
{
    traceText("OnFileSave()\n");
    DocContents* p_contents = getContents();
    if (p_contents == nullptr || p_contents->isEmpty() || !hasPendingData() || saving_)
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
    if (!opts.isAutoSaveEnabled() || saving_)
        return false;
    // One warning per failure run: none again until a save succeeds or the save folder changes. What
    // is not written stays pooled for the next save that succeeds.
    const std::string folder = opts.makeDataFolder(folderPrefix_.c_str(), folderSuffix_.c_str());
    if (folder != autoSaveFolder_) {
        autoSaveFolder_ = folder;
        autoSaveWarned_ = false;
    }
    quietSave_ = autoSaveWarned_;
    saveFailed_ = false;
    const bool saved = saveToFolder(folder, counter, header);
    quietSave_ = false;
    if (!saved && saveFailed_)
        autoSaveWarned_ = true;
    return saved;
}

bool CQTXGUIDoc::onFileSaveAs()
{
    if (!hasPendingData())
        return false;
    return doSave(true);
}

bool CQTXGUIDoc::doSave(bool replace)
{
    if (saving_)
        return false;
    SavingScope scope(saving_);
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
