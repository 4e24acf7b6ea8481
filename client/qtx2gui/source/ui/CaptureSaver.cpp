#include "qtx2gui/source/ui/CaptureSaver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "common/io/PathComponent.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/platform/window/CWaitCursor.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/FileNameUtil.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace {

// A file counter has at most this many digits (INT_MAX has ten).
constexpr size_t MAX_COUNTER_DIGITS = 9;
constexpr int TRACKING = CQTXGUIDoc::e_docStd;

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

CaptureSaver::CaptureSaver(CQTXGUIDoc& doc) : doc_(doc) {}

CaptureSaver::~CaptureSaver()
{
    releaseAllFiles();
}

// ---------------------------------------------------------------------------------------------------
// The one answer

bool CaptureSaver::hasDataToSave(int index, bool shown)
{
    // Tracking saves write what waits in the pool. A sweep or record is at stake until a save wrote it or
    // the user let it go; Save As (shown) copies the one on screen wherever the user wants it, saved or not.
    if (index == TRACKING)
        return doc_.getStdContents()->getNumPooled() >= 1;
    if (doc_.p_contents_[index]->isEmpty())
        return false;
    const uint64_t held = heldSerial_[index].load();
    return shown || (held != savedSerial_[index] && held != declinedSerial_[index]);
}

bool CaptureSaver::savedByStop(int index, bool stopComing)
{
    if (!stopComing || index != CQTXGUIDoc::contentsIndex(doc_.scanMode_))
        return false;
    SaveFileOpts opts;
    opts.load();
    return opts.isAutoSaveEnabled() && !autoSaveWarned_;
}

std::string CaptureSaver::nothingSavedText(int index)
{
    if (saving_)
        return CQTXGUIDoc::SAVE_BUSY_TEXT;
    if (index != TRACKING) {
        const uint64_t held = heldSerial_[index].load();
        if (!doc_.p_contents_[index]->isEmpty() && savedSerial_[index] != held &&
            declinedSerial_[index] == held)
            return index == CQTXGUIDoc::e_docSweep ? LET_GO_SWEEP_TEXT : LET_GO_RECORD_TEXT;
        if (!doc_.p_contents_[index]->isEmpty() && savedSerial_[index] == held &&
            !savedPath_[index].path.empty()) {
            const std::string what = index == CQTXGUIDoc::e_docSweep ? "sweep" : "record";
            if (!savedPath_[index].stillThere())
                return "Nothing was saved: the " + what + " on screen was already saved in " +
                       savedPath_[index].path + ", which has been moved, removed or replaced since.";
            return "Nothing was saved: the " + what + " on screen is already saved in " +
                   savedPath_[index].path + ".";
        }
        return CQTXGUIDoc::NOTHING_TO_SAVE_TEXT;
    }
    // The data on screen were let go at the user's word, and none came since.
    uint64_t front = 0;
    int pooled = 0;
    doc_.getStdContents()->getPoolRange(front, pooled);
    if (pooled == 0 && front == letGoThrough_ && !doc_.getStdContents()->isEmpty())
        return LET_GO_DATA_TEXT;
    if (savedNames_.empty())
        return CQTXGUIDoc::NOTHING_TO_SAVE_TEXT;
    // Only the file the message names is looked at.
    const size_t n = savedNames_.size();
    const std::string where =
        n == 1 ? lastSaved_.path : std::to_string(n) + " files, the last " + lastSaved_.path;
    if (!lastSaved_.stillThere())
        return "Nothing was saved: the data were already saved in " + where +
               "; one of them has been moved, removed or replaced since.";
    return "Nothing was saved: the data are already saved in " + where + ".";
}

// ---------------------------------------------------------------------------------------------------
// Plan: one read of the options, the files and the data, no I/O

