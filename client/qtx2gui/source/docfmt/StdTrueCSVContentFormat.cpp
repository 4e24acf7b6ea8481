/*
 * Turns pooled datasets into CSV rows whose layout is worked out from the configuration. The
 * constructor fixes the chosen columns, and planGroups derives from the configuration the ordered
 * list of column groups that both the header text and the row values walk. A store runs inside
 * guardedStore: it fetches the configuration, writes the headers for a new file, then peeks,
 * formats and writes one dataset after another through a single reused work dataset. The pool is
 * touched last, after the flush. A limit set through limitPooled has to be in place before the
 * store it is meant for.
 */
#include "qtx2gui/source/docfmt/StdTrueCSVContentFormat.h"

#include <algorithm>

#include "common/util/Exc.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/qtxcomm/MeasQuantity.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/docfmt/CsvText.h"

namespace {

// Column numbers as getMeasQuantity takes them. columnHeader and appendRow both split them the
// same way, 0 to 3 first, then 4 to 6, then the higher ones once per group, so a renumbered
// quantity table must be matched here.
constexpr int COL_STEP = 0;
constexpr int COL_TIMESTAMP = 1;
constexpr int COL_TIME_MS = 2;
constexpr int COL_ARC = 3;
constexpr int COL_ATTN_V = 4;
constexpr int COL_ATTN_I = 5;
constexpr int COL_NUM_AVG = 6;
constexpr int COL_PH_REL = 19;
constexpr int COL_PH_REL_DEG = 20;

bool isPointColumn(int c)
{
    // The upper bound keeps numbers past the table out of pointColumns_, whose entries are later
    // looked up without a null check.
    return c > COL_NUM_AVG && c < NUM_MEAS_QUANTITIES;
}

std::string mhzText(uint32_t hz)
{
    return StringUtil::formatFreq(hz, StringUtil::e_funitsMHz, 0, 6, false);
}

StdDocContents* stdContents(DocContents* p)
{
    return static_cast<StdDocContents*>(p);
}

}  // namespace

StdTrueCSVContentFormat::StdTrueCSVContentFormat(DocContents* p_contents, CArchive* p_archive)
    : StdTrueCSVContentFormat(p_contents, p_archive, nullptr, 0)
{}

StdTrueCSVContentFormat::StdTrueCSVContentFormat(DocContents* p_contents, CArchive* p_archive,
                                                 const int* columns, int count)
    : TrueCSVContentFormat(p_contents, p_archive), p_ds_(std::make_unique<StdDataset>(WORK_RECORDS))
{
    if (columns == nullptr || count <= 0) {
        columns_.assign(DEFAULT_MEAS_QUANTITIES, DEFAULT_MEAS_QUANTITIES + NUM_DEFAULT_MEAS_QUANTITIES);
    } else {
        // The cut comes before the sort, so of 25 given columns the last four in the caller's
        // order are lost, not the four highest.
        columns_.assign(columns, columns + std::min(count, MAX_COLUMNS));
    }
    // Header and rows follow the ascending order; a column chosen twice is written twice.
    std::stable_sort(columns_.begin(), columns_.end());
    // Filled from the sorted list, so the point columns are ascending too.
    for (const int c : columns_) {
        if (isPointColumn(c)) {
            pointColumns_.push_back(c);
        }
    }
}

StdTrueCSVContentFormat::~StdTrueCSVContentFormat() = default;

bool StdTrueCSVContentFormat::isFormatOf(const char* /*line*/)
{
    return false;
}

void StdTrueCSVContentFormat::load()
{
    throw Exc("CSV load file not supported!");
}

void StdTrueCSVContentFormat::loadConfig()
{
    std::string line;
    if (!p_archive_->ReadString(line)) {
        throw Exc("Invalid QTX2 data file!");
    }
}

