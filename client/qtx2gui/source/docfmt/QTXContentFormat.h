// The capture file formats: a format writes a capture document's contents as a text file through an
// archive, and the loadable ones read such a file back. A format lives for one store (or load): the
// document creates it, hands it the start time it keeps between stores, lets it store, takes the start
// time back and deletes it.
//
//   QTXContentFormat               contents, archive, elapsed-time origin
//     CSVContentFormat             + configuration and acquire-time lines
//       TrueCSVContentFormat       the exports (File > Save, Save As, auto-save): no acquire time
//         StdTrueCSVContentFormat, SweepTrueCSVContentFormat, TdTrueCSVContentFormat
//       StdCSVContentFormat, SweepCSVContentFormat, TdCSVContentFormat   (loadable)
//
// A store that fails part-way is taken back: the file is cut to its length before the store and the
// exception goes on to the document, so nothing of the store stays and the next store writes it all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/sys/TimeUtil.h"
#include "marncomm/client/MCIdentityObj.h"
#include "marncomm/source/MCTimestamp.h"

class CArchive;
class DocContents;

// What the revision header asks of the connection manager; the manager registers itself, tests give a
// fake. Without one the header reads "Not Connected to the QTX2".
class CaptureHostInfo {
public:
    virtual ~CaptureHostInfo();
    virtual bool isConnected() = 0;
    // The host's identity record as read after the log-in.
    virtual MCT_Identity getHostIdentity() = 0;
};
// Process-wide; null for none. The registered object must outlive every store.
void setCaptureHostInfo(CaptureHostInfo* p_info);
CaptureHostInfo* getCaptureHostInfo();

class QTXContentFormat {
public:
    QTXContentFormat(DocContents* p_contents, CArchive* p_archive);
    virtual ~QTXContentFormat();
    QTXContentFormat(const QTXContentFormat&) = delete;
    QTXContentFormat& operator=(const QTXContentFormat&) = delete;

    virtual void store(bool newFile) = 0;
    virtual void load() = 0;

    DocContents* getContents() const { return p_contents_; }
    CArchive* getArchive() const { return p_archive_; }
    TimeVal getStartTime() const { return startTime_; }
    void setStartTime(int32_t seconds, int32_t microseconds)
    {
        startTime_.tv_sec = seconds;
        startTime_.tv_usec = microseconds;
    }

    // The three revision-header lines ("\n" line ends): the link kind of the connection options loaded
    // from the registry, then the host's identity or "Not Connected to the QTX2", the program's identity
    // and the serial port or TCP/IP host, then an empty line.
    static std::string revisionHeader();

protected:
    // Milliseconds from the start time to the dataset's time; a start time of 0 seconds takes the
    // dataset's time as the origin (0 ms).
    uint64_t elapsedSinceStart(const TimeVal& tv);
    // Runs one store; when it throws, the archive is taken back to the length it had before the store,
    // the start time is restored and the exception goes on.
    void guardedStore(const std::function<void()>& body);
    // One line into the archive ("Sleep(0)" after data lines is yield()).
    void writeText(const std::string& text);
    static void yield();

    DocContents* p_contents_;
    CArchive* p_archive_;
    TimeVal startTime_{};
};

class CSVContentFormat : public QTXContentFormat {
public:
    using QTXContentFormat::QTXContentFormat;
    ~CSVContentFormat() override;

    virtual void storeConfig() = 0;
    virtual void loadConfig() = 0;
    virtual void storeAcquireTime(const MCTimestamp& ts) = 0;
    virtual MCTimestamp loadAcquireTime() = 0;
};

class TrueCSVContentFormat : public CSVContentFormat {
public:
    using CSVContentFormat::CSVContentFormat;
    ~TrueCSVContentFormat() override;

    // The exports carry no acquire time: nothing is written, an all-zero time is read.
    void storeAcquireTime(const MCTimestamp& ts) override;
    MCTimestamp loadAcquireTime() override;
};

// Names of the sweep and time-domain value columns.
namespace sweepnames {
inline constexpr const char* RMS_VOLTAGE = "RMS Voltage";
inline constexpr const char* RMS_CURRENT = "RMS Current";
inline constexpr const char* PHASE_RAD = "Phase (Rad)";
inline constexpr const char* PHASE_DEG = "Phase (Deg)";
inline constexpr const char* POWER_WATTS = "Power (Watts)";
inline constexpr const char* POWER_DBM = "Power (dBm)";
inline constexpr const char* IMPEDANCE = "Impedance";
}  // namespace sweepnames
