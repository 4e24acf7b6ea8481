/*
 * Writes the current sweep as CSV text and recovers a frequency range from such text. A store
 * fetches the display data once, then writes the column header and a row for each point inside
 * guardedStore. loadConfig goes the other way: it reads lines to the end of the archive, uses
 * isFormatOf to find where the data begins, and hands the resulting configuration to the contents.
 */
#include "qtx2gui/source/docfmt/SweepTrueCSVContentFormat.h"

#include <cstring>

#include "common/util/Exc.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/docfmt/CsvRows.h"

SweepTrueCSVContentFormat::SweepTrueCSVContentFormat(DocContents* p_contents, CArchive* p_archive)
    : TrueCSVContentFormat(p_contents, p_archive)
{}

SweepTrueCSVContentFormat::~SweepTrueCSVContentFormat() = default;

bool SweepTrueCSVContentFormat::isFormatOf(const char* line)
{
    return line != nullptr && std::strstr(line, "Frequency (Hz)") != nullptr;
}

std::string SweepTrueCSVContentFormat::columnHeader()
{
    using namespace sweepnames;
    return std::string("AttnV, AttnI, Frequency (Hz), ") + RMS_VOLTAGE + "(Volts), " + RMS_CURRENT +
           "(Amps), " + PHASE_DEG + ", " + IMPEDANCE + "(Ohms), " + POWER_WATTS + ", " + POWER_DBM + "\r\n";
}

void SweepTrueCSVContentFormat::storeConfig()
{
    writeText(revisionHeader());
}

void SweepTrueCSVContentFormat::store(bool newFile)
{
    guardedStore([&] {
        if (newFile) {
            storeConfig();
        }
        SweepDispData data;
        static_cast<SweepDocContents*>(p_contents_)->getDispData(data);
        // Outside the newFile test, so a file that is appended to holds one column header per
        // sweep.
        writeText(columnHeader());
        std::string row;
        for (int i = 0; i < data.getNumPoints(); ++i) {
            row.clear();
            csvrows::appendSweepRow(row, data.getPoint(i));
            writeText(row);
            yield();
        }
        p_archive_->Flush();
    });
}

void SweepTrueCSVContentFormat::load()
{
    throw Exc("CSV file load not supported!");
}

void SweepTrueCSVContentFormat::loadConfig()
{
    SweepCfgObj cfg;
    cfg.setDefaults();
    std::string line;
    bool inData = false;
    bool any = false;
    long long freq = 0;
    while (p_archive_->ReadString(line)) {
        yield();
        if (isFormatOf(line.c_str())) {
            inData = true;
            // Headers of later sweeps are skipped here as well, so the stop frequency comes from
            // the last sweep in the file.
            continue;
        }
        const std::vector<std::string> fields = csvrows::splitFields(line);
        long long f = 0;
        // Field 2 is the frequency, behind AttnV and AttnI. Rows at 1000000, 1500000 and 2000000
        // give a start of 1000000 and a stop of 2000000.
        if (!inData || fields.size() < 3 || !csvrows::parseLong(fields[2], f)) {
            continue;
        }
        if (!any) {
            cfg.setStartFreq(static_cast<uint32_t>(f));
            any = true;
        }
        freq = f;
    }
    // Without a data row the defaults stay, and they are still handed over.
    if (any) {
        cfg.setStopFreq(static_cast<uint32_t>(freq));
    }
    try {
        static_cast<SweepDocContents*>(p_contents_)->setConfig(cfg, SweepAvgOpts());
    } catch (...) {
        // The contents keep the configuration they held.
    }
}
