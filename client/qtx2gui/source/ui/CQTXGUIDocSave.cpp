// The capture document's saving: File > Save, Save As and auto-save as the CSV export of the scan mode,
// and the document titles of a run and of a trigger event, which name the files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>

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

constexpr int NAME_BUFFER = 260;
// A file counter has at most this many digits (INT_MAX has ten).
constexpr size_t MAX_COUNTER_DIGITS = 9;
// What a trigger title adds after the description: "_" and the stamp, then the file's "_<counter>.csv".
constexpr size_t TITLE_SUFFIX_BYTES = 48;

std::string errnoText(int error)
{
    char buf[256];
    const char* text = strerror_r(error, buf, sizeof(buf));
    return text != nullptr ? text : "";
}

// The framework's report of a file that failed: its message, then the file and the cause.
std::string fileErrorText(UINT stringId, const char* fallback, const std::string& path,
                          const std::string& cause)
{
    std::string text = LoadStringOr(stringId, fallback);
    text += "\n" + path;
    if (!cause.empty())
        text += ": " + cause;
    return text;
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

bool CQTXGUIDoc::showSaveFailure(SaveSnapshot& save)
{
    save.failed = true;
    return !save.quiet;
}

void CQTXGUIDoc::tellSaveFailure(const std::string& text)
{
    if (text.empty())
        return;
    if (autoSaving_)
        QTXMngr::getInstance()->postNotice(QTXMngr::NOTICE_AUTO_SAVE_FAILED, text);
    else
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

bool CQTXGUIDoc::hasDataToSave(int index, bool shown)
{
    // Tracking saves write what waits in the pool. A sweep or record is at stake until a save wrote it or
    // the user let it go; Save As (shown) copies the one on screen wherever the user wants it, saved or not.
    if (index == e_docStd)
        return getStdContents()->getNumPooled() >= 1;
    if (p_contents_[index]->isEmpty())
        return false;
    const uint64_t held = heldSerial_[index].load();
    return shown || (held != savedSerial_[index] && held != declinedSerial_[index]);
}

void CQTXGUIDoc::takeData(SaveSnapshot& save, uint64_t lastSeq, bool shown)
{
    const int index = contentsIndex(save.mode);
    save.count = 0;
    save.p_capture.reset();
    if (index == e_docStd) {
        int pooled = 0;
        getStdContents()->getPoolRange(save.first, pooled);
        if (pooled > 0 && lastSeq >= save.first) {
            const uint64_t upTo = lastSeq - save.first;
            save.count = upTo < static_cast<uint64_t>(pooled) ? upTo + 1 : static_cast<uint64_t>(pooled);
        }
        return;
    }
    // The serial and the copy under one hold of the contents' lock, under which a new capture replaces the
    // old one together with its serial.
    std::lock_guard<CriticalSection> guard(p_contents_[index]->getLock());
    if (!hasDataToSave(index, shown))
        return;
    save.serial = heldSerial_[index].load();
    if (index == e_docSweep) {
        SweepDispData data;
        getSweepContents()->getDispData(data);
        auto p_copy = std::make_shared<SweepDocContents>();
        p_copy->setDispData(data);
        save.p_capture = std::move(p_copy);
    } else {
        TdDispData data;
        getTdContents()->getDispData(data);
        auto p_copy = std::make_shared<TdDocContents>();
        p_copy->setDispData(data);
        save.p_capture = std::move(p_copy);
    }
}

std::string CQTXGUIDoc::nothingSavedText()
{
    if (saving_)
        return SAVE_BUSY_TEXT;
    const int index = contentsIndex(scanMode_);
    if (index != e_docStd) {
        if (!p_contents_[index]->isEmpty() && savedSerial_[index] == heldSerial_[index].load() &&
            !savedPath_[index].path.empty()) {
            const std::string what = isSweepMode() ? "sweep" : "record";
            if (!savedPath_[index].stillThere())
                return "Nothing was saved: the " + what + " on screen was already saved in " +
                       savedPath_[index].path + ", which has been moved, removed or replaced since.";
            return "Nothing was saved: the " + what + " on screen is already saved in " +
                   savedPath_[index].path + ".";
        }
        return NOTHING_TO_SAVE_TEXT;
    }
    if (savedFiles_.empty())
        return NOTHING_TO_SAVE_TEXT;
    size_t gone = 0;
    for (const SavedFile& file : savedFiles_)
        gone += file.stillThere() ? 0 : 1;
    if (gone > 0)
        return "Nothing was saved: the data were already saved in " +
               (savedFiles_.size() == 1
                    ? savedFiles_.back().path
                    : std::to_string(savedFiles_.size()) + " files, the last " + savedFiles_.back().path) +
               "; " + (gone == 1 ? "one of them" : std::to_string(gone) + " of them") +
               " has been moved, removed or replaced since.";
    if (savedFiles_.size() == 1)
        return "Nothing was saved: the data are already saved in " + savedFiles_.back().path + ".";
    return "Nothing was saved: the data are already saved in " + std::to_string(savedFiles_.size()) +
           " files, the last " + savedFiles_.back().path + ".";
}

CQTXGUIDoc::SavedFile CQTXGUIDoc::SavedFile::of(const std::string& path)
{
    SavedFile file;
    file.path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        file.device = static_cast<uint64_t>(st.st_dev);
        file.inode = static_cast<uint64_t>(st.st_ino);
    }
    return file;
}

bool CQTXGUIDoc::SavedFile::stillThere() const
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == device &&
           static_cast<uint64_t>(st.st_ino) == inode;
}

