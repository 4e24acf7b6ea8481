// Transient (arc) records: when a dataset announces one, the scan downloads the records the receiver
// holds through the manager's archive client, writes each as a CSV file when the user asked for it,
// clears the receiver's status and lets the analyzer announce the event to the document.
#include <cerrno>
#include <cstring>
#include <string>

#include "common/io/IOExc.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCSupervisor.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/docfmt/ArcCSVFile.h"
#include "qtx2gui/source/docfmt/ArchiveClient.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/Notifier.h"

void PollScanner::resetLastArcId()
{
    setLastArcId(0);
    arcLost_ = 0;
}

void PollScanner::deleteArcFile()
{
    delete p_arcFile_;
    p_arcFile_ = nullptr;
}

bool PollScanner::transientDetected()
{
    if (!downloadTransients()) {
        return false;
    }
    p_analyzer_->postTransientDetected();
    if (abort_.load() == 0) {
        getNotifier().postStatusText(IDS_SCANNING);
    }
    return true;
}

bool PollScanner::transientDetectedInSweep()
{
    if (!downloadTransients()) {
        return false;
    }
    p_analyzer_->postTransientDetectedInSweep();
    return true;
}

bool PollScanner::hasPendingTransients()
{
    try {
        return QTXMngr::getInstance()->getArchiveClient()->getNumPending() > 0;
    } catch (...) {
        return false;
    }
}

bool PollScanner::downloadTransients()
{
    if (!hasPendingTransients()) {
        return false;
    }
    getNotifier().postStatusText(IDS_TRANSIENT);
    GUIArcCfgObj& cfg = p_ccArc_->getCfg();
    ArchiveClient* p_archive = QTXMngr::getInstance()->getArchiveClient();
    bool saved = false;
    if (cfg.isSaveDataEn()) {
        try {
            const int n = p_archive->getNumPending();
            getNotifier().postStatusText(IDS_DOWNLOADING);
            int written = 0;
            while (written < n && abort_.load() == 0 && saveTransientFile(&cfg)) {
                ++written;
            }
            saved = written == n;
        } catch (...) {
            saved = false;
        }
    } else {
        // One record is read and dropped; a refused read leaves it pending and the scan goes on.
        try {
            if (p_arcFile_ == nullptr) {
                p_arcFile_ = new ArcCSVFile(ARC_FILE_SAMPLES);
            }
            if (p_archive->readNext(p_arcFile_)) {
                setLastArcId(p_arcFile_->getHeader().arcId);
            }
        } catch (...) {
        }
    }
    transientsSaved_.store(saved);
    try {
        p_supervisor_->clearStatus();
    } catch (...) {
    }
    return true;
}

bool PollScanner::saveTransientFile(GUIArcCfgObj* p_cfg)
{
    if (p_cfg == nullptr) {
        return false;
    }
    std::string path;
    std::string name;
    const std::string folder = p_cfg->getBaseDir();
    try {
        // No folder: nothing is read, so the records stay on the receiver for a later attempt, and
        // nothing is said (the next batch would say it again).
        if (folder.empty()) {
            return false;
        }
        if (p_arcFile_ == nullptr) {
            p_arcFile_ = new ArcCSVFile(ARC_FILE_SAMPLES);
        }
        if (!QTXMngr::getInstance()->getArchiveClient()->readNext(p_arcFile_)) {
            return false;  // refused: the record stays on the receiver
        }
        name = makeArcFileName(-1, p_arcFile_->getHeader()) + ".csv";
        path = folder + "/" + name;
        errno = 0;
        p_arcFile_->writeFile(path.c_str());
        arcWarnedFolder_.reset();
        return true;
    } catch (const Exc& e) {
        const int err = errno;
        arcSaveFailed(folder, name,
                      "Transient data not saved to " + path + ": " + withCause(e.getMessage(), err));
        return false;
    } catch (...) {
        arcSaveFailed(folder, name, "Transient data not saved to " + path + ".");
        return false;
    }
}

void PollScanner::arcSaveFailed(const std::string& folder, const std::string& name, const std::string& text)
{
    // Nothing read (no name yet): nothing lost, the warning is the folder's.
    if (name.empty()) {
        warnArcSaveFailed(folder, text);
        return;
    }
    // The record is off the receiver: kept elsewhere, where the folder's warning says once; or lost, which is
    // told every time.
    std::string note;
    if (keepElsewhere(name, note)) {
        warnArcSaveFailed(folder, text + note);
    } else {
        reportArcLost(text + note);
    }
}

std::string PollScanner::withCause(const std::string& message, int err)
{
    if (err != 0 && message.find(std::strerror(err)) == std::string::npos) {
        return message + " (" + std::strerror(err) + ")";
    }
    return message;
}

// The record read last is off the receiver: when its folder refused it, it goes to the root of the data
// folder of the file options (the user's home folder when none is set), and the warning says where.
bool PollScanner::keepElsewhere(const std::string& name, std::string& note)
{
    note.clear();
    if (name.empty() || p_arcFile_ == nullptr) {
        return false;
    }
    std::string path;
    try {
        SaveFileOpts opts;
        opts.load();
        path = opts.getRootDir().empty() ? userHomeFolder() : opts.getRootDir();
        if (!SaveFileOpts::isUsableRootDir(path)) {
            note = " It could not be saved to " + path + " either: " + SaveFileOpts::ROOT_DIR_REFUSED;
            return false;
        }
        if (path.back() != '/') {
            path += '/';
        }
        path += name;
        errno = 0;
        p_arcFile_->writeFile(path.c_str());
        note = " The record was saved to " + path + " instead.";
        return true;
    } catch (const Exc& e) {
        const int err = errno;
        note = " It could not be saved to " + path + " either: " + withCause(e.getMessage(), err);
    } catch (...) {
        note = " It could not be saved to " + path + " either.";
    }
    return false;
}

void PollScanner::warnArcSaveFailed(const std::string& folder, const std::string& text)
{
    // A transient can be announced by every batch: one warning per folder until a record is saved.
    if (arcWarnedFolder_ && *arcWarnedFolder_ == folder) {
        return;
    }
    arcWarnedFolder_ = folder;
    QTXMngr::getInstance()->postWarningText(text);
}

void PollScanner::reportArcLost(const std::string& text)
{
    ++arcLost_;
    std::string full = text;
    if (!full.empty() && full.back() != '.') {
        full += '.';
    }
    full += " Transient records lost in this scan: " + std::to_string(arcLost_) + ".";
    QTXMngr::getInstance()->postWarningText(QTXMngr::WARNING_ARC_RECORDS_LOST, full);
}
