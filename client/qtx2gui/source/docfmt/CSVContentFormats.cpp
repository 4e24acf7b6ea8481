/*
 * Writes tracking, sweep and time-domain captures as text files and reads them back into the
 * document contents. A store runs inside guardedStore and emits the run mode line, an optional
 * configuration block, the acquire time, then column headers and rows. A load clears the contents,
 * lets readPreamble take the leading lines in that same order, and parses the rest with the strict
 * readers of csvrows. Writers and readers share the column positions, so a change to one side's
 * layout needs the same change on the other. Tracking moves datasets one at a time through the
 * work dataset p_ds_, while the other two build one display-data object.
 */
#include "qtx2gui/source/docfmt/CSVContentFormats.h"

#include <cstring>
#include <thread>
#include <vector>

#include "common/util/Exc.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/platform/archive/ArchiveStreams.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/qtxcomm/ArchiveProperties.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/docfmt/CsvRows.h"
#include "qtx2gui/source/docfmt/CsvText.h"

// The position in the table is the run mode's value, so entries must keep their order: index 2
// gives "Run Mode=Sweep" and index 5 makes tracking files start with "Run Mode=ADC Data".
const char* const RUN_MODE_NAMES[NUM_RUN_MODE_NAMES] = {"Idle",     "Standard", "Sweep",
                                                        "Arc Data", "Td",       "ADC Data"};

namespace {

constexpr int RUN_MODE_TRACKING = 5;
constexpr int RUN_MODE_SWEEP = 2;
constexpr const char* TD_RUN_MODE_TEXT = "Td";  // run mode 6 has no name of its own
// Written by storeAcquireTime and searched for by parseAcquireLine, so both sides follow this one
// spelling.
constexpr const char* ACQUIRE_PREFIX = "Acquire Time=";
constexpr const char* STD_COLUMN_HEADER =
    "Dataset,Timestamp,Interval,Tune,TempIn,TempOut,Status,F,H,I,AttnV,AttnI,Freq,Vrms,Irms,Phase,RelPhase\r\n";
constexpr const char* DISP_INFO_HEADER = "TempIn,TempOut,Status,Num Blocks,Num Points\r\n";
constexpr int WORK_RECORDS = 255;
// The columns run opposite to the words: TempIn, word 6, is field 4 of a line and TempOut, word 5,
// is field 5. Both store and load go through these two indexes, which keeps a round trip from
// swapping the temperatures.
constexpr int TEMP_OUT_WORD = 5;  // the sixth 16-bit value of the header block
constexpr int TEMP_IN_WORD = 6;  // the seventh

[[noreturn]] void invalidFile()
{
    throw Exc("Invalid QTX2 data file!");
}

// For fields the file cannot do without: a missing field, a blank one or one with trailing text
// all end the load with the Exc of invalidFile, whereas parsePoint merely reports its line as
// unusable.
long long requireLong(const std::vector<std::string>& fields, size_t i)
{
    long long v = 0;
    if (i >= fields.size() || !csvrows::parseLong(fields[i], v)) {
        invalidFile();
    }
    return v;
}

// The points of a display-data file after its column header; false for a line that is not a point.
bool parsePoint(const std::string& line, DsPoint& p)
{
    const std::vector<std::string> f = csvrows::splitFields(line);
    long long x = 0;
    long long attnV = 0;
    long long attnI = 0;
    double v = 0;
    double i = 0;
    double ph = 0;
    // All six fields must parse before p is touched, so a rejected line leaves the caller's point
    // as it was. Fields beyond the sixth are ignored.
    if (f.size() < 6 || !csvrows::parseLong(f[0], x) || !csvrows::parseDouble(f[1], v) ||
        !csvrows::parseDouble(f[2], i) || !csvrows::parseDouble(f[3], ph) ||
        !csvrows::parseLong(f[4], attnV) || !csvrows::parseLong(f[5], attnI)) {
        return false;
    }
    p = DsPoint{};
    p.x = static_cast<uint32_t>(x);
    p.attnV = static_cast<uint8_t>(attnV);
    p.attnI = static_cast<uint8_t>(attnI);
    p.value1 = static_cast<float>(v);
    p.value2 = static_cast<float>(i);
    p.value3 = static_cast<float>(ph);
    return true;
}

}  // namespace

const char* runModeName(int runMode)
{
    return runMode >= 0 && runMode < NUM_RUN_MODE_NAMES ? RUN_MODE_NAMES[runMode] : "";
}

LoadableCSVContentFormat::~LoadableCSVContentFormat() = default;