void CaptureSaver::takeData(SaveSnapshot& save, uint64_t lastSeq, bool shown)
{
    const int index = CQTXGUIDoc::contentsIndex(save.mode);
    save.count = 0;
    save.rows = 0;
    save.p_capture.reset();
    if (index == TRACKING) {
        int pooled = 0;
        doc_.getStdContents()->getPoolRange(save.first, pooled);
        if (pooled > 0 && lastSeq >= save.first) {
            const uint64_t upTo = lastSeq - save.first;
            save.count = upTo < static_cast<uint64_t>(pooled) ? upTo + 1 : static_cast<uint64_t>(pooled);
        }
        return;
    }
    // The serial and the copy under one hold of the contents' lock, under which a new capture replaces the
    // old one together with its serial.
    std::lock_guard<CriticalSection> guard(doc_.p_contents_[index]->getLock());
    if (!hasDataToSave(index, shown))
        return;
    save.serial = heldSerial_[index].load();
    if (index == CQTXGUIDoc::e_docSweep) {
        SweepDispData data;
        doc_.getSweepContents()->getDispData(data);
        auto p_copy = std::make_shared<SweepDocContents>();
        p_copy->setDispData(data);
        save.p_capture = std::move(p_copy);
    } else {
        TdDispData data;
        doc_.getTdContents()->getDispData(data);
        auto p_copy = std::make_shared<TdDocContents>();
        p_copy->setDispData(data);
        save.p_capture = std::move(p_copy);
    }
}

std::vector<CaptureSaver::PlannedFile> CaptureSaver::planRun(SaveSnapshot& save)
{
    std::vector<PlannedFile> plan;
    dropEmptyParts();
    uint64_t front = 0;
    int pooled = 0;
    if (save.tracking()) {
        doc_.getStdContents()->getPoolRange(front, pooled);
        // Parts that closed before a save wrote them, oldest first, each to its own file.
        uint64_t next = front;
        for (const FilePart& part : closedParts_) {
            PlannedFile file;
            file.folder = save.opts.makeDataFolder(part.prefix.c_str(), part.suffix.c_str());
            file.title = part.title;
            file.counter = part.counter;
            file.header = part.newFile;
            file.part = true;
            file.partLast = part.lastSeq;
            file.first = next;
            file.count = part.lastSeq >= next ? part.lastSeq - next + 1 : 0;
            next = std::max(next, part.lastSeq + 1);
            plan.push_back(file);
        }
        PlannedFile rest;
        rest.first = next;
        const uint64_t end = front + static_cast<uint64_t>(pooled);
        rest.count = end > next ? end - next : 0;
        plan.push_back(rest);
    } else {
        plan.emplace_back();
    }
    PlannedFile& rest = plan.back();
    rest.folder = save.opts.makeDataFolder(doc_.folderPrefix_.c_str(), doc_.folderSuffix_.c_str());
    rest.title = doc_.GetTitle();
    rest.counter = doc_.fileCounter_;
    rest.header = doc_.newFile_;
    return plan;
}

// ---------------------------------------------------------------------------------------------------
// The roads

bool CaptureSaver::saveRun(bool autoSave)
{
    if (saving_)
        return false;
    SaveSnapshot save(doc_.scanMode_, false);
    if (autoSave) {
        if (!save.opts.isAutoSaveEnabled()) {
            tellPoolLoss();
            return false;
        }
        // One warning per failure run: none again until a save succeeds or the save folder changes. What
        // is not written stays pooled for the next save that succeeds.
        const std::string folder =
            save.opts.makeDataFolder(doc_.folderPrefix_.c_str(), doc_.folderSuffix_.c_str());
        if (folder != autoSaveFolder_) {
            autoSaveFolder_ = folder;
            autoSaveWarned_ = false;
        }
        save.quiet = autoSaveWarned_;
    }
    bool wrote = false;
    bool ok = true;
    {
        SavingScope scope(saving_);
        autoSaving_ = autoSave;
        const std::vector<PlannedFile> plan = planRun(save);
        for (const PlannedFile& file : plan) {
            if (save.tracking()) {
                save.first = file.first;
                save.count = file.count;
                save.rows = 0;
            } else {
                takeData(save, UINT64_MAX);
            }
            // A part let go meanwhile (a warning's event loop found the pool had dropped it) is counted.
            if (file.part && (closedParts_.empty() || closedParts_.front().lastSeq != file.partLast))
                continue;
            int used = file.counter;
            noteSavingFrom(save);
            if (save.holdsData() && !saveRunPart(save, file, used)) {
                ok = false;
                break;
            }
            if (file.part) {
                closedParts_.pop_front();
                if (!save.holdsData()) {
                    // The full pool dropped every dataset of the part: no file, counted with the loss.
                    ++partsDropped_;
                    continue;
                }
                wrote = true;
                releaseFile(runFileName(file.folder + save.subfolder(), file.title, used));
                if (doc_.fileCounter_ <= used)
                    doc_.fileCounter_ = used + 1;
                continue;
            }
            if (!save.holdsData())
                break;
            wrote = true;
            if (doc_.separateFiles_)
                doc_.SetTitle(file.title);
            doc_.fileCounter_ = used;
            doc_.newFile_ = false;
        }
        autoSaving_ = false;
    }
    if (!ok && save.failed && autoSave)
        autoSaveWarned_ = true;
    endSave(ok);
    return ok && wrote;
}

