/*
 * Holds what the content formats share: the elapsed-time base, a store that undoes itself on
 * failure, text output to the archive and the revision lines naming the firmware and the program.
 * The connected host is reached through one process-wide pointer that other code registers.
 * Formats pass their whole store to guardedStore, which restores the start time and rolls the
 * archive back before passing the exception on.
 */
#include "qtx2gui/source/docfmt/QTXContentFormat.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "qtx/source/DateTimeUtil.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/source/docfmt/CsvText.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/ProgramIdentity.h"

namespace {

// Atomic, so the pointer can be replaced while another thread reads it. That covers the pointer
// alone: the object is not owned here and must outlive its use.
std::atomic<CaptureHostInfo*> g_hostInfo{nullptr};

// The program's own identity.
constexpr const char* GUI_NAME = program_identity::NAME;
constexpr int GUI_MAJOR = program_identity::VERSION_MAJOR;
constexpr int GUI_MINOR = program_identity::VERSION_MINOR;
constexpr long GUI_BUILD = program_identity::BUILD;

// Builds "<name> v<major>.<minor> <build>", so 1, 2 and 34 give "<name> v1.2 34".
std::string identityText(const char* name, long major, long minor, long build)
{
    std::string s = name;
    s += " v";
    csvtext::appendInt(s, major);
    s += '.';
    csvtext::appendInt(s, minor);
    s += ' ';
    csvtext::appendInt(s, build);
    return s;
}

}  // namespace

CaptureHostInfo::~CaptureHostInfo() = default;

void setCaptureHostInfo(CaptureHostInfo* p_info)
{
    g_hostInfo.store(p_info);
}

CaptureHostInfo* getCaptureHostInfo()
{
    return g_hostInfo.load();
}

QTXContentFormat::QTXContentFormat(DocContents* p_contents, CArchive* p_archive)
    : p_contents_(p_contents), p_archive_(p_archive)
{}

QTXContentFormat::~QTXContentFormat() = default;

uint64_t QTXContentFormat::elapsedSinceStart(const TimeVal& tv)
{
    // Zero seconds means that no start has been set yet; the first time passed in becomes the
    // start and counts as 0 ms.
    if (startTime_.tv_sec == 0) {
        startTime_ = tv;
        return 0;
    }
    return elapsedMs(tv, startTime_);
}

void QTXContentFormat::guardedStore(const std::function<void()>& body)
{
    // Saved because body may set the start time; a failed store must not leave it behind for the
    // next attempt.
    const TimeVal before = startTime_;
    try {
        body();
    } catch (...) {
        startTime_ = before;
        if (p_archive_ != nullptr) {
            try {
                p_archive_->Rollback();
            } catch (...) {
                // The store's own failure is the one to report.
            }
        }
        throw;
    }
}

void QTXContentFormat::writeText(const std::string& text)
{
    p_archive_->WriteString(text);
}

void QTXContentFormat::yield()
{
    std::this_thread::yield();
}

std::string QTXContentFormat::revisionHeader()
{
    ConnectionOpts opts;
    opts.load();
    const bool tcp = opts.getConnType() == 0;
    std::string firmware = "Not Connected to the QTX2";
    // The pointer is fetched once, so the null test and the later calls use the same object.
    if (CaptureHostInfo* p_info = getCaptureHostInfo(); p_info != nullptr && p_info->isConnected()) {
        const MCT_Identity id = p_info->getHostIdentity();
        // strnlen stops at the array's end, so a name that fills it without a terminating zero is
        // still read within bounds. An empty name keeps the "Not Connected" text.
        const std::string name(id.name, strnlen(id.name, sizeof id.name));
        if (!name.empty()) {
            // The casts make the numbers signed, so a stored 65535 prints as -1.
            firmware = identityText(name.c_str(), static_cast<int16_t>(id.versionMajor),
                                    static_cast<int16_t>(id.versionMinor), static_cast<int32_t>(id.build));
        }
    }
    std::string s = tcp ? "Firmware Rev,GUI Rev, IP\n" : "Firmware Rev,GUI Rev, RS Port\n";
    // The host's name is host text: one field, whatever it holds.
    csvtext::appendField(s, firmware.c_str());
    s += "," + identityText(GUI_NAME, GUI_MAJOR, GUI_MINOR, GUI_BUILD) + ",";
    csvtext::appendField(s, (tcp ? opts.getTCPIPHost() : opts.getCommPortName()).c_str());
    s += "\n";
    s += "\n";
    return s;
}

CSVContentFormat::~CSVContentFormat() = default;

TrueCSVContentFormat::~TrueCSVContentFormat() = default;

void TrueCSVContentFormat::storeAcquireTime(const MCTimestamp& /*ts*/) {}

// Consumes no line from the archive, matching storeAcquireTime, which writes none.
MCTimestamp TrueCSVContentFormat::loadAcquireTime()
{
    return MCTimestamp(MCT_Timestamp{0, 0, 0});
}