void LoadableCSVContentFormat::storeAcquireTime(const MCTimestamp& ts)
{
    writeText(std::string(ACQUIRE_PREFIX) + csvtext::timestampText(ts.getPacked()) + "\r\n");
}

MCTimestamp LoadableCSVContentFormat::parseAcquireLine(const std::string& line)
{
    // The prefix may stand anywhere in the line; whatever follows its 13 characters goes to the
    // MCTimestamp text constructor.
    const auto p = line.find(ACQUIRE_PREFIX);
    if (p == std::string::npos) {
        return MCTimestamp(MCT_Timestamp{0, 0, 0});
    }
    return MCTimestamp(line.substr(p + std::strlen(ACQUIRE_PREFIX)).c_str());
}

MCTimestamp LoadableCSVContentFormat::loadAcquireTime()
{
    std::string line;
    // The result of ReadString is not tested here, so the end of the file does not raise the Exc
    // that readRequiredLine would.
    p_archive_->ReadString(line);
    return parseAcquireLine(line);
}

std::string LoadableCSVContentFormat::readRequiredLine()
{
    std::string line;
    if (!p_archive_->ReadString(line)) {
        invalidFile();
    }
    return line;
}

void LoadableCSVContentFormat::storeProps(const std::function<void(Properties*)>& fill)
{
    // Swallowing the exception here keeps it from guardedStore, so a configuration that cannot be
    // written does not roll back the capture data. Only fill and the property store are covered: a
    // failure while a storeConfig fetches its configuration happens before this call and still
    // aborts the store.
    try {
        ArchiveProperties props;
        fill(&props);
        ArchiveStreamSource src(p_archive_);
        ASCIIArchiveOutputStream os(&src);
        props.store(&os, nullptr, false);
    } catch (...) {
        // The configuration block is optional to the file's readers.
    }
}

void LoadableCSVContentFormat::loadProps(const std::function<void(Properties*)>& use)
{
    try {
        ArchiveProperties props;
        ArchiveStreamSource src(p_archive_);
        ASCIIArchiveInputStream is(&src);
        props.load(&is, true);
        // Runs only once the whole block has been loaded, so a block that fails to load does not
        // reach the contents.
        use(&props);
    } catch (...) {
        // The contents keep the configuration they held.
    }
}

MCTimestamp LoadableCSVContentFormat::readPreamble()
{
    readRequiredLine();  // Run Mode
    // The second line decides the layout. In a file stored with newFile set it is the block's
    // begin line: loadConfig then reads on from the line after it, and the acquire time is taken
    // from the line that follows the block. Otherwise this line is already the acquire time and
    // must not be read past.
    std::string line = readRequiredLine();
    if (line.find(ArchiveProperties::BEGIN_LINE) != std::string::npos) {
        loadConfig();
        line = readRequiredLine();
    }
    return parseAcquireLine(line);
}

// Tracking.

StdCSVContentFormat::StdCSVContentFormat(DocContents* p_contents, CArchive* p_archive)
    : LoadableCSVContentFormat(p_contents, p_archive), p_ds_(std::make_unique<StdDataset>(WORK_RECORDS))
{}

StdCSVContentFormat::~StdCSVContentFormat() = default;

void StdCSVContentFormat::storeConfig()
{
    StdCfgObj cfg;
    static_cast<StdDocContents*>(p_contents_)->getStdCfg(cfg);
    // The configuration is copied out first, and the callback only converts that copy to
    // properties inside the guard of storeProps.
    storeProps([&](Properties* p) { cfg.toProps(p); });
}

void StdCSVContentFormat::loadConfig()
{
    loadProps([&](Properties* p) {
        StdCfgObj cfg;
        // Defaults go in before fromProps so that cfg starts from known values whatever the block
        // contains.
        cfg.setDefaults();
        cfg.fromProps(p);
        static_cast<StdDocContents*>(p_contents_)->setStdCfg(cfg);
    });
}

