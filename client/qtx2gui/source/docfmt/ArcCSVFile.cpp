/*
 * Turns an arc record into CSV text and builds the file name it is stored under. writeFile drives
 * the output: header line, then a row per sample, with the event columns from infoText added to
 * the first row only. Individual writes are not checked as they happen; the stream's error state
 * is examined once at the end, and a file that failed is removed. makeArcFileName works from a
 * header alone and also updates the process-wide last id, which is atomic so that threads may read
 * and set it without a lock.
 */
#include "qtx2gui/source/docfmt/ArcCSVFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/io/IOExc.h"
#include "common/io/PathComponent.h"
#include "marncomm/source/MCTimestamp.h"
#include "qtx/source/DateTimeUtil.h"
#include "qtx2gui/source/docfmt/CsvText.h"

namespace {

std::atomic<int> g_lastArcId{0};

// Power threshold choices 0 to 3 in dB.
constexpr int POWER_THRESHOLD_DB[4] = {1, 2, 3, 6};

// ".csv", which the scanner appends to the name.
constexpr std::size_t ARC_FILE_EXTENSION_BYTES = 4;

std::string descriptionOf(const ArcHeader& header)
{
    // The length is bounded by the array, so a description that fills it without a terminating
    // null is still read correctly.
    return std::string(header.description, strnlen(header.description, sizeof header.description));
}

void writeAll(std::FILE* p_file, const std::string& text)
{
    if (p_file != nullptr && !text.empty()) {
        std::fwrite(text.data(), 1, text.size(), p_file);
    }
}

}  // namespace

ArcCSVFile::ArcCSVFile(uint16_t capacity) : ArcFile(capacity) {}

ArcCSVFile::~ArcCSVFile() = default;

void ArcCSVFile::readFile(const char* /*fileName*/) {}

std::string ArcCSVFile::headerLine()
{
    return "Voltage ADC,Current ADC,Voltage Attn,Current Attn,Timestamp,ADC Mode,Desc,Step,Elapsed (ms),ID,"
           "Num Points,Sample Rate(ns),Arc Length(ns),Trigger Delay(%),Power Threshold(dB),Min ADC(%),"
           "Report V,Report I,Sign V,Start V,Stop V,Sign I,Start I,Stop I\r\n";
}

std::string ArcCSVFile::infoText() const
{
    using namespace csvtext;
    const ArcHeader& h = getHeader();
    // The leading comma continues the sample's four values already on the row, and the line end at
    // the bottom closes it.
    std::string s = ",";
    s += csvtext::timestampText(h.timestamp);
    s += ",12-bit,";
    appendField(s, descriptionOf(h).c_str());
    s += ',';
    appendUInt(s, h.step);
    s += ',';
    appendUInt(s, h.elapsedMs);
    s += ',';
    appendUInt(s, h.arcId);
    s += ',';
    appendInt(s, h.count);
    s += ',';
    // The period counts steps of 10 ns, so a value of 4 is written as 40.
    appendInt(s, static_cast<long long>(h.samplePeriod) * 10);
    s += ',';
    // 16 x 16 bits x 10 does not fit 32 bits.
    appendInt(s, static_cast<long long>(h.arcLength) * h.samplePeriod * 10);
    s += ',';
    // Stored in hundredths of a percent: 5000 is written as 50.00. The minimum ADC level below is
    // in tenths, so 125 becomes 12.5.
    appendFixed(s, h.trigDelay / 100.0, 2);
    s += ',';
    // The mask keeps the index within the four table entries whatever the header holds; choice 2
    // gives 3 dB.
    appendInt(s, POWER_THRESHOLD_DB[h.pwrThreshold & 0x3]);
    s += ',';
    appendFixed(s, h.minADCLevel / 10.0, 1);
    // Both flags clear read ",or,or" (either channel), as existing readers of these files expect.
    if (h.reportV != 0 && h.reportI != 0) {
        s += ",yes,yes";
    } else if (h.reportV != 0) {
        s += ",yes,no";
    } else if (h.reportI != 0) {
        s += ",no,yes";
    } else {
        s += ",or,or";
    }
    // Going through int32_t first makes a sign of 32 set bits print as -1 and not as 4294967295.
    for (const long long v :
         {static_cast<long long>(static_cast<int32_t>(h.voltageInfo.sign)),
          static_cast<long long>(h.voltageInfo.start), static_cast<long long>(h.voltageInfo.stop),
          static_cast<long long>(static_cast<int32_t>(h.currentInfo.sign)),
          static_cast<long long>(h.currentInfo.start), static_cast<long long>(h.currentInfo.stop)}) {
        s += ',';
        appendInt(s, v);
    }
    s += "\r\n";
    return s;
}

