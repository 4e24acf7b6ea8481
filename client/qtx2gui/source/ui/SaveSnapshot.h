// What one save of a capture document writes, decided once before it writes anything: the mode, the file
// options as the save loaded them (the export's columns with them), and the data it covers (a range of the
// tracking pool's sequence numbers, or a copy of the sweep or time-domain record with its serial). The save
// writes exactly that and, once its file holds it, takes exactly that out of the document: datasets that
// arrive meanwhile stay pooled for the next save, and a sweep replaced meanwhile stays unsaved.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/sys/TimeUtil.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"

class DocContents;

// A file of the document's run: its title, the folder parts of its trigger description, its counter and
// whether the next save starts it (with the export's header).
struct RunFile {
    std::string title;
    std::string prefix;
    std::string suffix;
    int counter = 0;
    bool newFile = true;
};

struct SaveSnapshot {
    // Takes the road's file options (null: loads them once), with the export's columns, for all the save does.
    SaveSnapshot(int scanMode, const SaveFileOpts* p_roadOpts)
        : mode(scanMode), opts(p_roadOpts != nullptr ? *p_roadOpts : loaded)
    {
        if (p_roadOpts == nullptr)
            loaded.load();
        if (tracking() && opts.isCustomTrackingOutputEnabled()) {
            int chosen[SaveFileOpts::MAX_OUTPUT_OPTIONS] = {};
            const int n = opts.getCustomOutputOptions(chosen, SaveFileOpts::MAX_OUTPUT_OPTIONS);
            columns.assign(chosen, chosen + std::max(n, 0));
        }
    }
    SaveSnapshot(const SaveSnapshot&) = delete;
    SaveSnapshot& operator=(const SaveSnapshot&) = delete;

    int mode;
    SaveFileOpts loaded;  // the options the save loaded itself
    const SaveFileOpts& opts;
    std::vector<int> columns;  // the tracking export's chosen columns; empty: its defaults
    // Tracking: the pooled datasets of sequence numbers first to first + count - 1.
    uint64_t first = 0;
    uint64_t count = 0;
    // Sweep or time domain: the capture's serial and a copy of it (null: none held).
    uint64_t serial = 0;
    std::shared_ptr<DocContents> p_capture;
    // The rows the tracking export wrote.
    uint64_t rows = 0;
    // The rows' elapsed-time origin, handed to each export and taken back from it.
    TimeVal start{};
    // The save says nothing of a failure (an auto-save that already warned in this failure run); it failed,
    // and why (the first failure's text).
    bool quiet = false;
    bool autoSave = false;
    bool failed = false;
    std::string failure;
    // The document's path once the current run file's folders are made: the file's name without its counter.
    std::string pathName;

    bool tracking() const { return mode != SWEEP_MODE && mode != TD_MODE; }
    // The contents a mode's data are in: 0 tracking, 1 sweep, 2 time domain. The document and its saver
    // both go by this one mapping.
    static constexpr int indexOf(int scanMode)
    {
        return scanMode == SWEEP_MODE ? 1 : scanMode == TD_MODE ? 2 : 0;
    }
    // The mode whose export writes the contents at `index`: the mode on screen for its own contents, else
    // the one mode of those contents (free run for the tracking ones).
    static constexpr int modeOf(int index, int shownMode)
    {
        if (indexOf(shownMode) == index)
            return shownMode;
        for (const int mode : {FREE_MODE, SWEEP_MODE, TD_MODE}) {
            if (indexOf(mode) == index)
                return mode;
        }
        return FREE_MODE;
    }
    // A failure of the save, with its cause.
    void fail(const std::string& text)
    {
        failed = true;
        if (!quiet && failure.empty())
            failure = text;
    }
    uint64_t last() const { return first + count - 1; }
    bool holdsData() const { return tracking() ? count > 0 : p_capture != nullptr; }
    // The sub-folder of the data folder that a mode's files go to.
    static const char* subfolderOf(int scanMode)
    {
        return scanMode == SWEEP_MODE ? "SP/" : scanMode == TD_MODE ? "TD/" : "TRK/";
    }
    const char* subfolder() const { return subfolderOf(mode); }
    // Names the columns the save writes: a file that goes on under other columns starts a block with its
    // own header.
    std::string columnsKey() const
    {
        if (!tracking())
            return mode == SWEEP_MODE ? "sweep" : "time domain";
        std::string key = "tracking";
        for (const int c : columns)
            key += " " + std::to_string(c);
        return key;
    }

    static constexpr int FREE_MODE = 0;
    static constexpr int SWEEP_MODE = 2;
    static constexpr int TD_MODE = 3;
};