void StdCSVContentFormat::store(bool newFile)
{
    guardedStore([&] {
        auto* p_contents = static_cast<StdDocContents*>(p_contents_);
        writeText(std::string("Run Mode=") + runModeName(RUN_MODE_TRACKING) + "\r\n");
        if (newFile) {
            storeConfig();
        }
        MCT_Timestamp acquired{0, 0, 0};
        // Borrows the work dataset just to learn dataset 0's time; the loop below overwrites it.
        // Without a dataset 0 the acquire time stays all zero.
        if (p_contents->getDataset(*p_ds_, 0) == 1) {
            acquired = p_ds_->getTimestamp();
        }
        storeAcquireTime(MCTimestamp(acquired));
        writeText(STD_COLUMN_HEADER);
        uint64_t first = 0;
        int n = 0;
        // The range is fixed once, before the loop. The rows written and the final drop both rest
        // on this first and n, so they cover the same numbers.
        p_contents->getPoolRange(first, n);
        std::string lines;
        int position = 0;
        for (int i = 0; i < n; ++i) {
            // A dataset that cannot be peeked is passed over without using up a position, so the
            // Dataset column has no gap for it.
            if (!p_contents->peekPooled(*p_ds_, first + static_cast<uint64_t>(i))) {
                continue;
            }
            // Computed per dataset, ahead of its records, because the first call of a capture also
            // sets the start time. That first dataset gets 0, and one 250 ms later gets 250.
            const uint64_t elapsed = elapsedSinceStart(p_ds_->getTimeVal());
            const StdHeader& h = p_ds_->header();
            for (int r = 0; r < p_ds_->getCount(); ++r) {
                const StdRecord* p_rec = p_ds_->getRecord(r);
                if (p_rec == nullptr) {
                    continue;
                }
                lines.clear();
                if (r == 0) {
                    csvtext::appendInt(lines, position);
                    lines += ',' + csvtext::timestampText(h.timestamp) + ',';
                    csvtext::appendUInt(lines, static_cast<uint32_t>(elapsed));
                    // The fixed 0 is the Tune column; load does not read it back.
                    lines += ",0,";
                    csvtext::appendUInt(lines, h.words[TEMP_IN_WORD]);
                    lines += ',';
                    csvtext::appendUInt(lines, h.words[TEMP_OUT_WORD]);
                    lines += ',';
                    csvtext::appendUInt(lines, h.status);
                } else {
                    // Seven blanks with six commas between them; the loops below put a comma
                    // before each value. That gives 7 + 6 + 4 = 17 fields, the same as a first
                    // line. The blank first field is what tells load that the record belongs to
                    // the dataset already open.
                    lines += " , , , , , , ";
                }
                // The casts give the braced list a single element type, which it needs because the
                // record's fields differ in width and sign. The order must match STD_COLUMN_HEADER
                // and the field numbers 7 to 12 in load.
                for (const long long v :
                     {static_cast<long long>(p_rec->fundamental), static_cast<long long>(p_rec->harmonic),
                      static_cast<long long>(p_rec->intermod), static_cast<long long>(p_rec->attnV),
                      static_cast<long long>(p_rec->attnI), static_cast<long long>(p_rec->frequency)}) {
                    lines += ',';
                    csvtext::appendInt(lines, v);
                }
                for (const float v : {p_rec->voltage, p_rec->current, p_rec->phase, p_rec->relPhase}) {
                    lines += ',';
                    csvtext::appendFixed(lines, v);
                }
                lines += "\r\n";
                writeText(lines);
                yield();
            }
            ++position;
        }
        // Flushing comes before the drop so that pooled datasets are released only after their
        // rows have gone out. If a write or the flush throws, the drop is not reached and the
        // datasets stay pooled for another store.
        p_archive_->Flush();
        if (n > 0) {
            // The last number is inclusive: with first 10 and n 3 this drops through 12. The test
            // on n keeps an empty range from computing first - 1, which would wrap when first is
            // 0.
            p_contents->dropPooledThrough(first + static_cast<uint64_t>(n) - 1);
        }
    });
}

