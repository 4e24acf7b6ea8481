// The saving of a capture document: what its saves keep between saves, and the one road every save takes.
// A save plans (one read of the file options: which files, which headers, which data; no I/O), writes (I/O
// only: a new file created exclusively and locked, an append, a failed write cut back or removed) and commits
// each file it wrote (exactly what was written taken out of the document, the file noted, the datasets lost
// before a save could write them counted). The loss is told on every road: for every run, the tracking
// datasets handed to the document are written, told lost or still pooled, and the sweeps or records are
// saved, told replaced or held.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "qtx2gui/source/ui/SaveSnapshot.h"

class CQTXGUIDoc;

class CaptureSaver {
public:
    explicit CaptureSaver(CQTXGUIDoc& doc);
    ~CaptureSaver();
    CaptureSaver(const CaptureSaver&) = delete;
    CaptureSaver& operator=(const CaptureSaver&) = delete;

    // The close(2) of a save's file (null: close); tests make it fail.
    using FileCloser = int (*)(int fd);
    static void setFileCloser(FileCloser closer) { s_closer = closer; }
    // The reads of a capture folder that named a run's next file, since the program started.
    static uint64_t folderReads() { return s_folderReads.load(); }

    // --- the one answer to "is there something to save" ---
    // The contents at `index` hold what a save would write: tracking datasets waiting in the pool; a sweep or
    // record that no save wrote and the user has not let go, or with `shown` (Save As) the one on screen,
    // saved before or not. No save is under way for it to wait on.
    bool hasDataToSave(int index, bool shown = false);
    // What the stop that the road makes (stopComing) saves of the contents at `index`: the data of the mode
    // that runs, with auto-save on and not failing.
    bool savedByStop(int index, bool stopComing);
    // A save is under way: its warnings run nested event loops, in which no other save may start.
    bool isSaving() const { return saving_; }
    // Why a File > Save or Save As of the contents at `index` writes nothing: a save under way, the data on
    // screen let go at the user's word, the data already saved (and where), or no data.
    std::string nothingSavedText(int index);
    static constexpr const char* LET_GO_DATA_TEXT =
        "Nothing was saved: the data on screen were let go unsaved, and none have come since.";
    static constexpr const char* LET_GO_SWEEP_TEXT =
        "Nothing was saved: the sweep on screen was let go unsaved.";
    static constexpr const char* LET_GO_RECORD_TEXT =
        "Nothing was saved: the record on screen was let go unsaved.";

    // --- the roads ---
    // Auto-save (autoSave) and File > Save: the parts that closed before a save wrote them, each into a file
    // of their own, then the rest, into the document's files. True when a file was written.
    bool saveRun(bool autoSave);
    // Save As of the mode's data into `path`, a block of its own with its header: the tracking datasets
    // pooled now up to lastSeq, or the capture on screen. False when nothing was written; `nothingWritten`
    // then says why when it was not a failure (which told itself): nothing was left to write when the file
    // was chosen, or the full pool dropped all of it before the export read it.
    bool saveAs(int mode, const std::string& path, uint64_t lastSeq, std::string& nothingWritten);
    // The document's saveCapture: the save's data appended to `path`.
    bool saveToPath(const std::string& path, bool header, const std::string& checkFolder, SaveSnapshot& save);
    // The current file ends (a display block boundary, an ended trigger event with separate files): data that
    // wait for it are kept as a part of their own, and the next save starts the next file.
    void closeRunFile();
    // A sweep or record of a capture that runs on has completed (or the capture stopped and the stop's save
    // has run): with auto-save it is saved now; those a later one replaced before a save wrote them are
    // counted per run and told.
    void saveCompletedCapture(bool stopping);
    // Data of the contents at `index` not yet saved leave the document at the user's word.
    void dropUnsaved(int index);
    // The datasets the full pool dropped since the last look, and the waiting parts left without any, are
    // told with the run's counts, when they grew.
    void tellPoolLoss();

