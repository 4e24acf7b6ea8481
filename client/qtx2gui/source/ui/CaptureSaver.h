// The saving of a capture document: what its saves keep between saves, and the one road every save takes.
// A save request (the road, the mode, the document's files or a chosen path) is planned (one read of the file
// options: which files, which headers, which data; no I/O), written (I/O only: a new file created
// exclusively and locked, an append, a failed write cut back or removed), committed file by file (exactly
// what was written taken out of the document, the file noted, the datasets lost before a save could write
// them counted) and reported: what was written and, on failure, what failed and why. A save opens no window
// and runs no event loop: an auto-save's failure is a notice of its window, posted once the save has ended,
// and a user's save hands its failure back for the box the document shows then. For every run, the tracking
// datasets handed to the document are written, told lost or still pooled, and the sweeps or records are
// saved, told replaced or held.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include "qtx2gui/source/ui/SaveSnapshot.h"

class CArchive;
class CQTXGUIDoc;
class LossLedger;

class CaptureSaver {
public:
    // Its losses are told through the window's ledger.
    CaptureSaver(CQTXGUIDoc& doc, LossLedger& ledger);
    ~CaptureSaver();
    CaptureSaver(const CaptureSaver&) = delete;
    CaptureSaver& operator=(const CaptureSaver&) = delete;

    static constexpr const char* LET_GO_DATA_TEXT =
        "Nothing was saved: the data on screen were let go unsaved, and none have come since.";
    static constexpr const char* LET_GO_SWEEP_TEXT =
        "Nothing was saved: the sweep on screen was let go unsaved.";
    static constexpr const char* LET_GO_RECORD_TEXT =
        "Nothing was saved: the record on screen was let go unsaved.";

    // What a save is asked to do. Auto-save and File > Save write the document's files: the parts that closed
    // before a save wrote them, each into a file of its own, then the rest into the current file (`file`:
    // its title, folder parts, counter and new-file mark, as the document holds them). Save As writes the
    // tracking datasets pooled up to lastSeq, or the capture on screen, as a block of its own into `path`.
    enum class Road { e_auto, e_file, e_saveAs };
    struct Request {
        Road road = Road::e_auto;
        int mode = 0;
        RunFile file;
        TimeVal start{};  // the rows' elapsed-time origin
        std::string path;
        uint64_t lastSeq = UINT64_MAX;
        // Save As of tracking data: the rows go on, without a header, from the block the document's last Save
        // As left at the end of the same file, while the file still ends there under the same columns.
        bool continues = false;
        // The file options the road read for all it does (null: the save reads them).
        const SaveFileOpts* p_opts = nullptr;
    };
    // What the save did: whether a file holds its data, whether the document's current file was written
    // (its next save appends there), the counter the document's next file takes, the rows' origin, the
    // document's path once the current file's folders were made (its name without the counter; empty: the
    // path stays), and what failed (a user's save: for its box) or why nothing was written when nothing
    // failed.
    struct Report {
        bool wrote = false;
        bool currentWritten = false;
        int counter = 0;
        TimeVal start{};
        std::string pathName;
        std::string failure;
        std::string nothingWritten;
    };
    Report save(const Request& request);

    // --- the document's current file: its counter and whether the next save starts it ---
    // The counter is the saver's alone: a save of the document's files moves it to the file the next save
    // takes (after File > Save, the next file), an ended file (closeRunFile) steps it, and a run's start and
    // end (runEnded) set it back to the first file.
    RunFile runFile(const std::string& title, const std::string& prefix, const std::string& suffix) const
    {
        return RunFile{title, prefix, suffix, fileCounter_, newFile_};
    }
    // The data folder of a run file (its mode's sub-folder below it), under these file options.
    static std::string dataFolder(const SaveFileOpts& opts, const RunFile& file);

