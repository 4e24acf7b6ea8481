// The tracking CSV export: one row per dataset pooled since the previous store, with the columns the user
// chose from the measurement-quantity table (sorted ascending; the ten defaults otherwise).
//
// Column header ("\r\n" line end, every name followed by ","):
//   the dataset-level names (Step, Timestamp, Time(ms), Arc), then AttnV, AttnI, NumAvg as chosen, then one
//   group per tone the configuration names: for each fundamental its harmonic 1 and the selected harmonics
//   2 to 5, then for each fundamental its IMD products -k..k (k = IMSel, a partner fundamental IMF2 with a
//   frequency); per state 1..S for a fundamental measured per state. Group columns are named
//   <MHz>MHz_<short name>_h_<n>[_s_<state>] or <MHz>MHz_<short name>_IMD<+d>_<partner MHz>MHz[_s_<state>].
//
// Each row follows the header's own plan, so every value sits under its name: a group whose record the
// dataset lacks writes one empty field per column; AttnV and AttnI without the record (1, 1, 0, 1), dBc
// without the fundamental's record, and the relative phase of a harmonic without the harmonic-1 record of
// its state are empty fields. Values are "C"-locale "%f" texts, written whole.
//
// The datasets are read from the pool without taking them; only once their rows are flushed to the file
// are they taken out, so a store that fails leaves them for the next one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/docfmt/QTXContentFormat.h"

class StdCfgObj;

class StdTrueCSVContentFormat : public TrueCSVContentFormat {
public:
    static constexpr int MAX_COLUMNS = 21;
    static constexpr int WORK_RECORDS = 255;

    // The ten default columns.
    StdTrueCSVContentFormat(DocContents* p_contents, CArchive* p_archive);
    // The first count columns (at most 21); the defaults for a null list or a count of 0.
    StdTrueCSVContentFormat(DocContents* p_contents, CArchive* p_archive, const int* columns, int count);
    ~StdTrueCSVContentFormat() override;

    // Revision and column header when newFile, then one row per pooled dataset.
    void store(bool newFile) override;
    // The next stores write exactly the pooled datasets of sequence numbers firstSeq to firstSeq + count - 1
    // (one no longer pooled is passed over) and never read the pool's range; with leavePooled they stay in
    // the pool once written, for a caller that takes them out only when the file is known to hold them
    // (StdDocContents::dropPooledThrough).
    void limitPooled(uint64_t firstSeq, uint64_t count, bool leavePooled);
    // The rows the stores wrote.
    uint64_t getRowsWritten() const { return rows_; }
    // Throws Exc "CSV load file not supported!".
    void load() override;
    // The revision header and the column header.
    void storeConfig() override;
    // Reads one line and sets nothing from it; Exc "Invalid QTX2 data file!" at the end of the file.
    void loadConfig() override;

    // The tracking export cannot be recognised by its first line: always false.
    static bool isFormatOf(const char* line);

    // The column header line of a configuration ("\r\n" included).
    std::string columnHeader(StdCfgObj& cfg) const;

private:
    // One group of columns: the key of the record it shows and how its names read.
    struct Group {
        uint8_t fundamental;
        uint8_t harmonic;
        int8_t imd;
        uint8_t state;
        bool namedState;
        std::string freqText;
        std::string partnerText;
    };
    std::vector<Group> planGroups(StdCfgObj& cfg) const;
    void appendRow(std::string& row, StdDataset& ds, const std::vector<Group>& groups,
                   uint64_t elapsed) const;
    void appendGroupValues(std::string& row, StdDataset& ds, const Group& g) const;

    std::unique_ptr<StdDataset> p_ds_;
    std::vector<int> columns_;
    std::vector<int> pointColumns_;  // the chosen columns 7 to 20, in order
    bool limited_ = false;
    uint64_t firstSeq_ = 0;
    uint64_t count_ = 0;
    bool leavePooled_ = false;
    uint64_t rows_ = 0;
};