    // --- the run ---
    // Worker side, under the contents' lock: a complete sweep or record replaced the one held.
    void captureStored(int index) { heldSerial_[index].fetch_add(1); }
    // A start clears every mode's data: the counts start again and the last run's notices go.
    void newRun();
    // A start's defaults: no file held, none saved, the folder read again for names.
    void startDefaults();
    // The run is over: its files are let go, and a later save starts a file of its own.
    void runEnded();
    // The tracking pool was emptied on purpose (not a loss): nothing waits for a file of its own.
    void poolCleared();
    void releaseAllFiles();

private:
    // A tracking part closed into a file of its own before a save wrote it: the pooled datasets up to lastSeq,
    // and the title, folder parts, counter and new-file mark of its file.
    struct FilePart {
        uint64_t lastSeq = 0;
        std::string title;
        std::string prefix;
        std::string suffix;
        int counter = 0;
        bool newFile = true;
    };
    // One file of a save's plan: where it goes, whether it starts a file, and the data it covers.
    struct PlannedFile {
        std::string folder;
        std::string title;
        int counter = 0;
        bool header = true;
        bool part = false;  // a waiting part (else the rest, which becomes the run's current file)
        uint64_t partLast = 0;  // the waiting part's last sequence number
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

    // plan
    std::vector<PlannedFile> planRun(SaveSnapshot& save);
    void takeData(SaveSnapshot& save, uint64_t lastSeq, bool shown = false);
    // write and commit of one planned file
    bool saveRunPart(SaveSnapshot& save, const PlannedFile& file, int& used);
    bool writeCapture(int fd, const std::string& path, bool header, bool created, SaveSnapshot& save);
    void commit(SaveSnapshot& save, const std::string& path);
    int createRunFile(const std::string& dir, const std::string& title, int& counter, std::string& path,
                      SaveSnapshot& save);
    std::string runFileName(const std::string& dir, const std::string& title, int counter) const;
    int heldFileFor(const std::string& path);
    void holdFile(const std::string& path, int fd, const std::string& columns);
    void releaseFile(const std::string& path);
    void noteSavedFile(const std::string& path);
    // failures
    static bool showSaveFailure(SaveSnapshot& save);
    void tellSaveFailure(const std::string& text);
    // losses
    void dropEmptyParts();
    void accountPoolDrift();
    // A save's tracking range starts here (its losses before it are counted while it runs); and its end,
    // whether it wrote (ok) or not, with the loss counted and told.
    void noteSavingFrom(const SaveSnapshot& save);
    void endSave(bool ok);
    // "at most N datasets wait for a save."
    static std::string poolLimitText();

    static inline FileCloser s_closer = nullptr;
    static inline std::atomic<uint64_t> s_folderReads{0};

    CQTXGUIDoc& doc_;
    bool saving_ = false;
    bool autoSaving_ = false;
    // Auto-save warned about a failure into this folder and has not succeeded since; a failure notice is up.
    bool autoSaveWarned_ = false;
    bool failureNoticeUp_ = false;
    std::string autoSaveFolder_;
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
    // The first sequence number of the tracking range a save under way writes (none: UINT64_MAX).
    uint64_t savingFrom_ = UINT64_MAX;
    // Within a save's message: the pool's front before a clear that may follow, and what the full pool had
    // dropped of the save's range before that clear (lost when the save fails).
    uint64_t frontBeforeClear_ = 0;
    uint64_t droppedInSave_ = 0;
    // The pool's front when the user last let its datasets go (none since while it is still the front and
    // nothing is pooled); UINT64_MAX: not in this run.
    uint64_t letGoThrough_ = UINT64_MAX;
    // The run's tracking datasets lost and files not written, and the counts last told.
    uint64_t poolDropped_ = 0;
    uint64_t partsDropped_ = 0;
    uint64_t toldDropped_ = 0;
    uint64_t toldParts_ = 0;
    // The capture files the document may still append to, each kept open and locked, by path.
    std::map<std::string, HeldFile> heldFiles_;
    // The files the capture's saves wrote since its start: how many, and the last.
    std::set<std::string> savedNames_;
    SavedFile lastSaved_;
    // The counters that names under a title already take in a folder, read once per run and title.
    std::map<std::string, std::set<int>> takenCounters_;
};