void StdCSVContentFormat::load()
{
    auto* p_contents = static_cast<StdDocContents*>(p_contents_);
    p_contents->clear();
    // The returned acquire time is not needed here, as each dataset's first line brings its own
    // timestamp.
    readPreamble();
    readRequiredLine();  // the column header
    bool open = false;
    // Hands the collected dataset to the contents. It runs when the next dataset begins and once
    // more after the last line, since nothing in the file marks a dataset's end. The file does not
    // state a record count either, so the expected count is taken from the records read.
    auto finish = [&] {
        if (open) {
            p_ds_->setExpectedCount(p_ds_->getCount());
            p_contents->addDataset(*p_ds_);
            open = false;
        }
    };
    std::string line;
    while (p_archive_->ReadString(line)) {
        const std::vector<std::string> f = csvrows::splitFields(line);
        // A full line has 17 columns, so shorter ones, such as an empty line, are skipped rather
        // than refused. From here on fields 0 to 16 exist.
        if (f.size() < 17) {
            continue;
        }
        long long probe = 0;
        // A number in the first field opens a new dataset. A blank one fails to parse and marks a
        // further record of the open dataset, or is skipped if none has been opened yet.
        if (csvrows::parseLong(f[0], probe)) {
            // A dataset's first line.
            finish();
            // The one work dataset is reused, so it has to be emptied before the new header values
            // are set. finish must already have handed over the previous dataset by then.
            p_ds_->allocate(WORK_RECORDS, true);
            p_ds_->clear();
            p_ds_->setTimestamp(MCTimestamp(f[1].c_str()).getPacked());
            p_ds_->setElapsedMs(static_cast<uint32_t>(requireLong(f, 2)));
            StdHeader* p_h = p_ds_->getHeaderPtr();
            p_h->words[TEMP_IN_WORD] = static_cast<uint16_t>(requireLong(f, 4));
            p_h->words[TEMP_OUT_WORD] = static_cast<uint16_t>(requireLong(f, 5));
            p_ds_->setStatus(static_cast<uint32_t>(requireLong(f, 6)));
            open = true;
        } else if (!open) {
            continue;
        }
        StdRecord rec{};
        rec.fundamental = static_cast<uint8_t>(requireLong(f, 7));
        rec.harmonic = static_cast<uint8_t>(requireLong(f, 8));
        rec.intermod = static_cast<int8_t>(requireLong(f, 9));
        rec.attnV = static_cast<uint8_t>(requireLong(f, 10));
        rec.attnI = static_cast<uint8_t>(requireLong(f, 11));
        rec.frequency = static_cast<uint32_t>(requireLong(f, 12));
        rec.state = 1;
        double values[4] = {};
        // Fields 13 to 16 are voltage, current, phase and relative phase, in that order.
        for (int k = 0; k < 4; ++k) {
            if (!csvrows::parseDouble(f[static_cast<size_t>(13 + k)], values[k])) {
                invalidFile();
            }
        }
        rec.voltage = static_cast<float>(values[0]);
        rec.current = static_cast<float>(values[1]);
        rec.phase = static_cast<float>(values[2]);
        rec.relPhase = static_cast<float>(values[3]);
        p_ds_->addRecord(&rec);
        yield();
    }
    finish();
}

// Sweep and time domain.

namespace {

// Writes the summary lines, the column header and the points for either kind of display data. Both
// temperatures are written as 0 and the block count as 1, so status 7 with 250 points gives
// "0,0,7,1,250".
template <class Data>
void storeDispData(const Data& data, const char* columnHeader,
                   const std::function<void(const std::string&)>& write)
{
    std::string text = DISP_INFO_HEADER;
    text += "0,0,";
    csvtext::appendUInt(text, data.getStatusValue());
    text += ",1,";
    csvtext::appendInt(text, data.getNumPoints());
    text += "\r\n";
    text += columnHeader;
    write(text);
    csvrows::writePointRows(data, csvrows::appendPointRow, write);
}

}  // namespace

SweepCSVContentFormat::SweepCSVContentFormat(DocContents* p_contents, CArchive* p_archive)
    : LoadableCSVContentFormat(p_contents, p_archive)
{}

SweepCSVContentFormat::~SweepCSVContentFormat() = default;

void SweepCSVContentFormat::storeConfig()
{
    SweepCfgObj cfg;
    static_cast<SweepDocContents*>(p_contents_)->copySweepCfg(cfg);
    storeProps([&](Properties* p) { cfg.toProps(p); });
}

void SweepCSVContentFormat::loadConfig()
{
    loadProps([&](Properties* p) {
        SweepCfgObj cfg;
        cfg.setDefaults();
        cfg.fromProps(p);
        // The block holds only the SweepCfgObj, so the averaging options are handed over
        // default-constructed.
        static_cast<SweepDocContents*>(p_contents_)->setConfig(cfg, SweepAvgOpts());
    });
}

void SweepCSVContentFormat::store(bool newFile)
{
    guardedStore([&] {
        writeText(std::string("Run Mode=") + runModeName(RUN_MODE_SWEEP) + "\r\n");
        if (newFile) {
            storeConfig();
        }
        // The acquire time and the rows are both taken from this one object, so they describe the
        // same sweep.
        SweepDispData data;
        static_cast<SweepDocContents*>(p_contents_)->getDispData(data);
        storeAcquireTime(MCTimestamp(data.getTimestamp()));
        using namespace sweepnames;
        const std::string header = std::string("Frequency (Hz), ") + RMS_VOLTAGE + ", " + RMS_CURRENT + ", " +
                                   PHASE_DEG + ", AttnV, AttnI\r\n";
        storeDispData(data, header.c_str(), [&](const std::string& s) { writeText(s); });
        p_archive_->Flush();
    });
}