void ArcCSVFile::writeCSVHeader(std::FILE* p_file)
{
    writeAll(p_file, headerLine());
}

void ArcCSVFile::writeCSVInfo(std::FILE* p_file)
{
    writeAll(p_file, infoText());
}

void ArcCSVFile::writeFile(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        throw InvalidFilenameIOExc(fileName);
    }
    // Binary mode, because the texts carry their own "\r\n" and Windows text mode would turn that
    // into "\r\r\n".
    std::FILE* p_file = std::fopen(fileName, "wb");
    if (p_file == nullptr) {
        throw IOExc(fileName);
    }
    try {
        writeCSVHeader(p_file);
        const int n = getCount();
        if (n == 0) {
            writeAll(p_file, " , , , ");
            writeCSVInfo(p_file);
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t* p_sample = getSamplePtr(i);
            if (p_sample == nullptr) {
                break;
            }
            // The word 0x2ABC1123 splits into 0x2ABC and 0x1123 and gives the row 2748,291,12,6:
            // both ADC values, then 2 and 1 attenuation steps of 6 dB.
            const uint32_t hi = *p_sample >> 16;
            const uint32_t lo = *p_sample & 0xFFFFu;
            std::string row;
            csvtext::appendUInt(row, hi & 0xFFFu);
            row += ',';
            csvtext::appendUInt(row, lo & 0xFFFu);
            row += ',';
            csvtext::appendUInt(row, ((hi >> 12) & 0xFu) * 6);
            row += ',';
            csvtext::appendUInt(row, ((lo >> 12) & 0xFu) * 6);
            writeAll(p_file, row);
            if (i == 0) {
                writeCSVInfo(p_file);
            } else {
                writeAll(p_file, "\r\n");
            }
        }
    } catch (...) {
        // Closed before the removal, since Windows does not delete a file that is still open this
        // way.
        std::fclose(p_file);
        std::remove(fileName);
        throw;
    }
    // Cleared so that an old error is not reported as this one. The flush's errno is saved before
    // fclose can change it, and fclose runs even after a failed flush so the handle is released.
    // An earlier write error seen only through ferror leaves errno at 0 and is reported as EIO.
    errno = 0;
    const bool written = std::fflush(p_file) == 0 && std::ferror(p_file) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(p_file) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        std::remove(fileName);
        const int err = !written ? writeError : closeError;
        throw IOExc(fileName, err != 0 ? err : EIO);
    }
}

std::string makeArcFileName(int index, const ArcHeader& header)
{
    const MCT_DateAndTime t = splitTimestamp(header.timestamp);
    char timePart[64];
    std::snprintf(timePart, sizeof timePart, "%d-%.2d-%.2d_%.02d%.2d_%.2d_%.3d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);

    std::string title = descriptionOf(header);
    // Only the first "<?>" joins the two parts; a later one stays text (and is made safe with the name).
    const std::string::size_type mark = title.find("<?>");
    if (mark != std::string::npos) {
        title.replace(mark, 3, "_");
    }

    std::string name = "Arc";
    if (index >= 0) {
        name += std::to_string(index + 1);
    }
    if (!title.empty()) {
        name += "_" + title;
    }
    name += "_";
    name += timePart;
    name += "_";
    const bool signV = header.voltageInfo.sign != 0;
    const bool signI = header.currentInfo.sign != 0;
    name += (signV && signI) ? "VI_" : (signV ? "V_" : "I_");
    name += std::to_string(header.arcId);
    setLastArcId(header.arcId);
    // The description comes from the host: the whole name is one safe file name, room left for ".csv".
    return pathcomp::safePathComponent(name, pathcomp::MAX_COMPONENT_BYTES - ARC_FILE_EXTENSION_BYTES);
}

void setLastArcId(int id)
{
    g_lastArcId.store(id);
}

int getLastArcId()
{
    return g_lastArcId.load();
}
