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
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/io/PathComponent.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/platform/window/CWaitCursor.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/docfmt/StdTrueCSVContentFormat.h"
#include "qtx2gui/source/docfmt/SweepTrueCSVContentFormat.h"
#include "qtx2gui/source/docfmt/TdTrueCSVContentFormat.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/FileNameUtil.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace {

// A file counter has at most this many digits (INT_MAX has ten).
constexpr size_t MAX_COUNTER_DIGITS = 9;
constexpr int TRACKING = CQTXGUIDoc::e_docStd;
constexpr int SWEEP = CQTXGUIDoc::e_docSweep;
constexpr int TD = CQTXGUIDoc::e_docTd;
static_assert(SaveSnapshot::indexOf(CQTXGUIDoc::e_smodeFree) == TRACKING &&
              SaveSnapshot::indexOf(CQTXGUIDoc::e_smodeTrigger) == TRACKING &&
              SaveSnapshot::indexOf(CQTXGUIDoc::e_smodeSweep) == SWEEP &&
              SaveSnapshot::indexOf(CQTXGUIDoc::e_smodeTd) == TD);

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

std::string invalidNameText(const std::string& path, const std::string& cause)
{
    return fileErrorText(AFX_IDP_INVALID_FILENAME, "Incorrect filename.", path, cause);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

uint64_t nameKey(const std::string& name)
{
    return std::hash<std::string>{}(name);
}

}  // namespace

CaptureSaver::CaptureSaver(CQTXGUIDoc& doc, LossLedger& ledger) : doc_(doc), ledger_(ledger) {}

CaptureSaver::~CaptureSaver()
{
    releaseAllFiles();
}

std::string CaptureSaver::dataFolder(const SaveFileOpts& opts, const RunFile& file)
{
    return opts.makeDataFolder(file.prefix.c_str(), file.suffix.c_str());
}

// ---------------------------------------------------------------------------------------------------
// The one answer

bool CaptureSaver::hasDataToSave(int index, bool shown)
{
    // Tracking saves write what waits in the pool. A sweep or record is at stake until a save wrote it or
    // the user let it go; Save As (shown) copies the one on screen wherever the user wants it, saved or not.
    if (index == TRACKING)
        return doc_.getStdContents()->getNumPooled() >= 1;
    if (doc_.getContents(index)->isEmpty())
        return false;
    const uint64_t held = heldSerial_[index].load();
    return shown || (held != savedSerial_[index] && held != declinedSerial_[index]);
}

bool CaptureSaver::savedByStop(int index, bool stopComing, const SaveFileOpts& opts)
{
    if (!stopComing || index != SaveSnapshot::indexOf(doc_.getScanMode()))
        return false;
    // An auto-save that fails writes nothing at the stop either: what it left is still at stake.
    return opts.isAutoSaveEnabled() && failingFolder_.empty();
}

bool CaptureSaver::nothingUnsaved()
{
    return !hasDataToSave(TRACKING) && !hasDataToSave(SWEEP) && !hasDataToSave(TD);
}