namespace {

// Reads the display-data part of a file (after the acquire time) into points; the counts line is checked.
std::vector<DsPoint> readPoints(CArchive* p_ar, uint32_t& status)
{
    std::string line;
    // Two reads: the first line is the caption DISP_INFO_HEADER and is discarded, the second holds
    // the values. In "0,0,7,1,250" field 2 is the status, field 3 the blocks and field 4 the
    // points.
    if (!p_ar->ReadString(line) || !p_ar->ReadString(line)) {
        invalidFile();
    }
    const std::vector<std::string> f = csvrows::splitFields(line);
    const long long numBlocks = requireLong(f, 3);
    const long long numPoints = requireLong(f, 4);
    if (numBlocks < 0 || numPoints < 0) {
        invalidFile();
    }
    status = static_cast<uint32_t>(requireLong(f, 2));
    if (!p_ar->ReadString(line)) {
        invalidFile();
    }
    std::vector<DsPoint> points;
    DsPoint p{};
    while (p_ar->ReadString(line)) {
        // Lines that do not parse as points are dropped without ending the load, so the result may
        // hold fewer points than the file has lines.
        if (parsePoint(line, p)) {
            points.push_back(p);
        }
        std::this_thread::yield();
    }
    return points;
}

template <class Data>
void fillDispData(Data& data, const std::vector<DsPoint>& points, const MCTimestamp& acquired,
                  uint32_t status)
{
    // Sized from the points actually read, before the first one is added. The elapsed time is set
    // to 0 below because these files do not carry it.
    data.setCapacity(static_cast<int>(points.size()));
    for (const DsPoint& p : points) {
        data.addPoint(p);
    }
    data.setTimestamp(acquired.getPacked());
    data.setStatusValue(status);
    data.setElapsedMs(0);
}

}  // namespace

void SweepCSVContentFormat::load()
{
    auto* p_contents = static_cast<SweepDocContents*>(p_contents_);
    // The contents are cleared before anything is read, so an Exc from the reading below leaves
    // them without display data from this file. setDispData comes last, once every point is in
    // place.
    p_contents->clear();
    const MCTimestamp acquired = readPreamble();
    uint32_t status = 0;
    const std::vector<DsPoint> points = readPoints(p_archive_, status);
    SweepDispData data;
    fillDispData(data, points, acquired, status);
    p_contents->setDispData(data);
}

TdCSVContentFormat::TdCSVContentFormat(DocContents* p_contents, CArchive* p_archive)
    : LoadableCSVContentFormat(p_contents, p_archive)
{}

TdCSVContentFormat::~TdCSVContentFormat() = default;

void TdCSVContentFormat::storeConfig()
{
    TdCfgOpts opts;
    static_cast<TdDocContents*>(p_contents_)->copyTdCfgOpts(opts);
    // Only the TdCfgObj inside the options is written. On loading, the other members of TdCfgOpts
    // therefore keep the values of a default-constructed object.
    storeProps([&](Properties* p) { opts.getTdCfgObj().toProps(p); });
}

void TdCSVContentFormat::loadConfig()
{
    loadProps([&](Properties* p) {
        TdCfgOpts opts;
        opts.getTdCfgObj().setDefaults();
        opts.getTdCfgObj().fromProps(p);
        static_cast<TdDocContents*>(p_contents_)->setConfig(opts);
    });
}

void TdCSVContentFormat::store(bool newFile)
{
    guardedStore([&] {
        writeText(std::string("Run Mode=") + TD_RUN_MODE_TEXT + "\r\n");
        if (newFile) {
            storeConfig();
        }
        TdDispData data;
        static_cast<TdDocContents*>(p_contents_)->getDispData(data);
        storeAcquireTime(MCTimestamp(data.getTimestamp()));
        using namespace sweepnames;
        const std::string header = std::string("Time (uSecs), ") + RMS_VOLTAGE + ", " + RMS_CURRENT + ", " +
                                   PHASE_RAD + ", AttnV, AttnI\r\n";
        // The lambda sends each chunk through writeText, so a failed write surfaces inside
        // guardedStore.
        storeDispData(data, header.c_str(), [&](const std::string& s) { writeText(s); });
        p_archive_->Flush();
    });
}

void TdCSVContentFormat::load()
{
    auto* p_contents = static_cast<TdDocContents*>(p_contents_);
    p_contents->clear();
    // Kept until the points are read, because the acquire line comes before them in the file and
    // fillDispData needs both.
    const MCTimestamp acquired = readPreamble();
    uint32_t status = 0;
    const std::vector<DsPoint> points = readPoints(p_archive_, status);
    TdDispData data;
    fillDispData(data, points, acquired, status);
    p_contents->setDispData(data);
}
