#pragma once

#include <array>
#include <ctime>
#include <string>

#include "qtx2gui/source/regopts/Persistent.h"

struct StoredSection;

// How captures are named and saved (section "SaveFileOpts"): file naming, auto-save and its root folder,
// the file type, one file per trigger event, the folder names (tool, operator, recipe; the batch name is
// part of file names only) with the run number, and the custom output columns of the tracking export.
class SaveFileOpts : public Persistent {
public:
    static constexpr int NUM_FOLDER_NAMES = 4;  // 0 "Tool", 1 "Oper", 2 "Recipe", 3 "Batch"
    static constexpr int MAX_OUTPUT_OPTIONS = 21;
    static constexpr int MAX_OUTPUT_CODE = 20;

    // The file options' refusal of a root folder when none is chosen while auto-save is on (one with a "." or
    // ".." level is refused with rootDirRefusal).
    static constexpr const char* ROOT_DIR_REFUSED = "Please select an auto save folder.";

    SaveFileOpts();

    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();

    // Whether captures may go to this root folder: one with a "." or ".." level (typed, or stored by an older
    // profile or a recalled setup) could put them outside the folder the user sees chosen.
    static bool isUsableRootDir(const std::string& folder);
    // Why a save refuses such a folder, in words a user can act on (a clause: "the capture folder ... ").
    static std::string rootDirRefusal(const std::string& folder);

    virtual void load();
    // False when the store refused.
    virtual bool save();
    // The key of a folder name is its own name ("Tool", "Oper", "Recipe", "Batch"); nothing outside 0 to 3.
    virtual void loadFolderName(int index);
    virtual bool saveFolderName(int index);

    // A copy of folder name index; empty outside 0 to 3.
    std::string getFolderName(int index) const;
    // Ignored outside 0 to 3.
    void setFolderName(int index, const std::string& name);

    // Reads "IsAsEn" without changing the record.
    bool loadIsAsEn();

    int getRun() const { return Run_; }
    void setRun(int run) { Run_ = run; }
    bool isAutoSaveEnabled() const { return IsAsEn_; }
    void setAutoSaveEnabled(bool enabled) { IsAsEn_ = enabled; }
    bool isHeaderEnabled() const { return IsHeaderEn_; }
    void setHeaderEnabled(bool enabled) { IsHeaderEn_ = enabled; }
    bool isCustomTrackingOutputEnabled() const { return CustomTrackingOutputIsEnabled_; }
    void setCustomTrackingOutputEnabled(bool enabled) { CustomTrackingOutputIsEnabled_ = enabled; }
    bool isTriggersToSeparateFiles() const { return TriggersToSeparateFiles_; }
    void setTriggersToSeparateFiles(bool separate) { TriggersToSeparateFiles_ = separate; }
    void setFileFmt(int fmt) { FileFmt_ = fmt; }
    std::string getRootDir() const { return RootDir_; }
    void setRootDir(const std::string& folder) { RootDir_ = folder; }

    // Copies min(count, capacity) chosen columns out and returns that number (0 when none are chosen).
    int getCustomOutputOptions(int* p_selectedOptions, int capacity) const;
    // Stores count columns (a count above 20 is taken as 21, a negative one as 0).
    void setCustomOutputOptions(const int* p_selectedOptions, int count);

    // "<prefix><time><batch>_Run<n>": prefix "SP_" for a sweep, else "TD_" for a time-domain capture, else
    // "TRK_"; time "%d-%.2d-%.2d_%.2d%.2d%.2d" of the local time (empty when it cannot be converted);
    // batch "_<batch name>" when one is set; n the run number plus runAdvance, counted wider than the
    // stored number (the largest run number goes on to the next one).
    std::string makeDataFileName(std::time_t time, bool sweep, bool timeDomain, int runAdvance = 0) const;
    // The folder of saved captures, ending in "/": the root folder (the user's home folder when empty),
    // then the tool and operator folders, the middle folder, and the recipe folder or else the fallback
    // folder, each when not empty. The middle and fallback folders (parts of a trigger description) are each
    // made one safe folder level (pathcomp::safePathComponent); a "." or ".." level of the root or of a folder
    // name becomes a plain name, so the result never holds a ".." level.
    std::string makeDataFolder(const char* middle, const char* fallback) const;

private:
    // Tests read the state through a peer of their own.
    friend struct OptsPeer;

    void loadOptions();
    std::string formatOptions() const;

    bool IsHeaderEn_ = false;
    bool IsAsEn_ = false;
    int FileFmt_ = 0;
    int Run_ = 0;
    std::string RootDir_;
    bool CustomTrackingOutputIsEnabled_ = false;
    std::array<std::string, NUM_FOLDER_NAMES> folderNames_;
    std::array<int, MAX_OUTPUT_OPTIONS> options_{};
    int numOptions_ = 0;
    bool TriggersToSeparateFiles_ = true;
};

// The user's home folder ($HOME, else the password database's), without a trailing "/" unless it is "/".
std::string userHomeFolder();