bool CaptureSaver::saveAs(int mode, const std::string& path, uint64_t lastSeq, std::string& nothingWritten)
{
    nothingWritten.clear();
    if (saving_)
        return false;
    SaveSnapshot save(mode, false);
    bool ok = false;
    bool nothingLeft = false;
    bool dropped = false;
    {
        SavingScope scope(saving_);
        // What is written is decided once the file is chosen: what waits then, or the capture on screen.
        takeData(save, lastSeq, true);
        noteSavingFrom(save);
        nothingLeft = !save.holdsData();
        if (!nothingLeft) {
            CWaitCursor wait;
            // A block of its own, with its header, also at the end of a file that holds others.
            ok = saveToPath(path, true, folderOf(path), save);
            // The full pool dropped the whole range before the export read it: told with the loss.
            if (ok && !save.holdsData()) {
                ok = false;
                dropped = true;
            }
        }
        // The parts that waited for a file of their own went into the chosen file.
        while (ok && save.count > 0 && !closedParts_.empty() && closedParts_.front().lastSeq <= save.last())
            closedParts_.pop_front();
    }
    endSave(ok);
    if (dropped)
        nothingWritten =
            "Nothing was saved: the datasets to save were dropped before the save could write them; " +
            poolLimitText();
    else if (nothingLeft)
        nothingWritten = nothingSavedText(CQTXGUIDoc::contentsIndex(mode));
    return ok;
}

bool CaptureSaver::saveToPath(const std::string& path, bool header, const std::string& checkFolder,
                              SaveSnapshot& save)
{
    if (!save.holdsData())
        return false;
    uint64_t required = CQTXGUIDoc::requiredMB(save.count);
    std::string told;
    if (!QTXMngr::getInstance()->checkCaptureFolder(checkFolder, required, !save.quiet, &told)) {
        save.failed = true;
        tellSaveFailure(told);
        return false;
    }
    // The file a run of this document is filling: written through the document's own lock.
    if (const int held = heldFileFor(path); held >= 0) {
        if (!writeCapture(held, path, header, false, save))
            return false;
        commit(save, path);
        return true;
    }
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
    if (ok)
        commit(save, path);
    ::close(fd);
    return ok;
}