std::vector<StdTrueCSVContentFormat::Group> StdTrueCSVContentFormat::planGroups(StdCfgObj& cfg) const
{
    std::vector<Group> groups;
    const int numFunds = cfg.getNumFundamentals();
    const int numStates = cfg.getNumStates();
    // All fundamentals are read up front because the IMD pass looks up a partner by its number,
    // which may be a later one.
    StdFundamental funds[StdCfgObj::MAX_FUNDAMENTALS];
    for (int u = 0; u < numFunds; ++u) {
        cfg.getFundamental(funds[u], u);
    }
    auto forStates = [&](const StdFundamental& f, auto&& add) {
        // A fundamental measured per state has a group per state; without states it has one, unnamed.
        if (f.MeasMode >= 2 && numStates >= 1) {
            for (int s = 1; s <= numStates; ++s) {
                add(static_cast<uint8_t>(s), true);
            }
        } else {
            // State 1 is still the key the record is looked up by; only the column name leaves it
            // out.
            add(uint8_t{1}, false);
        }
    };
    for (int u = 0; u < numFunds; ++u) {
        const StdFundamental& f = funds[u];
        const std::string freq = mhzText(f.Freq);
        for (int h = 1; h <= 5; ++h) {
            // Bit h-1 of HarmSel selects harmonic h, and harmonic 1 needs no bit: a HarmSel of 6
            // has bits 1 and 2 set and gives harmonics 1, 2 and 3.
            if (h > 1 && (f.HarmSel & (1u << (h - 1))) == 0) {
                continue;
            }
            forStates(f, [&](uint8_t s, bool named) {
                groups.push_back(
                    Group{static_cast<uint8_t>(u + 1), static_cast<uint8_t>(h), 0, s, named, freq, {}});
            });
        }
    }
    // A second pass, so that the IMD groups of all fundamentals come after the last harmonic
    // group.
    for (int u = 0; u < numFunds; ++u) {
        const StdFundamental& f = funds[u];
        if (f.IMF2 < 1 || f.IMF2 > 3 || f.IMSel < 1 || f.IMSel > 3) {
            continue;
        }
        // IMF2 counts fundamentals from 1. A partner beyond the configured ones counts as 0 Hz,
        // and the fundamental then gets no IMD groups.
        const uint32_t partner = f.IMF2 <= numFunds ? funds[f.IMF2 - 1].Freq : 0;
        if (partner == 0) {
            continue;
        }
        const std::string freq = mhzText(f.Freq);
        const std::string partnerText = mhzText(partner);
        // An IMSel of 2 gives the products -2, -1, 1 and 2, in that order; 0 would be the tone
        // itself, which already has its harmonic group.
        for (int d = -f.IMSel; d <= f.IMSel; ++d) {
            if (d == 0) {
                continue;
            }
            forStates(f, [&](uint8_t s, bool named) {
                groups.push_back(Group{static_cast<uint8_t>(u + 1), 1, static_cast<int8_t>(d), s, named, freq,
                                       partnerText});
            });
        }
    }
    return groups;
}

std::string StdTrueCSVContentFormat::columnHeader(StdCfgObj& cfg) const
{
    std::string h;
    for (const int c : columns_) {
        const MeasQuantity* q = getMeasQuantity(c);
        if (q == nullptr) {
            continue;
        }
        // Stopping here relies on the ascending order: the dataset-level names that belong in
        // front have all been passed by then.
        if (q->kind != e_mqkDataset) {
            break;
        }
        // NumAvg is held back for the next loop, which puts it behind the attenuations.
        if (c != COL_NUM_AVG) {
            h += q->shortName;
            h += ',';
        }
    }
    for (const int c : columns_) {
        if (c == COL_ATTN_V || c == COL_ATTN_I || c == COL_NUM_AVG) {
            h += getMeasQuantity(c)->shortName;
            h += ',';
        }
    }
    for (const Group& g : planGroups(cfg)) {
        for (const int c : pointColumns_) {
            h += g.freqText;
            h += "MHz_";
            h += getMeasQuantity(c)->shortName;
            h += '_';
            if (g.imd != 0) {
                // The sign is written apart from the magnitude so that a positive product shows
                // its plus: 2 reads IMD+2 and -2 reads IMD-2.
                h += "IMD";
                h += g.imd > 0 ? "+" : "-";
                csvtext::appendInt(h, g.imd > 0 ? g.imd : -g.imd);
                h += '_';
                h += g.partnerText;
                h += "MHz";
            } else {
                h += "h_";
                csvtext::appendInt(h, g.harmonic);
            }
            if (g.namedState) {
                h += "_s_";
                csvtext::appendInt(h, g.state);
            }
            h += ',';
        }
    }
    h += "\r\n";
    return h;
}

void StdTrueCSVContentFormat::storeConfig()
{
    StdCfgObj cfg;
    stdContents(p_contents_)->getStdCfg(cfg);
    writeText(revisionHeader());
    writeText(columnHeader(cfg));
}

void StdTrueCSVContentFormat::appendGroupValues(std::string& row, StdDataset& ds, const Group& g) const
{
    const StdRecord* p_rec = ds.findRecord(g.fundamental, g.harmonic, g.imd, g.state);
    if (p_rec == nullptr) {
        // One comma per point column keeps the later groups in place; three columns give three
        // empty fields.
        row.append(pointColumns_.size(), ',');
        return;
    }
    // A copy, since the relative phase is replaced below and the dataset's own record must stay as
    // it is.
    StdRecord rec = *p_rec;
    // The reference is the fundamental's harmonic 1 in state 1, whatever the group's state; the
    // relative phase below uses the group's own state instead.
    const StdRecord* p_ref = ds.findRecord(g.fundamental, 1, 0, 1);
    // A harmonic's relative phase is the harmonic-1 phase of its state minus its own.
    bool relPhaseKnown = true;
    if (g.imd == 0 && g.harmonic > 1) {
        const StdRecord* p_h1 = ds.findRecord(g.fundamental, 1, 0, g.state);
        relPhaseKnown = p_h1 != nullptr;
        if (relPhaseKnown) {
            // With a harmonic-1 phase of 0.5 and an own phase of 0.2 this gives 0.3. Records of
            // harmonic 1 and of IMD products keep the relPhase they came with.
            rec.relPhase =
                static_cast<float>(static_cast<double>(p_h1->phase) - static_cast<double>(rec.phase));
        }
    }
    for (const int c : pointColumns_) {
        const MeasQuantity* q = getMeasQuantity(c);
        const bool known = (q->kind != e_mqkReference || p_ref != nullptr) &&
                           (relPhaseKnown || (c != COL_PH_REL && c != COL_PH_REL_DEG));
        // A quantity without an accessor also leaves its field empty; the comma after it is
        // written either way.
        if (known && q->accessor != nullptr) {
            csvtext::appendFixed(row, q->accessor(rec, q->kind == e_mqkReference ? p_ref : nullptr));
        }
        row += ',';
    }
}

