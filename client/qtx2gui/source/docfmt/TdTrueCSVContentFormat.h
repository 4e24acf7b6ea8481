// The time-domain CSV export: every store writes the column header and the whole current record, one row
// per sample. It has no revision header: a time-domain file is known by its first line, the column header.
//
//   Time (uSecs), RMS Voltage, RMS Current, Phase (Rad), AttnV, AttnI        ("\r\n")
//   <time>,<V>,<I>,<rad>,<attnV>,<attnI>                                      ("%s,%f,%f,%f,%d,%d", "\r\n")
//
// The time is the sample's in microseconds, with up to 3 decimals where it is not a whole microsecond
// (samples 500 ns apart: "0", "0.5", "1"), so that no two rows share a time.
#pragma once

#include "qtx2gui/source/docfmt/QTXContentFormat.h"

class TdTrueCSVContentFormat : public TrueCSVContentFormat {
public:
    TdTrueCSVContentFormat(DocContents* p_contents, CArchive* p_archive);
    ~TdTrueCSVContentFormat() override;

    void store(bool newFile) override;
    // Throws Exc "CSV file load not supported!".
    void load() override;
    // Writes nothing.
    void storeConfig() override;
    // A configuration from a file of this export: the whole microseconds of the last data row's time
    // become the time scale;
    // handed to the contents (a failure there is not reported).
    void loadConfig() override;

    // True when the line contains "Time (uSecs)".
    static bool isFormatOf(const char* line);
    static std::string columnHeader();
};