    // --- the one answer to "is there something to save" ---
    // The contents at `index` hold what a save would write: tracking datasets waiting in the pool; a sweep or
    // record that no save wrote and the user has not let go, or with `shown` (Save As) the one on screen,
    // saved before or not.
    bool hasDataToSave(int index, bool shown = false);
    // What the stop that the road makes (stopComing) saves of the contents at `index`: the data of the mode
    // that runs, with auto-save on under the road's options (those the stop's save will read), and not failing.
    bool savedByStop(int index, bool stopComing, const SaveFileOpts& opts);
    // Why a File > Save or Save As of the contents at `index` writes nothing: the data on screen let go at
    // the user's word, the data already saved (and where), or no data.
    std::string nothingSavedText(int index);

    // --- the run ---
    // Worker side, under the contents' lock: a complete sweep or record replaced the one held.
    void captureStored(int index) { heldSerial_[index].fetch_add(1); }
    // The current file ends (a display block boundary, an ended trigger event with separate files): tracking
    // data that wait for it are kept as a part of their own, bound for `file`, with auto-save on under the
    // road's file options, and the next save starts the next file.
    void closeRunFile(const RunFile& file, const SaveFileOpts& opts);
    // A sweep or record of a capture that runs on has completed and its auto-save has run (or the capture
    // stopped and the stop's save has run): those a later one replaced before a save wrote them are counted
    // per run and told (without auto-save each gives way to the next uncounted).
    void countReplaced(bool autoSave);
    // Data of the contents at `index` not yet saved leave the document at the user's word.
    void dropUnsaved(int index);
    // The pooled tracking datasets before the sequence number `end` leave the pool unwritten, with the waiting
    // parts they made up; how many. Who lets them go says whether that is a loss.
    uint64_t clearPooled(uint64_t end);
    // The datasets the full pool dropped since the last look, and the waiting parts left without any, are
    // told with the run's counts, when they grew.
    void tellPoolLoss();
    // The user let acquisition `run` go: what the full pool dropped before is told, and the run let go, at one
    // hold of the contents' lock, so that a dataset the pool drops meanwhile goes with the word, never untold
    // as a loss before it.
    void letRunGo(unsigned run);
    // A start clears every mode's data: the counts start again and the last run's notices go; the failure
    // notice only once no data it speaks of are left unsaved.
    void newRun();
    // A run starts (fresh) or ends: its files are let go, the folders are read again for names, and a later
    // save starts a file of its own, from the first counter.
    void runEnded(bool fresh = false);
    // The tracking pool was emptied on purpose (not a loss): nothing waits for a file of its own.
    void poolCleared();

private:
    // The next save starts the next file.
    void startNextFile()
    {
        ++fileCounter_;
        newFile_ = true;
    }
    // A tracking part closed into a file of its own before a save wrote it: the pooled datasets up to lastSeq.
    struct FilePart {
        uint64_t lastSeq = 0;
        RunFile file;
    };
    // One file of a save's plan: the run file (or, for Save As, the chosen path) and the data it covers.
    struct PlannedFile {
        RunFile file;
        std::string folder;  // the data folder of a run file
        std::string path;  // Save As
        bool part = false;  // a waiting part (else the rest, which goes to the current file)
        bool continues = false;  // Save As: Request::continues
        uint64_t partLast = 0;
        uint64_t first = 0;
        uint64_t count = 0;
    };
    // A file a save wrote: its path and what it was then (device and inode), so that a message names it only
    // while it is still that file.
    struct SavedFile {
        std::string path;
        uint64_t device = 0;
        uint64_t inode = 0;
        static SavedFile of(const std::string& path);
        bool stillThere() const;
    };
    struct HeldFile {
        int fd = -1;
        std::string columns;  // of the block the file's last header started
    };
    // Where the last Save As of tracking data ended its block: the file, its length then, the columns.
    struct BlockEnd {
        SavedFile file;
        uint64_t length = 0;
        std::string columns;
    };

