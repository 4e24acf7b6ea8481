// The loadable capture formats: a capture with its run mode, its configuration (an archive-properties
// block) and its acquire time, readable back into the contents. The application stores only through the
// exports; these formats are kept for document files and round trips.
//
// Tracking file ("\r\n" line ends):
//   Run Mode=ADC Data
//   <configuration block>                                  (new file only)
//   Acquire Time=yyyy/mm/dd hh:mm:ss:mmm                   (dataset 0's time, or all zero)
//   Dataset,Timestamp,Interval,Tune,TempIn,TempOut,Status,F,H,I,AttnV,AttnI,Freq,Vrms,Irms,Phase,RelPhase
//   one line per record; a dataset's first line carries its position in the store, its time, Interval (ms
//   since the capture's start), Tune 0, TempIn and TempOut (the seventh and sixth 16-bit header words) and
//   its status; its later lines carry a blank in each of those seven fields.
// Sweep and time-domain files:
//   Run Mode=Sweep | Run Mode=Td
//   <configuration block>                                  (new file only)
//   Acquire Time=...                                       (the display data's time)
//   TempIn,TempOut,Status,Num Blocks,Num Points
//   0,0,<status>,1,<points>
//   Frequency (Hz), RMS Voltage, RMS Current, Phase (Deg), AttnV, AttnI
//     | Time (uSecs), RMS Voltage, RMS Current, Phase (Rad), AttnV, AttnI
//   <x>,<V>,<I>,<phase>,<attnV>,<attnI>                    one line per point
//
// The readers read what the writers write: a tracking record gets state 1 (the file does not carry it);
// display data grows with the points read, whatever counts the file announces (negative counts are
// refused).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/docfmt/QTXContentFormat.h"

class Properties;

// Run-mode names by value; 6 (time domain) has none of its own.
inline constexpr int NUM_RUN_MODE_NAMES = 6;
extern const char* const RUN_MODE_NAMES[NUM_RUN_MODE_NAMES];
// The name of a run mode; "" for a value outside the table.
const char* runModeName(int runMode);

// What the three loadable formats share: the Run Mode, configuration block and Acquire Time lines.
class LoadableCSVContentFormat : public CSVContentFormat {
public:
    using CSVContentFormat::CSVContentFormat;
    ~LoadableCSVContentFormat() override;

    // "Acquire Time=<date and time with milliseconds>".
    void storeAcquireTime(const MCTimestamp& ts) override;
    // Reads one line: the time after "Acquire Time=" (all zero when absent).
    MCTimestamp loadAcquireTime() override;

protected:
    // Writes the configuration's block; a failure is not reported (the rest of the store goes on).
    void storeProps(const std::function<void(Properties*)>& fill);
    // Reads a block from the archive into the function; a failure leaves the contents as they were.
    void loadProps(const std::function<void(Properties*)>& use);
    // Reads the Run Mode line, the configuration block when one follows (loadConfig) and the acquire time.
    MCTimestamp readPreamble();
    // One line; Exc "Invalid QTX2 data file!" at the end of the file.
    std::string readRequiredLine();
    static MCTimestamp parseAcquireLine(const std::string& line);
};

class StdCSVContentFormat : public LoadableCSVContentFormat {
public:
    StdCSVContentFormat(DocContents* p_contents, CArchive* p_archive);
    ~StdCSVContentFormat() override;

    void store(bool newFile) override;
    void load() override;
    void storeConfig() override;
    void loadConfig() override;

private:
    std::unique_ptr<StdDataset> p_ds_;
};

class SweepCSVContentFormat : public LoadableCSVContentFormat {
public:
    SweepCSVContentFormat(DocContents* p_contents, CArchive* p_archive);
    ~SweepCSVContentFormat() override;

    void store(bool newFile) override;
    void load() override;
    void storeConfig() override;
    void loadConfig() override;
};

class TdCSVContentFormat : public LoadableCSVContentFormat {
public:
    TdCSVContentFormat(DocContents* p_contents, CArchive* p_archive);
    ~TdCSVContentFormat() override;

    void store(bool newFile) override;
    void load() override;
    void storeConfig() override;
    void loadConfig() override;
};
