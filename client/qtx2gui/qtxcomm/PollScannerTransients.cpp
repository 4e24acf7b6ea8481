// Transient (arc) records: when a dataset announces one, the scan downloads the records the receiver
// holds through the manager's archive client, writes each as a CSV file when the user asked for it,
// clears the receiver's status and lets the analyzer announce the event to the document.
#include <cerrno>
#include <cstring>
#include <optional>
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
    arcKeptElsewhere_ = 0;
    QTXMngr::getInstance()->setTransientOutcome("");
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
    std::optional<std::string> outcome = std::string();
    if (cfg.isSaveDataEn()) {
        int n = 0;
        int written = 0;
        arcFate_.clear();
        try {
            n = p_archive->getNumPending();
            getNotifier().postStatusText(IDS_DOWNLOADING);
            while (written < n && abort_.load() == 0 && saveTransientFile(&cfg)) {
                ++written;
            }
            saved = written == n;
            // A stop that came before any record was tried leaves what the last download said.
            if (written == 0 && arcFate_.empty() && abort_.load() != 0 &&
                !QTXMngr::getInstance()->getTransientOutcome().empty()) {
                outcome.reset();
            } else {
                outcome = transientOutcome(n, written);
            }
        } catch (const std::exception& e) {
            outcome = "The transient records could not be read from the receiver: " + std::string(e.what());
        } catch (...) {
            outcome = "The transient records could not be read from the receiver.";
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
    if (outcome) {
        QTXMngr::getInstance()->setTransientOutcome(*outcome);
    }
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
            arcFate_ = "No transient folder is set: the record was not saved and stays on the receiver.";
            return false;
        }
        if (p_arcFile_ == nullptr) {
            p_arcFile_ = new ArcCSVFile(ARC_FILE_SAMPLES);
        }
        if (!QTXMngr::getInstance()->getArchiveClient()->readNext(p_arcFile_)) {
            arcFate_ =
                "The receiver did not hand the record over: it was not saved and stays on the receiver.";
            return false;  // refused: the record stays on the receiver
        }
        name = makeArcFileName(-1, p_arcFile_->getHeader()) + ".csv";
        path = folder + "/" + name;
        errno = 0;
        p_arcFile_->writeFile(path.c_str());
        // The folder takes records again: its notice is over.
        if (arcWarnedFolder_) {
            arcWarnedFolder_.reset();
            QTXMngr::getInstance()->withdrawNotice(QTXMngr::NOTICE_TRANSIENT_FOLDER);
        }
        arcFate_.clear();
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
        arcFate_ = text;
        warnArcSaveFailed(folder, text, false);
        return;
    }
    // The record is off the receiver: kept elsewhere, where the folder's warning says once; or lost, which is
    // told every time.
    std::string note;
    if (keepElsewhere(name, note)) {
        arcFate_ = "The record could not be saved to your specified location." + note;
        warnArcSaveFailed(folder, text + note, true);
    } else {
        arcFate_ = "The record is lost: it could not be saved to your specified location." + note;
        reportArcLost(text + note);
    }
}

std::string PollScanner::transientOutcome(int pending, int written) const
{
    if (written == pending) {
        return "Data saved to your specified location on disk.";
    }
    std::string text;
    if (written > 0) {
        text = std::to_string(written) + " of " + std::to_string(pending) +
               " records saved to your specified location on disk. ";
    }
    // Nothing failed: the capture's stop ended the download.
    if (arcFate_.empty()) {
        return text +
               "The capture was stopped before the other records were saved: they stay on the receiver.";
    }
    return text + arcFate_;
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
            note = " It could not be saved to " + path + " either: " + SaveFileOpts::rootDirRefusal(path);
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

void PollScanner::warnArcSaveFailed(const std::string& folder, const std::string& text, bool keptElsewhere)
{
    // A transient can be announced by every batch: a failure that read nothing is told once per folder until a
    // record is saved; a record kept elsewhere raises the count, which the one notice shows in place.
    if (keptElsewhere) {
        ++arcKeptElsewhere_;
    } else if (arcWarnedFolder_ && *arcWarnedFolder_ == folder) {
        return;
    }
    arcWarnedFolder_ = folder;
    std::string full = text;
    if (arcKeptElsewhere_ > 0) {
        full += " Transient records kept outside their folder in this scan: " +
                std::to_string(arcKeptElsewhere_) + ".";
    }
    QTXMngr::getInstance()->postNotice(QTXMngr::NOTICE_TRANSIENT_FOLDER, full);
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
