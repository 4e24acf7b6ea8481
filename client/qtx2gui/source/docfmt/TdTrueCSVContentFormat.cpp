/*
 * Writes the current time-domain record as CSV text and recovers a time scale from such text. A
 * store fetches the display data, writes the column header and lets csvrows walk the points, with
 * appendTimeRow forming each row and writeText taking it. loadConfig reads to the end of the
 * archive and keeps the last time it could parse.
 */
#include "qtx2gui/source/docfmt/TdTrueCSVContentFormat.h"

#include <cstring>

#include "common/util/Exc.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/docfmt/CsvRows.h"

TdTrueCSVContentFormat::TdTrueCSVContentFormat(DocContents* p_contents, CArchive* p_archive)
    : TrueCSVContentFormat(p_contents, p_archive)
{}

TdTrueCSVContentFormat::~TdTrueCSVContentFormat() = default;

bool TdTrueCSVContentFormat::isFormatOf(const char* line)
{
    return line != nullptr && std::strstr(line, "Time (uSecs)") != nullptr;
}

std::string TdTrueCSVContentFormat::columnHeader()
{
    using namespace sweepnames;
    return std::string("Time (uSecs), ") + RMS_VOLTAGE + ", " + RMS_CURRENT + ", " + PHASE_RAD +
           ", AttnV, AttnI\r\n";
}

void TdTrueCSVContentFormat::storeConfig() {}

void TdTrueCSVContentFormat::store(bool newFile)
{
    guardedStore([&] {
        if (newFile) {
            storeConfig();
        }
        TdDispData data;
        static_cast<TdDocContents*>(p_contents_)->getDispData(data);
        writeText(columnHeader());
        csvrows::writePointRows(data, csvrows::appendTimeRow,
                                [this](const std::string& row) { writeText(row); });
        p_archive_->Flush();
    });
}

void TdTrueCSVContentFormat::load()
{
    throw Exc("CSV file load not supported!");
}

void TdTrueCSVContentFormat::loadConfig()
{
    TdCfgOpts opts;
    opts.getTdCfgObj().setDefaults();
    std::string line;
    bool any = false;
    long long last = 0;
    while (p_archive_->ReadString(line)) {
        yield();
        const std::vector<std::string> fields = csvrows::splitFields(line);
        // Cutting at the point turns "12.5" into 12 and "0.5" into 0; a text without a point is
        // taken whole.
        long long t = 0;
        // The time in microseconds; its whole part is the time scale's unit.
        if (fields.empty() || !csvrows::parseLong(fields[0].substr(0, fields[0].find('.')), t)) {
            continue;  // column headers
        }
        if (!any) {
            opts.getTdCfgObj().setTimeScale(static_cast<int32_t>(t));
            any = true;
        }
        last = t;
    }
    // The last time replaces the one set at the first data row. With no data row the default scale
    // stays and is still handed over.
    if (any) {
        opts.getTdCfgObj().setTimeScale(static_cast<int32_t>(last));
    }
    try {
        static_cast<TdDocContents*>(p_contents_)->setConfig(opts);
    } catch (...) {
        // The contents keep the configuration they held.
    }
}
