// Transient (arc) records as CSV files of their own, the file names they get, and the id of the last named
// record.
//
// File layout ("\r\n" line ends, as the records were always written in text mode):
//   Voltage ADC,Current ADC,Voltage Attn,Current Attn,Timestamp,ADC Mode,Desc,Step,Elapsed (ms),ID,
//     Num Points,Sample Rate(ns),Arc Length(ns),Trigger Delay(%),Power Threshold(dB),Min ADC(%),Report V,
//     Report I,Sign V,Start V,Stop V,Sign I,Start I,Stop I                                 (one line)
//   the first sample's four values followed by the event columns, then one line per further sample
//   (a record without samples: " , , , " followed by the event columns).
// A sample word holds the current channel in its low 16 bits and the voltage channel in its high 16 bits;
// each half is a 12-bit ADC value under a 4-bit attenuation step of 6 dB.
#pragma once

#include <cstdio>
#include <string>

#include "qtx/source/ArcFile.h"

class ArcCSVFile : public ArcFile {
public:
    explicit ArcCSVFile(uint16_t capacity);
    ~ArcCSVFile() override;

    // Arc CSV files are never read: nothing happens.
    void readFile(const char* fileName) override;
    // Writes the file, replacing one of that name: InvalidFilenameIOExc ("Empty filename") for a null or
    // empty name, IOExc with the name when it cannot be created, IOExc with the name and errno's text when
    // a write or the close fails (the incomplete file is then removed).
    void writeFile(const char* fileName) override;
    // The column header line.
    virtual void writeCSVHeader(std::FILE* p_file);
    // The event columns of the first row and the line end; nothing for a null file.
    virtual void writeCSVInfo(std::FILE* p_file);

    // The texts the two writers write.
    static std::string headerLine();
    std::string infoText() const;
};

// The base name of a record's file (the caller adds the folder and ".csv"):
// "Arc" (index < 0) or "Arc<index + 1>", "_<description>" when the description is not empty, "_<time>_",
// "VI_", "V_" or "I_" by the channel signs, and the id; the first "<?>" of the description becomes "_". The name
// is one safe file name (pathcomp::safePathComponent: what no file name may hold becomes "_", at most 251
// bytes), so it never leaves its folder. Records the id with setLastArcId.
std::string makeArcFileName(int index, const ArcHeader& header);

// The id of the last named arc record, for the whole process (0 at start).
void setLastArcId(int id);
int getLastArcId();
