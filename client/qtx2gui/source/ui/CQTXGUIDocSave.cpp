// The capture document's saving: File > Save, Save As and auto-save as the CSV export of the scan mode,
// and the document titles of a run and of a trigger event, which name the files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    if (!savesTracking()) {
        const int index = contentsIndex(saveMode());
        return !p_contents_[index]->isEmpty() && heldSerial_[index].load() != savedSerial_[index];
    }
    return getStdContents()->getNumPooled() >= 1;
}

bool CQTXGUIDoc::canSaveAs()
{
    // Save As copies the sweep or record on screen wherever the user wants it, saved before or not.
    if (!savesTracking())
        return !p_contents_[contentsIndex(saveMode())]->isEmpty();
    return hasPendingData();
}

std::string CQTXGUIDoc::nothingSavedText()
{
    if (saving_)
        return SAVE_BUSY_TEXT;
    if (!savesTracking()) {
        const int index = contentsIndex(saveMode());
        if (!p_contents_[index]->isEmpty() && savedSerial_[index] == heldSerial_[index].load() &&
            !savedPath_[index].empty())
            return std::string("Nothing was saved: the ") + (savesSweep() ? "sweep" : "record") +
                   " on screen is already saved in " + savedPath_[index] + ".";
        return NOTHING_TO_SAVE_TEXT;
    }
    if (savedFiles_.size() == 1)
        return "Nothing was saved: the data are already saved in " + savedFiles_.back() + ".";
    if (savedFiles_.size() > 1)
        return "Nothing was saved: the data are already saved in " + std::to_string(savedFiles_.size()) +
               " files, the last " + savedFiles_.back() + ".";
    return NOTHING_TO_SAVE_TEXT;
}

void CQTXGUIDoc::noteSavedFile(const std::string& path)
{
    if (std::find(savedFiles_.begin(), savedFiles_.end(), path) == savedFiles_.end())
        savedFiles_.push_back(path);
    else if (savedFiles_.back() != path) {
        savedFiles_.erase(std::find(savedFiles_.begin(), savedFiles_.end(), path));
        savedFiles_.push_back(path);
    }
}

bool CQTXGUIDoc::serializeCapture(CArchive& archive, bool header, uint64_t lastSeq, std::string& failure)
{
    std::unique_ptr<QTXContentFormat> p_format;
    try {
        if (savesSweep()) {
            p_format = std::make_unique<SweepTrueCSVContentFormat>(getSweepContents(), &archive);
        } else if (savesTd()) {
            p_format = std::make_unique<TdTrueCSVContentFormat>(getTdContents(), &archive);
        } else {
            SaveFileOpts opts;
            opts.load();
            int columns[MAX_CUSTOM_COLUMNS] = {};
            const int count = opts.isCustomTrackingOutputEnabled()
                                  ? opts.getCustomOutputOptions(columns, MAX_CUSTOM_COLUMNS)
                                  : 0;
            auto p_std =
                std::make_unique<StdTrueCSVContentFormat>(getStdContents(), &archive, columns, count);
            // The datasets stay pooled until the file is known to hold them (its close succeeded).
            p_std->limitPooled(lastSeq, true);
            p_format = std::move(p_std);
        }
        p_format->setStartTime(startSeconds_, startMicroseconds_);
        p_format->store(header);
        const TimeVal start = p_format->getStartTime();
        startSeconds_ = start.tv_sec;
        startMicroseconds_ = start.tv_usec;
        return true;
    } catch (const std::exception& exc) {
        failure = exc.what();
    } catch (...) {
        failure = "the export stopped with an exception that carries no text";
    }
    if (failure.empty())
        failure = "the export stopped without saying why";
    return false;
}