    bool nothingUnsaved();
    // plan
    // `folder`: the data folder of the request's run file
    std::deque<PlannedFile> plan(const Request& request, const std::string& folder, SaveSnapshot& save);
    void takeData(SaveSnapshot& save, uint64_t lastSeq, bool shown);
    // folder check, open (held, created exclusively, or appended), write and commit of one planned file;
    // `used` is the counter the run file took
    bool saveFile(SaveSnapshot& save, const PlannedFile& file, int& used);
    bool checkFolders(SaveSnapshot& save, const PlannedFile& file);
    // The open file `fd` still ends with the last Save As block, of these columns.
    bool endsLastSaveAs(int fd, const std::string& path, const std::string& columns) const;
    int openFile(SaveSnapshot& save, const PlannedFile& file, std::string& path, int& used, bool& created);
    // The CSV export of the save's data into `archive` (with its header); false with the export's failure.
    bool writeExport(CArchive& archive, bool header, SaveSnapshot& save, std::string& failure);
    bool writeCapture(int fd, const std::string& path, bool header, bool created, SaveSnapshot& save);
    void commit(SaveSnapshot& save, const std::string& path, bool created, bool runFile);
    void report(const Request& request, const std::string& folder, SaveSnapshot& save, bool ok, Report& out);
    // files
    int createRunFile(const std::string& dir, const std::string& title, int& counter, std::string& path,
                      SaveSnapshot& save);
    static std::string runFileName(const std::string& dir, const std::string& title, int counter);
    int heldFileFor(const std::string& path);
    void releaseFile(const std::string& path);
    void releaseAllFiles();
    // The full pool's drops up to its front now, or up to the front a take of the pool found.
    void accountPool();
    void accountPool(uint64_t front);
    // "at most N datasets wait for a save."
    static std::string poolLimitText();

    CQTXGUIDoc& doc_;
    LossLedger& ledger_;
    int fileCounter_ = 0;
    bool newFile_ = true;
    // Auto-save failed into this folder and no save has succeeded since: its window's failure notice is up,
    // and auto-save stays quiet while it fails into the same folder.
    std::string failingFolder_;
    // Per contents index (the tracking entries unused), complete sweeps and records handed over so far, each
    // numbered in its own mode: the one held, the one a save last wrote (and where), the one the user let go,
    // and those counted (saved, let go or told replaced) with the run's count of the replaced.
    std::atomic<uint64_t> heldSerial_[3] = {0, 0, 0};
    uint64_t savedSerial_[3] = {UINT64_MAX, UINT64_MAX, UINT64_MAX};
    uint64_t declinedSerial_[3] = {UINT64_MAX, UINT64_MAX, UINT64_MAX};
    SavedFile savedPath_[3];
    uint64_t countedSerial_[3] = {0, 0, 0};
    // Those past the counted ones that a save wrote or the user let go, on any road.
    std::set<uint64_t> keptSerials_[3];
    uint64_t replaced_[3] = {0, 0, 0};
    std::deque<FilePart> closedParts_;
    // The tracking pool's datasets before this sequence number are written, counted lost or cleared on purpose.
    uint64_t accountedThrough_ = 0;
    // The pool's front when the user last let its datasets go (none since while it is still the front and
    // nothing is pooled); UINT64_MAX: not in this run.
    uint64_t letGoThrough_ = UINT64_MAX;
    // The run's tracking datasets lost and files not written, and how many of each the ledger was told.
    uint64_t poolDropped_ = 0;
    uint64_t partsDropped_ = 0;
    uint64_t toldPoolDropped_ = 0;
    uint64_t toldPartsDropped_ = 0;
    // The capture files the run may still append to, each kept open and locked, by path.
    std::map<std::string, HeldFile> heldFiles_;
    // The files the saves wrote since the run started: how many, and the last.
    uint64_t savedFiles_ = 0;
    SavedFile lastSaved_;
    BlockEnd lastSaveAs_;
    // Per folder a run writes in, read once per run: the names of the form "<title>_<counter>.csv" it held then
    // (as hashes). A name taken since is found at the exclusive create.
    std::map<std::string, std::unordered_set<uint64_t>> folderNames_;
};