std::string CaptureSaver::nothingSavedText(int index)
{
    if (index != TRACKING) {
        const uint64_t held = heldSerial_[index].load();
        const bool shown = !doc_.getContents(index)->isEmpty();
        if (shown && savedSerial_[index] != held && declinedSerial_[index] == held)
            return index == SWEEP ? LET_GO_SWEEP_TEXT : LET_GO_RECORD_TEXT;
        if (shown && savedSerial_[index] == held && !savedPath_[index].path.empty()) {
            const std::string what = index == SWEEP ? "sweep" : "record";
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
    if (savedFiles_ == 0)
        return CQTXGUIDoc::NOTHING_TO_SAVE_TEXT;
    // Only the file the message names is looked at.
    const std::string where = savedFiles_ == 1
                                  ? lastSaved_.path
                                  : std::to_string(savedFiles_) + " files, the last " + lastSaved_.path;
    if (!lastSaved_.stillThere())
        return "Nothing was saved: the data were already saved in " + where +
               "; one of them has been moved, removed or replaced since.";
    return "Nothing was saved: the data are already saved in " + where + ".";
}

// ---------------------------------------------------------------------------------------------------
// The entry: plan, write and commit each file, report

CaptureSaver::Report CaptureSaver::save(const Request& request)
{
    Report out;
    out.counter = request.file.counter;
    out.start = request.start;
    const bool saveAs = request.road == Road::e_saveAs;
    const int index = SaveSnapshot::indexOf(request.mode);
    SaveSnapshot save(request.mode, request.p_opts);
    save.autoSave = request.road == Road::e_auto;
    const std::string folder = dataFolder(save.opts, request.file);
    if (save.autoSave) {
        if (!save.opts.isAutoSaveEnabled() || !hasDataToSave(index)) {
            tellPoolLoss();
            return out;
        }
        // One warning per failure run: none again until a save succeeds, the save folder changes or a new
        // run starts. What is not written stays pooled for the next save that succeeds.
        save.quiet = folder == failingFolder_;
    }
    save.start = request.start;
    const std::deque<PlannedFile> files = plan(request, folder, save);
    const bool nothingLeft = !save.holdsData();
    bool ok = true;
    bool wrote = false;
    for (const PlannedFile& file : files) {
        if (save.tracking()) {
            save.first = file.first;
            save.count = file.count;
            save.rows = 0;
        }
        int used = file.file.counter;
        if (save.holdsData() && !saveFile(save, file, used)) {
            ok = false;
            break;
        }
        if (file.part) {
            closedParts_.pop_front();
            // The full pool dropped every dataset of the part while the save ran: no file, counted.
            if (!save.holdsData()) {
                ++partsDropped_;
                continue;
            }
            wrote = true;
            releaseFile(runFileName(file.folder + save.subfolder(), file.file.title, used));
            out.counter = std::max(out.counter, used + 1);
            continue;
        }
        if (!save.holdsData())
            break;
        wrote = true;
        if (!saveAs) {
            out.currentWritten = true;
            out.counter = used;
        }
    }
    // The parts that waited for a file of their own went into the chosen file: written, before the report
    // accounts the pool, which no longer holds them.
    while (saveAs && ok && wrote && save.count > 0 && !closedParts_.empty() &&
           closedParts_.front().lastSeq <= save.last())
        closedParts_.pop_front();
    out.pathName = save.pathName;
    report(request, folder, save, ok, out);
    out.wrote = ok && wrote;
    if (!saveAs) {
        // The document's files: the next save appends to the current file once it was written, and takes
        // the next file after File > Save.
        fileCounter_ = out.counter;
        if (out.currentWritten)
            newFile_ = false;
        if (request.road == Road::e_file && out.wrote)
            startNextFile();
    }
    if (!saveAs || !ok)
        return out;
    if (nothingLeft)
        out.nothingWritten = nothingSavedText(index);
    else if (!wrote)
        out.nothingWritten =
            "Nothing was saved: the datasets to save were dropped before the save could write them; " +
            poolLimitText();
    return out;
}

void CaptureSaver::report(const Request& request, const std::string& folder, SaveSnapshot& save, bool ok,
                          Report& out)
{
    out.start = save.start;
    if (!ok && save.failed && save.autoSave)
        failingFolder_ = folder;
    if (ok && request.road == Road::e_file)
        releaseAllFiles();  // the next save starts the next file
    tellPoolLoss();
    if (save.failure.empty())
        return;
    // The save has ended: its failure is said now, an auto-save's in its window's notice, a user's save's
    // in the box its road shows.
    if (save.autoSave) {
        QTXMngr::getInstance()->postNotice(QTXMngr::NOTICE_AUTO_SAVE_FAILED, save.failure, doc_.getDocId());
    } else {
        out.failure = save.failure;
    }
}

// ---------------------------------------------------------------------------------------------------
// Plan: one read of the options, the files and the data, no I/O

void CaptureSaver::takeData(SaveSnapshot& save, uint64_t lastSeq, bool shown)
{
    const int index = SaveSnapshot::indexOf(save.mode);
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
    // old one together with its serial: the commit notes this serial, never the one held by then.
    std::lock_guard<CriticalSection> guard(doc_.getContents(index)->getLock());
    if (!hasDataToSave(index, shown))
        return;
    save.serial = heldSerial_[index].load();
    if (index == SWEEP) {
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

std::deque<CaptureSaver::PlannedFile> CaptureSaver::plan(const Request& request, const std::string& folder,
                                                         SaveSnapshot& save)
{
    std::deque<PlannedFile> files;
    if (request.road == Road::e_saveAs) {
        // What is written is decided once the file is chosen: what waits then, or the capture on screen, as a
        // block of its own with its header, also at the end of a file that holds others.
        takeData(save, request.lastSeq, true);
        PlannedFile file;
        file.path = request.path;
        file.continues = request.continues && save.tracking();
        file.first = save.first;
        file.count = save.count;
        files.push_back(file);
        return files;
    }
    accountPool();
    PlannedFile rest;
    if (save.tracking()) {
        uint64_t front = 0;
        int pooled = 0;
        doc_.getStdContents()->getPoolRange(front, pooled);
        // Parts that closed before a save wrote them, oldest first, each to its own file.
        uint64_t next = front;
        for (const FilePart& part : closedParts_) {
            PlannedFile file;
            file.file = part.file;
            file.folder = dataFolder(save.opts, part.file);
            file.part = true;
            file.partLast = part.lastSeq;
            file.first = next;
            file.count = part.lastSeq >= next ? part.lastSeq - next + 1 : 0;
            next = std::max(next, part.lastSeq + 1);
            files.push_back(file);
        }
        rest.first = next;
        const uint64_t end = front + static_cast<uint64_t>(pooled);
        rest.count = end > next ? end - next : 0;
    } else {
        takeData(save, UINT64_MAX, false);
    }
    rest.file = request.file;
    rest.folder = folder;
    files.push_back(rest);
    return files;
}

// ---------------------------------------------------------------------------------------------------
// One file: folder check, open, write, commit

bool CaptureSaver::checkFolders(SaveSnapshot& save, const PlannedFile& file)
{
    const bool runFile = file.path.empty();
    if (runFile) {
        const std::string dir = file.folder + save.subfolder();
        // The capture folder itself is checked before the levels below it are made: a folder that vanished
        // (a share or a drive gone) is reported, not made again on another disk. A root stored with a "."
        // or ".." level is refused as the file options refuse it, never rewritten into a tree of its own.
        const std::string root = save.opts.getRootDir();
        if (!SaveFileOpts::isUsableRootDir(root)) {
            save.fail((save.autoSave ? "Unable to auto-save: " : "The data were not saved: ") +
                      SaveFileOpts::rootDirRefusal(root));
            return false;
        }
        struct stat st {};
        if (!root.empty() && file.folder.compare(0, root.size(), root) == 0 &&
            ::stat(root.c_str(), &st) != 0) {
            uint64_t required = CQTXGUIDoc::requiredMB(0);
            std::string told;
            QTXMngr::getInstance()->checkCaptureFolder(root, required, !save.quiet, &told);
            save.fail(told);
            return false;
        }
        if (!makeDirPath(dir)) {
            save.fail("Unable to auto-save - invalid save folder.");
            return false;
        }
        if (!file.part) {
            const std::string path = runFileName(dir, file.file.title, file.file.counter);
            const std::string ext = LoadStringOr(IDS_CSV_EXT, ".csv");
            save.pathName =
                path.substr(0, path.size() - ext.size() - 1 - std::to_string(file.file.counter).size());
        }
    }
    uint64_t required = CQTXGUIDoc::requiredMB(save.count);
    std::string told;
    if (QTXMngr::getInstance()->checkCaptureFolder(runFile ? file.folder : folderOf(file.path), required,
                                                   !save.quiet, &told))
        return true;
    save.fail(told);
    return false;
}

bool CaptureSaver::endsLastSaveAs(int fd, const std::string& path, const std::string& columns) const
{
    struct stat st {};
    return path == lastSaveAs_.file.path && columns == lastSaveAs_.columns && ::fstat(fd, &st) == 0 &&
           static_cast<uint64_t>(st.st_dev) == lastSaveAs_.file.device &&
           static_cast<uint64_t>(st.st_ino) == lastSaveAs_.file.inode &&
           static_cast<uint64_t>(st.st_size) == lastSaveAs_.length;
}

int CaptureSaver::openFile(SaveSnapshot& save, const PlannedFile& file, std::string& path, int& used,
                           bool& created)
{
    created = false;
    if (file.path.empty()) {
        // A new run file takes the first free counter from its own on, created exclusively.
        created = true;
        return createRunFile(file.folder + save.subfolder(), file.file.title, used, path, save);
    }
    // Save As: the chosen file, made when missing. Only a file this save made is removed when it fails.
    path = file.path;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        save.fail(invalidNameText(path, errnoText(errno)));
        return -1;
    }
    // Exclusive: another program (another instance) writing the same file is an open failure.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);  // even when this call made it: the holder of the lock writes it now
        save.fail(invalidNameText(path, error == EWOULDBLOCK ? "the file is in use by another program"
                                                             : errnoText(error)));
        return -1;
    }
    return fd;
}

bool CaptureSaver::saveFile(SaveSnapshot& save, const PlannedFile& file, int& used)
{
    if (!checkFolders(save, file))
        return false;
    const bool runFile = file.path.empty();
    const std::string columns = save.columnsKey();
    std::string path =
        runFile ? runFileName(file.folder + save.subfolder(), file.file.title, file.file.counter) : file.path;
    bool header = !runFile || file.file.newFile;
    bool created = false;
    // A file a run of this document is filling is written through the document's own lock: a run file that
    // goes on (a new block only when the columns changed), or one chosen in Save As. Any other file of a run
    // file's name is not the run's: the run starts a file of its own.
    int fd = runFile && header ? -1 : heldFileFor(path);
    const bool held = fd >= 0;
    if (held && runFile)
        header = heldFiles_[path].columns != columns;
    if (!held) {
        header = true;
        fd = openFile(save, file, path, used, created);
        if (fd < 0)
            return false;
    }
    if (file.continues && !created)
        header = !endsLastSaveAs(fd, path, columns);
    const bool written = writeCapture(fd, path, header, created, save);
    if (written)
        commit(save, path, created, runFile);
    if (written && !runFile && save.tracking() && save.holdsData()) {
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            lastSaveAs_ = BlockEnd{SavedFile::of(path), static_cast<uint64_t>(st.st_size), columns};
    }
    if (held) {
        if (written && save.holdsData())
            heldFiles_[path].columns = columns;
        return written;
    }
    // A failure, or nothing of the save left to write: the file this save made is gone.
    if (!runFile || !written || !save.holdsData()) {
        ::close(fd);
        return written;
    }
    heldFiles_[path] = HeldFile{fd, columns};
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Write: I/O only

bool CaptureSaver::writeExport(CArchive& archive, bool header, SaveSnapshot& save, std::string& failure)
{
    std::unique_ptr<QTXContentFormat> p_format;
    StdTrueCSVContentFormat* p_tracking = nullptr;
    try {
        if (!save.tracking()) {
            if (save.mode == SaveSnapshot::SWEEP_MODE)
                p_format = std::make_unique<SweepTrueCSVContentFormat>(save.p_capture.get(), &archive);
            else
                p_format = std::make_unique<TdTrueCSVContentFormat>(save.p_capture.get(), &archive);
        } else {
            auto p_std = std::make_unique<StdTrueCSVContentFormat>(
                doc_.getStdContents(), &archive, save.columns.data(), static_cast<int>(save.columns.size()));
            // Exactly the save's datasets, which stay pooled until the file is known to hold them (its close
            // succeeded).
            p_std->limitPooled(save.first, save.count, true);
            p_tracking = p_std.get();
            p_format = std::move(p_std);
        }
        p_format->setStartTime(save.start.tv_sec, save.start.tv_usec);
        p_format->store(header);
        save.start = p_format->getStartTime();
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
        save.fail(fileErrorText(stringId, fallback, path, cause));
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
    const TimeVal origin = save.start;
    // The main frame's saving window is modeless and runs no event loop.
    showSavingWindow();
    bool formatted = false;
    std::string formatFailure;
    std::string failure;
    {
        CWaitCursor wait;
        try {
            CArchive archive(out, CArchive::store, CArchive::DEFAULT_BUFFER_SIZE, path.c_str());
            formatted = writeExport(archive, header, save, formatFailure);
            if (formatted)
                archive.Close();
        } catch (const std::exception& exc) {
            failure = exc.what();
        }
    }
    hideSavingWindow();
    errno = 0;
    const int closed = ::close(out);
    const int closeError = errno;
    if (!formatted || !failure.empty() || closed != 0) {
        // The rows count from the same origin at the next attempt.
        save.start = origin;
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

void CaptureSaver::commit(SaveSnapshot& save, const std::string& path, bool created, bool runFile)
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
        const int index = SaveSnapshot::indexOf(save.mode);
        savedSerial_[index] = save.serial;
        keptSerials_[index].insert(save.serial);
        savedPath_[index] = SavedFile::of(path);
    }
    if (created || path != lastSaved_.path)
        ++savedFiles_;
    lastSaved_ = SavedFile::of(path);
    doc_.SetModifiedFlag(FALSE);
    // What this window's failure notice said holds no more once its files are written again, or once no data it
    // speaks of are left unsaved (a Save As elsewhere wrote them all).
    if (!failingFolder_.empty() && (runFile || nothingUnsaved())) {
        failingFolder_.clear();
        QTXMngr::getInstance()->withdrawNotice(QTXMngr::NOTICE_AUTO_SAVE_FAILED, doc_.getDocId());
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

std::string CaptureSaver::runFileName(const std::string& dir, const std::string& title, int counter)
{
    // The title may hold a host's text: the file name is one safe path component whatever the title holds.
    const std::string suffix = "_" + std::to_string(counter) + LoadStringOr(IDS_CSV_EXT, ".csv");
    return dir + pathcomp::safePathComponent(title, pathcomp::MAX_COMPONENT_BYTES - suffix.size()) + suffix;
}

int CaptureSaver::createRunFile(const std::string& dir, const std::string& title, int& counter,
                                std::string& path, SaveSnapshot& save)
{
    // The names of the form "<title>_<counter>.csv" the folder holds, read once per run whatever the titles:
    // the file takes the first free counter from its own on. A name taken since (another program's new
    // file, an earlier file of the run) is found at the exclusive create and the next counter tried.
    auto found = folderNames_.find(dir);
    if (found == folderNames_.end()) {
        std::unordered_set<uint64_t> names;
        const std::string ext = LoadStringOr(IDS_CSV_EXT, ".csv");
        if (DIR* p_dir = ::opendir(dir.c_str())) {
            while (const dirent* p_entry = ::readdir(p_dir)) {
                const std::string name = p_entry->d_name;
                if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
                    continue;
                const size_t end = name.size() - ext.size();
                const size_t mark = name.rfind('_', end - 1);
                if (mark == std::string::npos || end - mark - 1 == 0 || end - mark - 1 > MAX_COUNTER_DIGITS ||
                    name.find_first_not_of("0123456789", mark + 1) != end)
                    continue;
                names.insert(nameKey(name));
            }
            ::closedir(p_dir);
        }
        found = folderNames_.emplace(dir, std::move(names)).first;
    }
    for (; counter < INT_MAX; ++counter) {
        path = runFileName(dir, title, counter);
        if (found->second.count(nameKey(path.substr(dir.size()))) != 0)
            continue;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            save.fail(invalidNameText(path, errnoText(errno)));
            return -1;
        }
        // Another program that opened the new file in the same instant keeps it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    save.fail(invalidNameText(path, "every file counter of this name is taken"));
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

void CaptureSaver::closeRunFile(const RunFile& file, const SaveFileOpts& opts)
{
    uint64_t front = 0;
    int pooled = 0;
    doc_.getStdContents()->getPoolRange(front, pooled);
    const uint64_t lastSeq = front + static_cast<uint64_t>(pooled) - 1;
    // The waiting parts stay within what the pool holds: each keeps at least one dataset.
    accountPool();
    if (SaveSnapshot::indexOf(doc_.getScanMode()) == TRACKING && opts.isAutoSaveEnabled() && pooled > 0 &&
        (closedParts_.empty() || closedParts_.back().lastSeq < lastSeq))
        closedParts_.push_back(FilePart{lastSeq, file});
    // The closed file is done with, unless a part still waits to be appended to it.
    std::vector<std::string> keep;
    for (const FilePart& part : closedParts_) {
        if (part.file.newFile)
            continue;
        keep.push_back(
            runFileName(dataFolder(opts, part.file) + SaveSnapshot::subfolderOf(CQTXGUIDoc::e_smodeFree),
                        part.file.title, part.file.counter));
    }
    for (auto it = heldFiles_.begin(); it != heldFiles_.end();) {
        if (std::find(keep.begin(), keep.end(), it->first) == keep.end()) {
            ::close(it->second.fd);
            it = heldFiles_.erase(it);
        } else {
            ++it;
        }
    }
    startNextFile();
}

// ---------------------------------------------------------------------------------------------------
// Sweeps and records

void CaptureSaver::countReplaced(bool autoSave)
{
    const int index = SaveSnapshot::indexOf(doc_.getScanMode());
    if (index == TRACKING)
        return;
    // Without auto-save each sweep or record gives way to the next, as the mode's contents hold one.
    if (!autoSave) {
        countedSerial_[index] = heldSerial_[index].load();
        keptSerials_[index].erase(keptSerials_[index].begin(),
                                  keptSerials_[index].upper_bound(countedSerial_[index]));
        return;
    }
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
    // The run's count, in the window of its kind: it grows there while the capture runs.
    ledger_.add(index == SWEEP ? LossLedger::e_sweepsReplaced : LossLedger::e_recordsReplaced,
                doc_.getLastRun(), replaced_[index] - before);
}

uint64_t CaptureSaver::clearPooled(uint64_t end)
{
    // One take: a dataset the full pool drops while the clear runs is the pool's loss, never one cleared.
    uint64_t front = 0;
    int left = 0;
    const uint64_t cleared = doc_.getStdContents()->takePooledBefore(end, front, left);
    // What the full pool dropped before the front the take found is a loss of its own, told before the
    // clear's count.
    accountPool(front);
    // Waiting parts whose datasets went with the clear go too, not lost.
    if (left == 0)
        closedParts_.clear();
    while (!closedParts_.empty() && closedParts_.front().lastSeq < front + cleared)
        closedParts_.pop_front();
    accountedThrough_ = std::max(accountedThrough_, front + cleared);
    tellPoolLoss();
    return cleared;
}

void CaptureSaver::dropUnsaved(int index)
{
    if (index == TRACKING) {
        clearPooled(UINT64_MAX);
        letGoThrough_ = accountedThrough_;
    } else {
        declinedSerial_[index] = heldSerial_[index].load();
        keptSerials_[index].insert(declinedSerial_[index]);
    }
    if (nothingUnsaved())
        doc_.SetModifiedFlag(FALSE);
}

// ---------------------------------------------------------------------------------------------------
// Losses

void CaptureSaver::accountPool()
{
    uint64_t front = 0;
    int pooled = 0;
    doc_.getStdContents()->getPoolRange(front, pooled);
    accountPool(front);
}

void CaptureSaver::accountPool(uint64_t front)
{
    // Waiting parts whose every dataset the full pool dropped are files not written; the datasets it dropped
    // before its front (not in a save's range) are lost.
    for (; !closedParts_.empty() && closedParts_.front().lastSeq < front; closedParts_.pop_front())
        ++partsDropped_;
    if (front > accountedThrough_) {
        poolDropped_ += front - accountedThrough_;
        accountedThrough_ = front;
    }
}

std::string CaptureSaver::poolLimitText()
{
    return "at most " + std::to_string(StdDocContents::POOL_CAPACITY) + " datasets wait for a save.";
}

void CaptureSaver::tellPoolLoss()
{
    accountPool();
    ledger_.add(LossLedger::e_poolDropped, doc_.getLastRun(), poolDropped_ - toldPoolDropped_);
    toldPoolDropped_ = poolDropped_;
    ledger_.add(LossLedger::e_partsDropped, doc_.getLastRun(), partsDropped_ - toldPartsDropped_);
    toldPartsDropped_ = partsDropped_;
}

void CaptureSaver::letRunGo(unsigned run)
{
    std::lock_guard<CriticalSection> hold(doc_.getStdContents()->getLock());
    tellPoolLoss();
    ledger_.letGo(run);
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
    toldPoolDropped_ = 0;
    toldPartsDropped_ = 0;
    // A run counts only its own sweeps or records: those before it belong to earlier runs.
    for (int index : {SWEEP, TD}) {
        countedSerial_[index] = heldSerial_[index].load();
        keptSerials_[index].clear();
        replaced_[index] = 0;
    }
    // The last run's notices say nothing of this one. A loss of the last run told by its last save (an
    // aborted run's stop, the restart's clear) and not shown yet is still shown: it is news.
    ledger_.newRun();
    QTXMngr* p_mngr = QTXMngr::getInstance();
    // The failure notice speaks of data no save wrote: it stays while any of them are left. Once it goes,
    // the new run's first failure warns again.
    if (!failingFolder_.empty() && nothingUnsaved()) {
        p_mngr->withdrawNotice(QTXMngr::NOTICE_AUTO_SAVE_FAILED, doc_.getDocId());
        failingFolder_.clear();
    }
}

void CaptureSaver::runEnded(bool fresh)
{
    releaseAllFiles();
    folderNames_.clear();
    fileCounter_ = 0;
    newFile_ = true;
    if (fresh) {
        savedFiles_ = 0;
        lastSaved_ = SavedFile{};
    }
}

void CaptureSaver::poolCleared()
{
    uint64_t front = 0;
    int pooled = 0;
    doc_.getStdContents()->getPoolRange(front, pooled);
    if (pooled == 0)
        closedParts_.clear();
    accountedThrough_ = front;
}