void CQTXGUIDoc::noteSavedFile(const std::string& path)
{
    const auto same = [&path](const SavedFile& file) { return file.path == path; };
    savedFiles_.erase(std::remove_if(savedFiles_.begin(), savedFiles_.end(), same), savedFiles_.end());
    savedFiles_.push_back(SavedFile::of(path));
}

bool CQTXGUIDoc::serializeCapture(CArchive& archive, bool header, SaveSnapshot& save, std::string& failure)
{
    std::unique_ptr<QTXContentFormat> p_format;
    StdTrueCSVContentFormat* p_tracking = nullptr;
    try {
        if (!save.tracking()) {
            if (save.mode == e_smodeSweep)
                p_format = std::make_unique<SweepTrueCSVContentFormat>(save.p_capture.get(), &archive);
            else
                p_format = std::make_unique<TdTrueCSVContentFormat>(save.p_capture.get(), &archive);
        } else {
            auto p_std = std::make_unique<StdTrueCSVContentFormat>(
                getStdContents(), &archive, save.columns.data(), static_cast<int>(save.columns.size()));
            // Exactly the save's datasets, which stay pooled until the file is known to hold them (its close
            // succeeded).
            p_std->limitPooled(save.first, save.count, true);
            p_tracking = p_std.get();
            p_format = std::move(p_std);
        }
        p_format->setStartTime(saveStart_.tv_sec, saveStart_.tv_usec);
        p_format->store(header);
        saveStart_ = p_format->getStartTime();
        if (p_tracking != nullptr)
            save.rows = p_tracking->getRowsWritten();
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

bool CQTXGUIDoc::writeCapture(int fd, const std::string& path, bool header, bool created, SaveSnapshot& save)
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
        if (showSaveFailure(save))
            tellSaveFailure(fileErrorText(stringId, fallback, path, cause));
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
    const TimeVal origin = saveStart_;
    showSavingWindow();
    bool formatted = false;
    std::string formatFailure;
    std::string failure;
    {
        CWaitCursor wait;
        try {
            CArchive archive(out, CArchive::store, CArchive::DEFAULT_BUFFER_SIZE, path.c_str());
            formatted = serializeCapture(archive, header, save, formatFailure);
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
        saveStart_ = origin;
        if (!formatted)
            return fail(IDS_SAVE_FAILED, "And error occured while saving this document - save failed.",
                        formatFailure);
        return fail(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.",
                    !failure.empty() ? failure : errnoText(closeError != 0 ? closeError : EIO));
    }
    if (save.tracking() && save.rows == 0) {
        // The full pool dropped every dataset of the save before the export read it: no block without rows
        // is left behind, and the loss is told with the pool's.
        if (created)
            ::unlink(path.c_str());
        else if (start >= 0)
            (void)!::ftruncate(fd, start);
        save.count = 0;
        return true;
    }
    if (save.tracking()) {
        getStdContents()->dropPooledThrough(save.last());
        notePoolFront();
    } else {
        const int index = contentsIndex(save.mode);
        savedSerial_[index] = save.serial;
        savedPath_[index] = SavedFile::of(path);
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
                              std::string& path, SaveSnapshot& save)
{
    // The counters that names under this title already take, read from the folder once: the file takes the
    // first free one from the counter on, however many files the folder holds. A name taken in the same
    // instant (another program's new file) is left as it is and the next free counter tried.
    std::set<int> taken;
    const std::string ext = LoadStringOr(IDS_CSV_EXT, ".csv");
    if (DIR* p_dir = ::opendir(dir.c_str())) {
        while (const dirent* p_entry = ::readdir(p_dir)) {
            const std::string name = p_entry->d_name;
            if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
                continue;
            const size_t end = name.size() - ext.size();
            const size_t mark = name.rfind('_', end - 1);
            if (mark == std::string::npos || end - mark - 1 == 0 || end - mark - 1 > MAX_COUNTER_DIGITS)
                continue;
            const std::string digits = name.substr(mark + 1, end - mark - 1);
            if (digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const int n = std::stoi(digits);
            if (n >= counter && runFileName(dir, title, n) == dir + name)
                taken.insert(n);
        }
        ::closedir(p_dir);
    }
    for (auto next = taken.lower_bound(counter); counter < INT_MAX; ++counter) {
        for (; next != taken.end() && *next == counter && counter < INT_MAX; ++next)
            ++counter;
        path = runFileName(dir, title, counter);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            if (showSaveFailure(save))
                tellSaveFailure(
                    fileErrorText(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path, errnoText(error)));
            return -1;
        }
        // Another program that opened the new file in the same instant keeps it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    if (showSaveFailure(save))
        tellSaveFailure(fileErrorText(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path,
                                      "every file counter of this name is taken"));
    return -1;
}

bool CQTXGUIDoc::saveCapture(const std::string& path, bool header, const std::string& checkFolder,
                             SaveSnapshot& save)
{
    if (!save.holdsData())
        return false;
    uint64_t required = requiredMB(save.count);
    std::string told;
    if (!QTXMngr::getInstance()->checkCaptureFolder(checkFolder, required, !save.quiet, &told)) {
        save.failed = true;
        tellSaveFailure(told);
        return false;
    }
    // The file a run of this document is filling: written through the document's own lock.
    if (const int held = heldFileFor(path); held >= 0)
        return writeCapture(held, path, header, false, save);
    bool created = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0) {
        const int error = errno;
        if (showSaveFailure(save))
            tellSaveFailure(
                fileErrorText(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path, errnoText(error)));
        return false;
    }
    // Exclusive: another program (another instance) writing the same file is an open failure.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);  // even when this call made it: the holder of the lock writes it now
        if (showSaveFailure(save))
            tellSaveFailure(fileErrorText(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path,
                                          error == EWOULDBLOCK ? "the file is in use by another program"
                                                               : errnoText(error)));
        return false;
    }
    const bool ok = writeCapture(fd, path, header, created, save);
    ::close(fd);
    return ok;
}

bool CQTXGUIDoc::saveRunPart(SaveSnapshot& save, const std::string& folder, const std::string& title,
                             int counter, bool header, int& used, bool setPath)
{
    const std::string dir = folder + save.subfolder();
    // The capture folder itself is checked before the levels below it are made: a folder that vanished
    // (a share or a drive gone) is reported, not made again on another disk.
    const std::string root = save.opts.getRootDir();
    // A root stored with a "." or ".." level is refused as the file options refuse it, never rewritten into
    // a tree of its own.
    if (!SaveFileOpts::isUsableRootDir(root)) {
        if (showSaveFailure(save))
            tellSaveFailure((autoSaving_ ? "Unable to auto-save: " : "The data were not saved: ") +
                            SaveFileOpts::rootDirRefusal(root));
        return false;
    }
    struct stat st {};
    if (!root.empty() && folder.compare(0, root.size(), root) == 0 && ::stat(root.c_str(), &st) != 0) {
        uint64_t required = requiredMB(0);
        std::string told;
        QTXMngr::getInstance()->checkCaptureFolder(root, required, showSaveFailure(save), &told);
        tellSaveFailure(told);
        return false;
    }
    if (!makeDirPath(dir)) {
        if (showSaveFailure(save))
            tellSaveFailure("Unable to auto-save - invalid save folder.");
        return false;
    }
    std::string path = runFileName(dir, title, counter);
    if (setPath) {
        const std::string ext = LoadStringOr(IDS_CSV_EXT, ".csv");
        SetPathName(path.substr(0, path.size() - ext.size() - 1 - std::to_string(counter).size()), FALSE);
    }
    uint64_t required = requiredMB(save.count);
    std::string told;
    if (!QTXMngr::getInstance()->checkCaptureFolder(folder, required, !save.quiet, &told)) {
        save.failed = true;
        tellSaveFailure(told);
        return false;
    }
    // A save that goes on with a file appends to it only when this document holds it: any other file of
    // that name is not the run's.
    const std::string columns = save.columnsKey();
    if (!header) {
        if (const int held = heldFileFor(path); held >= 0) {
            used = counter;
            const bool newBlock = heldFiles_[path].columns != columns;
            if (!writeCapture(held, path, newBlock, false, save))
                return false;
            if (save.holdsData())
                heldFiles_[path].columns = columns;
            return true;
        }
    }
    int fileCounter = counter;
    const int fd = createRunFile(dir, title, fileCounter, path, save);
    if (fd < 0)
        return false;
    const bool written = writeCapture(fd, path, true, true, save);
    if (!written || !save.holdsData()) {
        // A failure, or nothing of the save left to write: the file this save made is gone.
        ::close(fd);
        return written;
    }
    holdFile(path, fd, columns);
    used = fileCounter;
    return true;
}

bool CQTXGUIDoc::saveRun(SaveSnapshot& save)
{
    SavingScope scope(saving_);
    bool wrote = false;
    // Parts that closed before a save wrote them, oldest first, each to its own file. A part whose datasets
    // the full pool dropped writes no file: it is counted with the loss.
    while (!closedParts_.empty()) {
        const FilePart part = closedParts_.front();
        takeData(save, part.lastSeq);
        if (!save.holdsData()) {
            ++poolLoss_.emptyParts;
            closedParts_.pop_front();
            continue;
        }
        const std::string folder = save.opts.makeDataFolder(part.prefix.c_str(), part.suffix.c_str());
        int used = part.counter;
        if (!saveRunPart(save, folder, part.title, part.counter, part.newFile, used, false))
            return false;
        closedParts_.pop_front();
        if (!save.holdsData()) {
            ++poolLoss_.emptyParts;
            continue;
        }
        wrote = true;
        releaseFile(runFileName(folder + save.subfolder(), part.title, used));
        if (fileCounter_ <= used)
            fileCounter_ = used + 1;
    }
    takeData(save, UINT64_MAX);
    if (!save.holdsData())
        return wrote;
    const std::string title = GetTitle();
    const std::string folder = save.opts.makeDataFolder(folderPrefix_.c_str(), folderSuffix_.c_str());
    int used = fileCounter_;
    if (!saveRunPart(save, folder, title, fileCounter_, newFile_, used, true))
        return false;
    if (!save.holdsData())
        return wrote;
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
    // The waiting parts stay within what the pool holds: each keeps at least one dataset.
    dropEmptyParts();
    if (contentsIndex(scanMode_) == e_docStd && opts.isAutoSaveEnabled() && pooled > 0 &&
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
        keep.push_back(
            runFileName(folder + SaveSnapshot::subfolderOf(e_smodeFree), part.title, part.counter));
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

void CQTXGUIDoc::dropEmptyParts()
{
    uint64_t front = 0;
    int pooled = 0;
    getStdContents()->getPoolRange(front, pooled);
    while (!closedParts_.empty() && closedParts_.front().lastSeq < front) {
        closedParts_.pop_front();
        ++poolLoss_.emptyParts;
    }
}

void CQTXGUIDoc::notePoolFront()
{
    uint64_t front = 0;
    int pooled = 0;
    getStdContents()->getPoolRange(front, pooled);
    poolLoss_.frontSeen = front;
}

void CQTXGUIDoc::reportPoolLoss()
{
    dropEmptyParts();
    uint64_t front = 0;
    int pooled = 0;
    getStdContents()->getPoolRange(front, pooled);
    const uint64_t lost = front > poolLoss_.frontSeen ? front - poolLoss_.frontSeen : 0;
    const uint64_t parts = poolLoss_.emptyParts;
    if (lost == 0 && parts == 0)
        return;
    poolLoss_.frontSeen = front;
    poolLoss_.emptyParts = 0;
    std::string text;
    poolDropped_ += lost;
    if (poolDropped_ > 0)
        text = std::to_string(poolDropped_) +
               " datasets of the capture were dropped before a save could write them: " + "at most " +
               std::to_string(StdDocContents::POOL_CAPACITY) + " datasets wait for a save.";
    partsDropped_ += parts;
    if (partsDropped_ > 0)
        text += std::string(text.empty() ? "" : " ") + std::to_string(partsDropped_) +
                (partsDropped_ == 1 ? " file of the capture was" : " files of the capture were") +
                " not written: the pool had dropped all of their datasets.";
    QTXMngr::getInstance()->postNotice(QTXMngr::NOTICE_DATASETS_DROPPED, text);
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
    if (!hasDataToSave(e_docStd) && !hasDataToSave(e_docSweep) && !hasDataToSave(e_docTd))
        SetModifiedFlag(FALSE);
}

void CQTXGUIDoc::saveCompletedCapture(bool stopping)
{
    const int index = contentsIndex(scanMode_);
    if (index == e_docStd)
        return;
    SaveFileOpts opts;
    opts.load();
    // Without auto-save each sweep or record gives way to the next, as the mode's contents hold one.
    if (!opts.isAutoSaveEnabled()) {
        countedSerial_[index] = heldSerial_[index].load();
        return;
    }
    if (!stopping)
        AutoSave();
    // Read after the save: the one it wrote (a later one than held before it, when the scanner replaced
    // that meanwhile) is never newer than this.
    const uint64_t held = heldSerial_[index].load();
    const uint64_t counted = countedSerial_[index];
    const uint64_t before = replaced_[index];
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
    if (replaced_[index] == before)
        return;
    // The run's count so far, in the window of its kind: it grows there while the capture runs.
    const uint64_t n = replaced_[index];
    const std::string what =
        index == e_docSweep ? (n == 1 ? "sweep" : "sweeps") : (n == 1 ? "record" : "records");
    QTXMngr::getInstance()->postNotice(
        QTXMngr::NOTICE_CAPTURES_REPLACED,
        n == 1 ? "1 " + what + " of the capture was replaced by a later one before a save could write it."
               : std::to_string(n) + " " + what +
                     " of the capture were replaced by later ones before a save could write them.");
}

void CQTXGUIDoc::OnFileSave()
{
    traceText("OnFileSave()\n");
    if (saving_ || !hasDataToSave(contentsIndex(scanMode_))) {
        AfxMessageBox(nothingSavedText(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    SaveSnapshot save(scanMode_, false);
    if (saveRun(save)) {
        // The next save starts the next file.
        releaseAllFiles();
        ++fileCounter_;
        newFile_ = true;
    }
}

bool CQTXGUIDoc::AutoSave()
{
    traceText("AutoSave()\n");
    if (!hasDataToSave(contentsIndex(scanMode_)))
        return false;
    SaveSnapshot save(scanMode_, false);
    if (!save.opts.isAutoSaveEnabled() || saving_)
        return false;
    reportPoolLoss();
    // One warning per failure run: none again until a save succeeds or the save folder changes. What
    // is not written stays pooled for the next save that succeeds.
    const std::string folder = save.opts.makeDataFolder(folderPrefix_.c_str(), folderSuffix_.c_str());
    if (folder != autoSaveFolder_) {
        autoSaveFolder_ = folder;
        autoSaveWarned_ = false;
    }
    save.quiet = autoSaveWarned_;
    autoSaving_ = true;
    const bool saved = saveRun(save);
    autoSaving_ = false;
    if (!saved && save.failed)
        autoSaveWarned_ = true;
    return saved;
}

bool CQTXGUIDoc::onFileSaveAs(uint64_t lastSeq)
{
    if (!hasDataToSave(contentsIndex(scanMode_), true))
        return false;
    return doSave(true, scanMode_, lastSeq);
}

bool CQTXGUIDoc::doSave(bool replace, int mode, uint64_t lastSeq)
{
    if (saving_)
        return false;
    SavingScope scope(saving_);
    SaveSnapshot save(mode, false);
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
    std::string initialDir = save.opts.makeDataFolder(folderPrefix_.c_str(), folderSuffix_.c_str());
    initialDir += save.subfolder();
    const std::string filter = LoadStringOr(IDS_CSV_FILTER, "CSV Files (*.csv)") + "|*.csv|" +
                               LoadStringOr(AFX_IDS_ALLFILTER, "All Files (*.*)") + "|*.*||";
    CFileDialog dlg(FALSE, "csv", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    filter);
    dlg.setTitle(LoadStringOr(replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY, "Save As"));
    dlg.setInitialDir(initialDir);
    if (dlg.DoModal() != IDOK)
        return false;
    const std::string path = dlg.GetPathName();
    // What is written is decided once the file is chosen: what waits then, or the capture on screen.
    takeData(save, lastSeq, true);
    bool ok = false;
    {
        CWaitCursor wait;
        // A block of its own, with its header, also at the end of a file that holds others.
        ok = saveCapture(path, true, folderOf(path), save);
    }
    if (!ok)
        return false;
    // The parts that waited for a file of their own went into the chosen file.
    while (save.count > 0 && !closedParts_.empty() && closedParts_.front().lastSeq <= save.last())
        closedParts_.pop_front();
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