bool CaptureSaver::saveRunPart(SaveSnapshot& save, const PlannedFile& file, int& used)
{
    const std::string dir = file.folder + save.subfolder();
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
    if (!root.empty() && file.folder.compare(0, root.size(), root) == 0 && ::stat(root.c_str(), &st) != 0) {
        uint64_t required = CQTXGUIDoc::requiredMB(0);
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
    std::string path = runFileName(dir, file.title, file.counter);
    if (!file.part) {
        const std::string ext = LoadStringOr(IDS_CSV_EXT, ".csv");
        doc_.SetPathName(path.substr(0, path.size() - ext.size() - 1 - std::to_string(file.counter).size()),
                         FALSE);
    }
    uint64_t required = CQTXGUIDoc::requiredMB(save.count);
    std::string told;
    if (!QTXMngr::getInstance()->checkCaptureFolder(file.folder, required, !save.quiet, &told)) {
        save.failed = true;
        tellSaveFailure(told);
        return false;
    }
    // A save that goes on with a file appends to it only when this document holds it: any other file of
    // that name is not the run's.
    const std::string columns = save.columnsKey();
    if (!file.header) {
        if (const int held = heldFileFor(path); held >= 0) {
            used = file.counter;
            const bool newBlock = heldFiles_[path].columns != columns;
            if (!writeCapture(held, path, newBlock, false, save))
                return false;
            commit(save, path);
            if (save.holdsData())
                heldFiles_[path].columns = columns;
            return true;
        }
    }
    int fileCounter = file.counter;
    const int fd = createRunFile(dir, file.title, fileCounter, path, save);
    if (fd < 0)
        return false;
    const bool written = writeCapture(fd, path, true, true, save);
    if (written)
        commit(save, path);
    if (!written || !save.holdsData()) {
        // A failure, or nothing of the save left to write: the file this save made is gone, and its name
        // is free again.
        ::close(fd);
        if (const auto it = takenCounters_.find(dir + '\n' + file.title); it != takenCounters_.end())
            it->second.erase(fileCounter);
        return written;
    }
    holdFile(path, fd, columns);
    used = fileCounter;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Write: I/O only

bool CaptureSaver::writeCapture(int fd, const std::string& path, bool header, bool created,
                                SaveSnapshot& save)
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
    const TimeVal origin = doc_.saveStart_;
    showSavingWindow();
    bool formatted = false;
    std::string formatFailure;
    std::string failure;
    {
        CWaitCursor wait;
        try {
            CArchive archive(out, CArchive::store, CArchive::DEFAULT_BUFFER_SIZE, path.c_str());
            formatted = doc_.serializeCapture(archive, header, save, formatFailure);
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
        doc_.saveStart_ = origin;
        if (!formatted)
            return fail(IDS_SAVE_FAILED, "And error occured while saving this document - save failed.",
                        formatFailure);
        return fail(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.",
                    !failure.empty() ? failure : errnoText(closeError != 0 ? closeError : EIO));
    }
    if (save.tracking() && save.rows == 0) {
        // The full pool dropped every dataset of the save before the export read it: no block without rows
        // is left behind, and the commit counts the loss.
        if (created)
            ::unlink(path.c_str());
        else if (start >= 0)
            (void)!::ftruncate(fd, start);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Commit: exactly what was written taken out, the file noted, the loss counted

void CaptureSaver::commit(SaveSnapshot& save, const std::string& path)
{
    if (save.tracking()) {
        // Before the save's range, datasets the full pool dropped since the last account; within it, those
        // it dropped before the export read them.
        if (save.first > accountedThrough_)
            poolDropped_ += save.first - accountedThrough_;
        poolDropped_ += save.count - std::min(save.count, save.rows);
        if (save.count > 0) {
            doc_.getStdContents()->dropPooledThrough(save.last());
            accountedThrough_ = std::max(accountedThrough_, save.last() + 1);
        }
        if (save.rows == 0) {
            save.count = 0;
            return;
        }
    } else {
        const int index = CQTXGUIDoc::contentsIndex(save.mode);
        savedSerial_[index] = save.serial;
        keptSerials_[index].insert(save.serial);
        savedPath_[index] = SavedFile::of(path);
    }
    noteSavedFile(path);
    doc_.SetModifiedFlag(FALSE);
    autoSaveWarned_ = false;
    // What the failure notice said holds no more: saves work again.
    if (failureNoticeUp_) {
        failureNoticeUp_ = false;
        QTXMngr::getInstance()->withdrawNotice(QTXMngr::NOTICE_AUTO_SAVE_FAILED);
    }
}

// ---------------------------------------------------------------------------------------------------
// Files

CaptureSaver::SavedFile CaptureSaver::SavedFile::of(const std::string& path)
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

bool CaptureSaver::SavedFile::stillThere() const
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == device &&
           static_cast<uint64_t>(st.st_ino) == inode;
}

void CaptureSaver::noteSavedFile(const std::string& path)
{
    savedNames_.insert(path);
    lastSaved_ = SavedFile::of(path);
}

std::string CaptureSaver::runFileName(const std::string& dir, const std::string& title, int counter) const
{
    // The title may hold a host's text: the file name is one safe path component whatever the title holds.
    const std::string suffix = "_" + std::to_string(counter) + LoadStringOr(IDS_CSV_EXT, ".csv");
    return dir + pathcomp::safePathComponent(title, pathcomp::MAX_COMPONENT_BYTES - suffix.size()) + suffix;
}

int CaptureSaver::createRunFile(const std::string& dir, const std::string& title, int& counter,
                                std::string& path, SaveSnapshot& save)
{
    // The counters that names under this title already take, read from the folder once per run and title:
    // the file takes the first free one from the counter on. A name taken since (another program's new
    // file) is found at the exclusive create and the next counter tried.
    const std::string key = dir + '\n' + title;
    auto found = takenCounters_.find(key);
    if (found == takenCounters_.end()) {
        std::set<int> taken;
        const std::string ext = LoadStringOr(IDS_CSV_EXT, ".csv");
        s_folderReads.fetch_add(1);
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
                if (runFileName(dir, title, n) == dir + name)
                    taken.insert(n);
            }
            ::closedir(p_dir);
        }
        found = takenCounters_.emplace(key, std::move(taken)).first;
    }
    std::set<int>& taken = found->second;
    for (; counter < INT_MAX; ++counter) {
        if (taken.count(counter) != 0)
            continue;
        path = runFileName(dir, title, counter);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                taken.insert(counter);
                continue;
            }
            const int error = errno;
            if (showSaveFailure(save))
                tellSaveFailure(
                    fileErrorText(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path, errnoText(error)));
            return -1;
        }
        taken.insert(counter);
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

int CaptureSaver::heldFileFor(const std::string& path)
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

void CaptureSaver::holdFile(const std::string& path, int fd, const std::string& columns)
{
    const auto it = heldFiles_.find(path);
    if (it != heldFiles_.end() && it->second.fd != fd)
        ::close(it->second.fd);
    heldFiles_[path] = HeldFile{fd, columns};
}

void CaptureSaver::releaseFile(const std::string& path)
{
    const auto it = heldFiles_.find(path);
    if (it == heldFiles_.end())
        return;
    // Each save closed its own descriptor and checked that close: this one only holds the lock.
    ::close(it->second.fd);
    heldFiles_.erase(it);
}

void CaptureSaver::releaseAllFiles()
{
    for (const auto& [path, held] : heldFiles_)
        ::close(held.fd);
    heldFiles_.clear();
}

void CaptureSaver::closeRunFile()
{
    uint64_t front = 0;
    int pooled = 0;
    doc_.getStdContents()->getPoolRange(front, pooled);
    SaveFileOpts opts;
    opts.load();
    const uint64_t lastSeq = front + static_cast<uint64_t>(pooled) - 1;
    // The waiting parts stay within what the pool holds: each keeps at least one dataset.
    dropEmptyParts();
    if (CQTXGUIDoc::contentsIndex(doc_.scanMode_) == TRACKING && opts.isAutoSaveEnabled() && pooled > 0 &&
        (closedParts_.empty() || closedParts_.back().lastSeq < lastSeq)) {
        FilePart part;
        part.lastSeq = lastSeq;
        part.title = doc_.GetTitle();
        part.prefix = doc_.folderPrefix_;
        part.suffix = doc_.folderSuffix_;
        part.counter = doc_.fileCounter_;
        part.newFile = doc_.newFile_;
        closedParts_.push_back(part);
    }
    // The closed file is done with, unless a part still waits to be appended to it.
    std::vector<std::string> keep;
    for (const FilePart& part : closedParts_) {
        if (part.newFile)
            continue;
        const std::string folder = opts.makeDataFolder(part.prefix.c_str(), part.suffix.c_str());
        keep.push_back(runFileName(folder + SaveSnapshot::subfolderOf(CQTXGUIDoc::e_smodeFree), part.title,
                                   part.counter));
    }
    for (auto it = heldFiles_.begin(); it != heldFiles_.end();) {
        if (std::find(keep.begin(), keep.end(), it->first) == keep.end()) {
            ::close(it->second.fd);
            it = heldFiles_.erase(it);
        } else {
            ++it;
        }
    }
    ++doc_.fileCounter_;
    doc_.newFile_ = true;
}

// ---------------------------------------------------------------------------------------------------
// Sweeps and records

void CaptureSaver::saveCompletedCapture(bool stopping)
{
    const int index = CQTXGUIDoc::contentsIndex(doc_.scanMode_);
    if (index == TRACKING)
        return;
    SaveFileOpts opts;
    opts.load();
    // Without auto-save each sweep or record gives way to the next, as the mode's contents hold one.
    if (!opts.isAutoSaveEnabled()) {
        countedSerial_[index] = heldSerial_[index].load();
        keptSerials_[index].erase(keptSerials_[index].begin(),
                                  keptSerials_[index].upper_bound(countedSerial_[index]));
        return;
    }
    if (!stopping)
        doc_.AutoSave();
    // Read after the save: the one it wrote (a later one than held before it, when the scanner replaced
    // that meanwhile) is never newer than this.
    const uint64_t held = heldSerial_[index].load();
    const uint64_t counted = countedSerial_[index];
    const uint64_t before = replaced_[index];
    // Every one saved or let go since the last count is kept, whichever road saved it (an auto-save, Save
    // As, a question's save): only the others were replaced.
    std::set<uint64_t>& kept = keptSerials_[index];
    if (held > counted + 1) {
        uint64_t lost = held - counted - 1;
        for (auto it = kept.upper_bound(counted); it != kept.end() && *it < held && lost > 0; ++it)
            --lost;
        replaced_[index] += lost;
    }
    const bool saved = kept.count(held) > 0;
    if (held > counted)
        countedSerial_[index] = saved ? held : held - 1;
    kept.erase(kept.begin(), kept.upper_bound(countedSerial_[index]));
    if (replaced_[index] == before)
        return;
    // The run's count so far, in the window of its kind: it grows there while the capture runs.
    const uint64_t n = replaced_[index];
    const std::string what =
        index == CQTXGUIDoc::e_docSweep ? (n == 1 ? "sweep" : "sweeps") : (n == 1 ? "record" : "records");
    QTXMngr::getInstance()->postNotice(
        QTXMngr::NOTICE_CAPTURES_REPLACED,
        n == 1 ? "1 " + what + " of the capture was replaced by a later one before a save could write it."
               : std::to_string(n) + " " + what +
                     " of the capture were replaced by later ones before a save could write them.");
}

void CaptureSaver::dropUnsaved(int index)
{
    if (index == TRACKING) {
        // What the full pool dropped before is a loss; what the user lets go now is not.
        tellPoolLoss();
        doc_.getStdContents()->clearPool();
        poolCleared();
        letGoThrough_ = accountedThrough_;
    } else {
        declinedSerial_[index] = heldSerial_[index].load();
        keptSerials_[index].insert(declinedSerial_[index]);
    }
    if (!hasDataToSave(TRACKING) && !hasDataToSave(CQTXGUIDoc::e_docSweep) &&
        !hasDataToSave(CQTXGUIDoc::e_docTd))
        doc_.SetModifiedFlag(FALSE);
}

// ---------------------------------------------------------------------------------------------------
// Losses and failures

void CaptureSaver::dropEmptyParts()
{
    uint64_t front = 0;
    int pooled = 0;
    doc_.getStdContents()->getPoolRange(front, pooled);
    while (!closedParts_.empty() && closedParts_.front().lastSeq < front) {
        closedParts_.pop_front();
        ++partsDropped_;
    }
}

void CaptureSaver::accountPoolDrift()
{
    uint64_t front = 0;
    int pooled = 0;
    doc_.getStdContents()->getPoolRange(front, pooled);
    // A save under way accounts its own range at its commit: only what lies before it is counted now.
    const uint64_t through = saving_ ? std::min(front, savingFrom_) : front;
    if (through > accountedThrough_) {
        poolDropped_ += through - accountedThrough_;
        accountedThrough_ = through;
    }
}

void CaptureSaver::noteSavingFrom(const SaveSnapshot& save)
{
    savingFrom_ = save.tracking() && save.count > 0 ? save.first : UINT64_MAX;
}

void CaptureSaver::endSave(bool ok)
{
    savingFrom_ = UINT64_MAX;
    // A save that failed wrote nothing of what the pool dropped of its range before a clear.
    if (!ok)
        poolDropped_ += droppedInSave_;
    droppedInSave_ = 0;
    tellPoolLoss();
}

std::string CaptureSaver::poolLimitText()
{
    return "at most " + std::to_string(StdDocContents::POOL_CAPACITY) + " datasets wait for a save.";
}

void CaptureSaver::tellPoolLoss()
{
    // Counted now, also within a save's message (a clear that follows must not take the loss with it); told
    // once the save is done.
    accountPoolDrift();
    if (saving_) {
        // A clear may follow: the pool's front before it bounds what the full pool dropped of the save's range.
        uint64_t front = 0;
        int pooled = 0;
        doc_.getStdContents()->getPoolRange(front, pooled);
        frontBeforeClear_ = front;
        return;
    }
    dropEmptyParts();
    accountPoolDrift();
    if (poolDropped_ == toldDropped_ && partsDropped_ == toldParts_)
        return;
    toldDropped_ = poolDropped_;
    toldParts_ = partsDropped_;
    std::string text;
    if (poolDropped_ > 0)
        text = std::to_string(poolDropped_) +
               " datasets of the capture were dropped before a save could write them: " + poolLimitText();
    if (partsDropped_ > 0)
        text += std::string(text.empty() ? "" : " ") + std::to_string(partsDropped_) +
                (partsDropped_ == 1 ? " file of the capture was" : " files of the capture were") +
                " not written: the pool had dropped all of their datasets.";
    QTXMngr::getInstance()->postNotice(QTXMngr::NOTICE_DATASETS_DROPPED, text);
}

bool CaptureSaver::showSaveFailure(SaveSnapshot& save)
{
    save.failed = true;
    return !save.quiet;
}

void CaptureSaver::tellSaveFailure(const std::string& text)
{
    if (text.empty())
        return;
    if (autoSaving_) {
        QTXMngr::getInstance()->postNotice(QTXMngr::NOTICE_AUTO_SAVE_FAILED, text);
        failureNoticeUp_ = true;
    } else {
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }
}

// ---------------------------------------------------------------------------------------------------
// The run

void CaptureSaver::newRun()
{
    closedParts_.clear();
    poolCleared();
    letGoThrough_ = UINT64_MAX;
    poolDropped_ = 0;
    partsDropped_ = 0;
    toldDropped_ = 0;
    toldParts_ = 0;
    // A run counts only its own sweeps or records: those before it belong to earlier runs.
    for (int index : {CQTXGUIDoc::e_docSweep, CQTXGUIDoc::e_docTd}) {
        countedSerial_[index] = heldSerial_[index].load();
        keptSerials_[index].clear();
        replaced_[index] = 0;
    }
    // The last run's notices say nothing of this one. A loss of the last run told by its last save (an
    // aborted run's stop) and not shown yet is still shown: it is news.
    QTXMngr* p_mngr = QTXMngr::getInstance();
    for (const int kind : {QTXMngr::NOTICE_CAPTURES_REPLACED, QTXMngr::NOTICE_DATASETS_DROPPED,
                           QTXMngr::WARNING_EVENT_DATASETS_LOST})
        p_mngr->withdrawShownNotice(kind);
    p_mngr->withdrawNotice(QTXMngr::NOTICE_AUTO_SAVE_FAILED);
    failureNoticeUp_ = false;
}

void CaptureSaver::startDefaults()
{
    releaseAllFiles();
    savedNames_.clear();
    lastSaved_ = SavedFile{};
    takenCounters_.clear();
}

void CaptureSaver::runEnded()
{
    releaseAllFiles();
    takenCounters_.clear();
}

void CaptureSaver::poolCleared()
{
    // Cleared within a save's message: what the full pool had dropped of the save's range is lost unless the
    // save succeeds, which the save's end tells.
    if (saving_ && frontBeforeClear_ > accountedThrough_)
        droppedInSave_ += frontBeforeClear_ - accountedThrough_;
    frontBeforeClear_ = 0;
    uint64_t front = 0;
    int pooled = 0;
    doc_.getStdContents()->getPoolRange(front, pooled);
    if (pooled == 0)
        closedParts_.clear();
    accountedThrough_ = front;
}