int CQTXGUIDoc::heldFileFor(const std::string& path)
{
    const auto it = heldFiles_.find(path);
    if (it == heldFiles_.end())
        return -1;
    // Still the file under that name, unless it was moved or removed meanwhile.
    struct stat held {};
    struct stat named {};
    if (::fstat(it->second.fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        return it->second.fd;
    ::close(it->second.fd);
    heldFiles_.erase(it);
    return -1;
}

void CQTXGUIDoc::holdFile(const std::string& path, int fd, const std::string& columns)
{
    const auto it = heldFiles_.find(path);
    if (it != heldFiles_.end() && it->second.fd != fd)
        ::close(it->second.fd);
    heldFiles_[path] = HeldFile{fd, columns};
}

void CQTXGUIDoc::releaseFile(const std::string& path)
{
    const auto it = heldFiles_.find(path);
    if (it == heldFiles_.end())
        return;
    // Each save closed its own descriptor and checked that close: this one only holds the lock.
    ::close(it->second.fd);
    heldFiles_.erase(it);
}

void CQTXGUIDoc::releaseAllFiles()
{
    for (const auto& [path, held] : heldFiles_)
        ::close(held.fd);
    heldFiles_.clear();
}

std::string CQTXGUIDoc::exportColumns(const SaveFileOpts& opts) const
{
    if (savesSweep())
        return "sweep";
    if (savesTd())
        return "time domain";
    int columns[MAX_CUSTOM_COLUMNS] = {};
    const int count =
        opts.isCustomTrackingOutputEnabled() ? opts.getCustomOutputOptions(columns, MAX_CUSTOM_COLUMNS) : 0;
    std::string key = "tracking";
    for (int i = 0; i < count; ++i)
        key += " " + std::to_string(columns[i]);
    return key;
}

bool CQTXGUIDoc::writeCapture(int fd, const std::string& path, bool header, bool created, uint64_t lastSeq)
{
    const off_t start = ::lseek(fd, 0, SEEK_END);
    // A failed save leaves the file as it found it: cut back to its length before the save, or removed
    // when this save made it.
    auto fail = [&](UINT stringId, const char* fallback, std::string cause) {
        if (created)
            ::unlink(path.c_str());
        else if (start >= 0 && ::ftruncate(fd, start) != 0)
            cause += "; the file could not be cut back: " + errnoText(errno);
        // An archive's error names the file itself.
        if (cause.compare(0, path.size() + 2, path + ": ") == 0)
            cause.erase(0, path.size() + 2);
        if (showSaveFailure())
            reportFileError(stringId, fallback, path, cause);
        return false;
    };
    if (start < 0)
        return fail(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.", errnoText(errno));
    // A file cut off without its last line break (by another program, or a crash): the new block starts on
    // a fresh line.
    char last = '\n';
    if (start > 0 && ::pread(fd, &last, 1, start - 1) != 1)
        return fail(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.", errnoText(errno));
    if (last != '\n' && ::write(fd, "\r\n", 2) != 2)
        return fail(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.",
                    errnoText(errno != 0 ? errno : ENOSPC));
    // The rows go through a descriptor of their own: its close tells whether the file holds them (a
    // share reports a failed write-back only there), while the document's own keeps the lock.
    const int out = ::dup(fd);
    if (out < 0)
        return fail(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.", errnoText(errno));
    StdDocContents* p_std = getStdContents();
    const bool tracking = savesTracking();
    uint64_t front = 0;
    int pooled = 0;
    if (tracking)
        p_std->getPoolRange(front, pooled);
    uint64_t through = pooled > 0 ? front + static_cast<uint64_t>(pooled) - 1 : 0;
    if (through > lastSeq)
        through = lastSeq;
    const int index = contentsIndex(saveMode());
    const uint64_t serial = heldSerial_[index].load();
    const int32_t startSeconds = startSeconds_;
    const int32_t startMicroseconds = startMicroseconds_;
    showSavingWindow();
    bool formatted = false;
    std::string formatFailure;
    std::string failure;
    {
        CWaitCursor wait;
        try {
            CArchive archive(out, CArchive::store, CArchive::DEFAULT_BUFFER_SIZE, path.c_str());
            formatted = serializeCapture(archive, header, lastSeq, formatFailure);
            if (formatted)
                archive.Close();
        } catch (const std::exception& exc) {
            failure = exc.what();
        }
    }
    hideSavingWindow();
    errno = 0;
    const int closed = s_closer != nullptr ? s_closer(out) : ::close(out);
    const int closeError = errno;
    if (!formatted || !failure.empty() || closed != 0) {
        // The rows count from the same origin at the next attempt.
        startSeconds_ = startSeconds;
        startMicroseconds_ = startMicroseconds;
        if (!formatted)
            return fail(IDS_SAVE_FAILED, "And error occured while saving this document - save failed.",
                        formatFailure);
        return fail(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.",
                    !failure.empty() ? failure : errnoText(closeError != 0 ? closeError : EIO));
    }
    if (tracking && pooled > 0 && lastSeq >= front) {
        p_std->dropPooledThrough(through);
        notePoolFront();
    }
    if (!tracking) {
        savedSerial_[index] = serial;
        savedPath_[index] = path;
    }
    noteSavedFile(path);
    SetModifiedFlag(FALSE);
    autoSaveWarned_ = false;
    return true;
}

std::string CQTXGUIDoc::runFileName(const std::string& dir, const std::string& title, int counter) const
{
    // The title may hold a host's text: the file name is one safe path component whatever the title holds.
    const std::string suffix = "_" + std::to_string(counter) + LoadStringOr(IDS_CSV_EXT, ".csv");
    return dir + pathcomp::safePathComponent(title, pathcomp::MAX_COMPONENT_BYTES - suffix.size()) + suffix;
}

int CQTXGUIDoc::createRunFile(const std::string& dir, const std::string& title, int& counter,
                              std::string& path)
{
    // Exclusive: a name that is taken (an earlier run's file, one a crash cut off, another program's) is
    // left as it is and the next counter tried.
    for (int tries = 0; tries < MAX_NAME_TRIES; ++tries, ++counter) {
        path = runFileName(dir, title, counter);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            if (showSaveFailure())
                reportFileError(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path, errnoText(error));
            return -1;
        }
        // Another program that opened the new file in the same instant keeps it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    if (showSaveFailure())
        reportFileError(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path,
                        "no free file name after " + std::to_string(MAX_NAME_TRIES) + " tries");
    return -1;
}

bool CQTXGUIDoc::saveCapture(const std::string& path, bool header, const std::string& checkFolder,
                             uint64_t lastSeq)
{
    if (!canSaveAs())
        return false;
    const uint64_t pooled = savesTracking() ? static_cast<uint64_t>(getStdContents()->getNumPooled()) : 0;
    uint64_t required = requiredMB(pooled);
    if (!QTXMngr::getInstance()->checkCaptureFolder(checkFolder, required, !quietSave_)) {
        saveFailed_ = true;
        return false;
    }
    // The file a run of this document is filling: written through the document's own lock.
    if (const int held = heldFileFor(path); held >= 0)
        return writeCapture(held, path, header, false, lastSeq);
    bool created = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0) {
        const int error = errno;
        if (showSaveFailure())
            reportFileError(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path, errnoText(error));
        return false;
    }
    // Exclusive: another program (another instance) writing the same file is an open failure.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);  // even when this call made it: the holder of the lock writes it now
        if (showSaveFailure())
            reportFileError(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path,
                            error == EWOULDBLOCK ? "the file is in use by another program"
                                                 : errnoText(error));
        return false;
    }
    const bool ok = writeCapture(fd, path, header, created, lastSeq);
    ::close(fd);
    return ok;
}

bool CQTXGUIDoc::saveRunPart(const std::string& folder, const std::string& title, int counter, bool header,
                             uint64_t lastSeq, int& used, bool setPath)
{
    const std::string dir = folder + captureSubfolder();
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
    std::string path = runFileName(dir, title, counter);
    if (setPath) {
        const std::string ext = LoadStringOr(IDS_CSV_EXT, ".csv");
        SetPathName(path.substr(0, path.size() - ext.size() - 1 - std::to_string(counter).size()), FALSE);
    }
    const uint64_t pooled = savesTracking() ? static_cast<uint64_t>(getStdContents()->getNumPooled()) : 0;
    uint64_t required = requiredMB(pooled);
    if (!QTXMngr::getInstance()->checkCaptureFolder(folder, required, !quietSave_)) {
        saveFailed_ = true;
        return false;
    }
    // A save that goes on with a file appends to it only when this document holds it: any other file of
    // that name is not the run's.
    const std::string columns = exportColumns(opts);
    if (!header) {
        if (const int held = heldFileFor(path); held >= 0) {
            used = counter;
            const bool newBlock = heldFiles_[path].columns != columns;
            if (!writeCapture(held, path, newBlock, false, lastSeq))
                return false;
            heldFiles_[path].columns = columns;
            return true;
        }
    }
    int fileCounter = counter;
    const int fd = createRunFile(dir, title, fileCounter, path);
    if (fd < 0)
        return false;
    if (!writeCapture(fd, path, true, true, lastSeq)) {
        ::close(fd);
        return false;
    }
    holdFile(path, fd, columns);
    used = fileCounter;
    return true;
}

bool CQTXGUIDoc::saveToFolder(const std::string& folder, int counter, bool header, int* p_used)
{
    if (saving_ || !hasPendingData())
        return false;
    SavingScope scope(saving_);
    const std::string title = GetTitle();
    int used = counter;
    const bool ok = saveRunPart(folder, title, counter, header, UINT64_MAX, used, true);
    if (ok && separateFiles_)
        SetTitle(title);
    if (ok && p_used != nullptr)
        *p_used = used;
    return ok;
}

bool CQTXGUIDoc::saveRun(const SaveFileOpts& opts)
{
    SavingScope scope(saving_);
    bool wrote = false;
    // Parts that closed before a save wrote them, oldest first, each to its own file.
    while (!closedParts_.empty()) {
        const FilePart part = closedParts_.front();
        const std::string folder = opts.makeDataFolder(part.prefix.c_str(), part.suffix.c_str());
        int used = part.counter;
        if (!saveRunPart(folder, part.title, part.counter, part.newFile, part.lastSeq, used, false))
            return false;
        wrote = true;
        closedParts_.pop_front();
        const std::string dir = folder + captureSubfolder();
        releaseFile(runFileName(dir, part.title, used));
        if (fileCounter_ <= used)
            fileCounter_ = used + 1;
    }
    if (!hasPendingData())
        return wrote;
    const std::string title = GetTitle();
    const std::string folder = opts.makeDataFolder(folderPrefix_.c_str(), folderSuffix_.c_str());
    int used = fileCounter_;
    if (!saveRunPart(folder, title, fileCounter_, newFile_, UINT64_MAX, used, true))
        return false;
    if (separateFiles_)
        SetTitle(title);
    fileCounter_ = used;
    newFile_ = false;
    return true;
}

void CQTXGUIDoc::closeRunFile()
{
    uint64_t front = 0;
    int pooled = 0;
    getStdContents()->getPoolRange(front, pooled);
    SaveFileOpts opts;
    opts.load();
    const uint64_t lastSeq = front + static_cast<uint64_t>(pooled) - 1;
    const bool tracking = savesTracking();
    if (tracking && opts.isAutoSaveEnabled() && pooled > 0 &&
        (closedParts_.empty() || closedParts_.back().lastSeq < lastSeq)) {
        FilePart part;
        part.lastSeq = lastSeq;
        part.title = GetTitle();
        part.prefix = folderPrefix_;
        part.suffix = folderSuffix_;
        part.counter = fileCounter_;
        part.newFile = newFile_;
        closedParts_.push_back(part);
    }
    // The closed file is done with, unless a part still waits to be appended to it.
    std::vector<std::string> keep;
    for (const FilePart& part : closedParts_) {
        if (part.newFile)
            continue;
        const std::string folder = opts.makeDataFolder(part.prefix.c_str(), part.suffix.c_str());
        keep.push_back(runFileName(folder + captureSubfolder(), part.title, part.counter));
    }
    for (auto it = heldFiles_.begin(); it != heldFiles_.end();) {
        if (std::find(keep.begin(), keep.end(), it->first) == keep.end()) {
            ::close(it->second.fd);
            it = heldFiles_.erase(it);
        } else {
            ++it;
        }
    }
    ++fileCounter_;
    newFile_ = true;
}

void CQTXGUIDoc::notePoolFront()
{
    uint64_t front = 0;
    int pooled = 0;
    getStdContents()->getPoolRange(front, pooled);
    poolFrontSeen_ = front;
}

void CQTXGUIDoc::reportPoolLoss()
{
    uint64_t front = 0;
    int pooled = 0;
    getStdContents()->getPoolRange(front, pooled);
    if (front <= poolFrontSeen_)
        return;
    const uint64_t lost = front - poolFrontSeen_;
    poolFrontSeen_ = front;
    AfxMessageBox(std::to_string(lost) +
                      " datasets of the capture were dropped before a save could write them: " + "at most " +
                      std::to_string(StdDocContents::POOL_CAPACITY) + " datasets wait for a save.",
                  MB_OK | MB_ICONWARNING);
}

bool CQTXGUIDoc::unsavedIn(int index)
{
    if (index == e_docStd)
        return getStdContents()->getNumPooled() >= 1;
    // A sweep or record is at stake until a save wrote it or the user let it go.
    const uint64_t held = heldSerial_[index].load();
    return !p_contents_[index]->isEmpty() && held != savedSerial_[index] && held != declinedSerial_[index];
}

void CQTXGUIDoc::dropUnsaved(int index)
{
    if (index == e_docStd) {
        getStdContents()->clearPool();
        notePoolFront();
        closedParts_.clear();
    } else {
        declinedSerial_[index] = heldSerial_[index].load();
    }
    if (!unsavedIn(e_docStd) && !unsavedIn(e_docSweep) && !unsavedIn(e_docTd))
        SetModifiedFlag(FALSE);
}

void CQTXGUIDoc::saveCompletedCapture(bool stopping)
{
    const int index = contentsIndex(scanMode_);
    if (index == e_docStd)
        return;
    const uint64_t held = heldSerial_[index].load();
    SaveFileOpts opts;
    opts.load();
    // Without auto-save each sweep or record gives way to the next, as the mode's contents hold one.
    if (!opts.isAutoSaveEnabled()) {
        countedSerial_[index] = held;
        return;
    }
    if (!stopping)
        AutoSave();
    const uint64_t counted = countedSerial_[index];
    if (held > counted + 1) {
        uint64_t lost = held - counted - 1;
        for (const uint64_t kept : {savedSerial_[index], declinedSerial_[index]}) {
            if (kept > counted && kept < held && lost > 0)
                --lost;
        }
        replaced_[index] += lost;
    }
    const bool saved = savedSerial_[index] == held;
    if (held > counted)
        countedSerial_[index] = saved ? held : held - 1;
    if (replaced_[index] == 0 || !(saved || stopping))
        return;
    const uint64_t n = replaced_[index];
    replaced_[index] = 0;  // the box runs events: what they count is told next time
    const std::string what =
        index == e_docSweep ? (n == 1 ? "sweep" : "sweeps") : (n == 1 ? "record" : "records");
    AfxMessageBox(n == 1 ? "1 " + what +
                               " of the capture was replaced by a later one before a save could write it."
                         : std::to_string(n) + " " + what +
                               " of the capture were replaced by later ones before a save could write them.",
                  MB_OK | MB_ICONWARNING);
}

void CQTXGUIDoc::OnFileSave()
{
    traceText("OnFileSave()\n");
    if (saving_ || !hasPendingData()) {
        AfxMessageBox(nothingSavedText(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    SaveFileOpts opts;
    opts.load();
    quietSave_ = false;
    saveFailed_ = false;
    if (saveRun(opts)) {
        // The next save starts the next file.
        releaseAllFiles();
        ++fileCounter_;
        newFile_ = true;
    }
}

bool CQTXGUIDoc::AutoSave()
{
    traceText("AutoSave()\n");
    if (!hasPendingData())
        return false;
    SaveFileOpts opts;
    opts.load();
    if (!opts.isAutoSaveEnabled() || saving_)
        return false;
    reportPoolLoss();
    // One warning per failure run: none again until a save succeeds or the save folder changes. What
    // is not written stays pooled for the next save that succeeds.
    const std::string folder = opts.makeDataFolder(folderPrefix_.c_str(), folderSuffix_.c_str());
    if (folder != autoSaveFolder_) {
        autoSaveFolder_ = folder;
        autoSaveWarned_ = false;
    }
    quietSave_ = autoSaveWarned_;
    saveFailed_ = false;
    const bool saved = saveRun(opts);
    quietSave_ = false;
    if (!saved && saveFailed_)
        autoSaveWarned_ = true;
    return saved;
}

bool CQTXGUIDoc::onFileSaveAs(uint64_t lastSeq)
{
    if (!canSaveAs())
        return false;
    return doSave(true, lastSeq);
}

bool CQTXGUIDoc::doSave(bool replace, uint64_t lastSeq)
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
    initialDir += captureSubfolder();
    const std::string filter = LoadStringOr(IDS_CSV_FILTER, "CSV Files (*.csv)") + "|*.csv|" +
                               LoadStringOr(AFX_IDS_ALLFILTER, "All Files (*.*)") + "|*.*||";
    CFileDialog dlg(FALSE, "csv", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    filter);
    dlg.setTitle(LoadStringOr(replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY, "Save As"));
    dlg.setInitialDir(initialDir);
    if (dlg.DoModal() != IDOK)
        return false;
    const std::string path = dlg.GetPathName();
    quietSave_ = false;
    bool ok = false;
    {
        CWaitCursor wait;
        // A block of its own, with its header, also at the end of a file that holds others.
        ok = saveCapture(path, true, folderOf(path), lastSeq);
    }
    if (!ok)
        return false;
    // Everything pending went into the chosen file: no part waits for a file of its own any more.
    if (savesTracking() && !hasPendingData())
        closedParts_.clear();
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