void StdTrueCSVContentFormat::appendRow(std::string& row, StdDataset& ds, const std::vector<Group>& groups,
                                        uint64_t elapsed) const
{
    const MCT_Timestamp ts = ds.getTimestamp();
    for (const int c : columns_) {
        switch (c) {
        case COL_STEP:
            csvtext::appendInt(row, ds.getStepNum());
            row += ',';
            break;
        case COL_TIMESTAMP: {
            csvtext::appendInt(row, static_cast<int32_t>(ts.date));
            row += ' ';
            csvtext::appendInt(row, static_cast<int32_t>(ts.time));
            row += '.';
            // Padded to three digits by hand: a subsecond of 45678 gives 45 and is written as
            // .045, and 7000 gives .007.
            const uint32_t ms = ts.subsecond / 1000;
            if (ms < 100) {
                row += ms < 10 ? "00" : "0";
            }
            csvtext::appendUInt(row, ms);
            row += ',';
            break;
        }
        case COL_TIME_MS:
            csvtext::appendUInt(row, static_cast<uint32_t>(elapsed));
            row += ',';
            break;
        case COL_ARC:
            row += (ds.getSeqNum() & StdDataset::STATUS_TRANSIENT) != 0 ? "1," : "0,";
            break;
        default:
            break;
        }
    }
    const StdRecord* p_first = ds.findRecord(1, 1, 0, 1);
    // A second walk over the columns, in step with the second loop of columnHeader; a change of
    // order in one needs the same change in the other.
    for (const int c : columns_) {
        if (c == COL_NUM_AVG) {
            csvtext::appendInt(row, ds.getNumAvg(1));
            row += ',';
        } else if (c == COL_ATTN_V || c == COL_ATTN_I) {
            if (p_first != nullptr) {
                csvtext::appendInt(row, c == COL_ATTN_V ? p_first->attnV : p_first->attnI);
            }
            row += ',';
        }
    }
    for (const Group& g : groups) {
        appendGroupValues(row, ds, g);
    }
    row += "\r\n";
}

void StdTrueCSVContentFormat::limitPooled(uint64_t firstSeq, uint64_t count, bool leavePooled)
{
    // The limit holds for every later store of this object; a further call replaces it.
    limited_ = true;
    firstSeq_ = firstSeq;
    count_ = count;
    leavePooled_ = leavePooled;
}

void StdTrueCSVContentFormat::store(bool newFile)
{
    guardedStore([&] {
        auto* p_contents = stdContents(p_contents_);
        StdCfgObj cfg;
        // Header and group plan come from this one copy of the configuration, so they agree within
        // a store.
        p_contents->getStdCfg(cfg);
        if (newFile) {
            writeText(revisionHeader());
            writeText(columnHeader(cfg));
        }
        const std::vector<Group> groups = planGroups(cfg);
        uint64_t first = firstSeq_;
        uint64_t n = count_;
        // Without a limit, the pool gives the first sequence number and how many datasets follow
        // it.
        if (!limited_) {
            int pooled = 0;
            p_contents->getPoolRange(first, pooled);
            n = static_cast<uint64_t>(pooled);
        }
        std::string row;
        for (uint64_t i = 0; i < n; ++i) {
            if (!p_contents->peekPooled(*p_ds_, first + i)) {
                continue;  // an image that does not restore is passed over
            }
            row.clear();
            // The elapsed time is asked for on each restored dataset, even when Time(ms) is not
            // among the columns, so the first one can still set the time origin.
            appendRow(row, *p_ds_, groups, elapsedSinceStart(p_ds_->getTimeVal()));
            writeText(row);
            ++rows_;
        }
        p_archive_->Flush();
        // The test for n keeps the last number from falling before first. With first 100 and n 5
        // everything through 104 is dropped, including images that were passed over.
        if (n > 0 && !leavePooled_) {
            p_contents->dropPooledThrough(first + n - 1);
        }
    });
}
