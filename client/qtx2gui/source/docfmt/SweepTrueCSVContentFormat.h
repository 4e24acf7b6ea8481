// The sweep CSV export: every store writes the whole current sweep, one row per point, after its column
// header; a store that begins a new file puts the revision header first.
//
//   AttnV, AttnI, Frequency (Hz), RMS Voltage(Volts), RMS Current(Amps), Phase (Deg), Impedance(Ohms),
//     Power (Watts), Power (dBm)                                             (one line, "\r\n")
//   <attnV>,<attnI>,<Hz>,<V>,<I>,<deg>,<ohms>,<W>,<dBm>                      ("%d,%d,%u,%f x 6", "\r\n")
#pragma once

#include "qtx2gui/source/docfmt/QTXContentFormat.h"

class SweepTrueCSVContentFormat : public TrueCSVContentFormat {
public:
    SweepTrueCSVContentFormat(DocContents* p_contents, CArchive* p_archive);
    ~SweepTrueCSVContentFormat() override;

    void store(bool newFile) override;
    // Throws Exc "CSV file load not supported!".
    void load() override;
    // The revision header.
    void storeConfig() override;
    // A configuration from a file of this export: the first and the last frequency of the data rows after
    // the first column header become the start and stop frequencies; handed to the contents with default
    // averaging options (a failure there is not reported).
    void loadConfig() override;

    // True when the line contains "Frequency (Hz)".
    static bool isFormatOf(const char* line);
    static std::string columnHeader();
};
