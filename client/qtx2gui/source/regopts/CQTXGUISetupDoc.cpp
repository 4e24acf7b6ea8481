#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TdRules.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"

namespace {

// A folder of its own below the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "qtx2-setup-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("a scratch folder for the setup could not be made: " +
                                     std::string(std::strerror(errno)));
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

CQTXGUISetupDoc::CQTXGUISetupDoc(SetupFilePrompt& prompt) : prompt_(prompt) {}

SetupResult CQTXGUISetupDoc::saveSetup()
{
    lastError_.clear();
    std::string path;
    if (!prompt_.promptSaveFile(path)) {
        return e_setupCancelled;
    }
    if (path.empty()) {
        lastError_ = "No setup file was named.";
        return e_setupFailed;
    }
    try {
        AppProfile& prof = profile();
        // A profile that nothing has written yet still exports, as an empty key.
        prof.store().createKey(prof.appKey());
        prof.exportProfile(path);
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return e_setupFailed;
    }
    return e_setupDone;
}

SetupLimits setupLimits(int64_t receiverMinFreq, int64_t receiverMaxFreq, int receiverMaxComponents,
                        int receiverMinDisplayRateMs)
{
    return SetupLimits{
        sweepFreqRange(receiverMinFreq, receiverMaxFreq),
        trackingLimits(receiverMinFreq, receiverMaxFreq, receiverMaxComponents, receiverMinDisplayRateMs)};
}

SetupResult CQTXGUISetupDoc::recallSetup(const std::function<bool()>& beforeImport, const SetupLimits& limits)
{
    lastError_.clear();
    std::string path;
    if (!prompt_.promptRecallFile(path)) {
        return e_setupCancelled;
    }
    if (path.empty()) {
        lastError_ = "No setup file was named.";
        return e_setupFailed;
    }
    try {
        lastError_ = refusalOf(path, limits);
    } catch (const std::exception& e) {
        lastError_ = e.what();
    }
    if (!lastError_.empty())
        return e_setupFailed;
    // The import writes the stored options: a store that cannot be written (a full disk, a file-size limit, a
    // folder the program may not write) refuses the recall now, before the data are offered and the captures
    // stopped.
    if (std::string refusal = Persistent::storeWriteRefusal(); !refusal.empty()) {
        lastError_ = "The setup was not recalled: " + refusal;
        return e_setupFailed;
    }
    if (beforeImport && !beforeImport())
        return e_setupCancelled;
    try {
        profile().importProfile(path);
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return e_setupFailed;
    }
    return e_setupDone;
}

std::string CQTXGUISetupDoc::refusalOf(const std::string& path, const SetupLimits& limits)
{
    AppProfile& prof = profile();
    ScratchFolder scratch;
    const std::string prefix = "The setup was not recalled: ";
    // Every value the file holds that the program reads, alone, against what the program stores: a word
    // where a number is kept; after the pages' rules, a number outside its range. A file that cannot be read
    // as a whole throws here, with the line that is wrong.
    RegistryStore fileStore(scratch.path() + "/setup.reg");
    AppProfile fileOnly(fileStore, prof.appKey());
    fileOnly.importProfile(path);
    const std::optional<RegKey> fileValues = fileStore.readKey(prof.appKey());
    if (fileValues)
        if (std::string text = storedValuesRefusal(*fileValues, e_checkKinds); !text.empty())
            return prefix + text;
    const std::string copy = scratch.path() + "/profile.reg";
    prof.store().createKey(prof.appKey());
    prof.exportProfile(copy);
    RegistryStore store(copy);
    AppProfile trial(store, prof.appKey());
    trial.importProfile(path);
    // Only this thread reads the copy: a worker loading its options meanwhile still sees the stored ones.
    Persistent::ThreadProfile scope(trial);
    SweepCfgOpts sweep;
    sweep.load();
    const SweepRefusal refusal = sweepRefusal(sweep.getStoredSweep(), limits.sweep);
    if (refusal.rule != e_sweepValid)
        return prefix + refusal.text;
    // The other pages' rules, in the order of their sheets' tabs.
    // A record's load takes a value outside its page's range as the nearest bound and notes the value: the
    // setup holds it, so the setup is refused, naming the value, its page and the range.
    const auto outOfRange = [&prefix](const Persistent& record) -> std::string {
        if (record.getOutOfRange().empty())
            return {};
        const OutOfRange& found = record.getOutOfRange().front();
        return prefix + recallRefusal(found);
    };
    SweepAvgOpts sweepAvg;
    sweepAvg.load();
    SmoothingOpts smoothing;
    smoothing.load();
    PeakLocatorOpts peaks;
    peaks.load();
    for (const Persistent* p_record : std::initializer_list<const Persistent*>{&sweepAvg, &smoothing, &peaks})
        if (std::string text = outOfRange(*p_record); !text.empty())
            return text;
    AvgExObj avgEx;
    ConfigRecord avgExRecord;
    avgExRecord.load(avgEx);
    if (std::string text = outOfRange(avgExRecord); !text.empty())
        return text;
    DeeSegmentList deembed;
    deembed.load();
    if (std::string text = outOfRange(deembed); !text.empty())
        return text;
    TriggerOpts trigger;
    trigger.load();
    if (std::string text = outOfRange(trigger); !text.empty())
        return text;
    if (std::string text = stepListRefusal(trigger.getStoredSteps()); !text.empty())
        return prefix + text;
    // The frequency selection page's rules name the fundamentals and states as stored, in its own words, before
    // the ranges the load holds the configuration's numbers to.
    StdCfgObj asStored;
    loadRecord(STD_CFG_SECTION, asStored);
    const FundamentalsCheck fundamentals = checkFundamentals(
        *asStored.attr(), limits.tracking.minHz, limits.tracking.maxHz, limits.tracking.maxComponents);
    if (fundamentals.code != 0)
        return prefix + fundamentals.text;
    if (std::string text = storedStatesRefusal(*asStored.attr()); !text.empty())
        return prefix + text;
    StdCfgObj tracking;
    ConfigRecord trackingRecord;
    trackingRecord.load(tracking);
    if (std::string text = outOfRange(trackingRecord); !text.empty())
        return text;
    FreeRunOpts freeRun;
    freeRun.load();
    if (std::string text = outOfRange(freeRun); !text.empty())
        return text;
    if (std::string text = displayRateRefusal(normalizeDisplayDataRate(freeRun.getDisplayDataRate()),
                                              limits.tracking.minDisplayRateMs);
        !text.empty())
        return prefix + text;
    ArcCfgObj arc;
    ConfigRecord arcRecord;
    arcRecord.load(arc);
    if (std::string text = outOfRange(arcRecord); !text.empty())
        return text;
    TdCfgOpts td;
    td.load();
    if (std::string text = outOfRange(td); !text.empty())
        return text;
    // The load holds the fundamental within the widest receiver's range; this receiver's may be narrower.
    const ValueRange tdFund = tdFundamentalRange(limits.tracking.minHz, limits.tracking.maxHz);
    if (const uint32_t freq = td.getTdCfgObj().getFundamentalFreq(0); freq != 0 && !tdFund.holds(freq)) {
        OutOfRange found;
        found.range = tdFund;
        found.key = "Td.Fund1.Freq";
        found.stored = freq;
        return prefix + recallRefusal(found);
    }
    GraphOpts timePlot;
    timePlot.setSection(TIME_GRAPH_OPTS_SECTION);
    timePlot.setPointRange(&TIME_PLOT_POINTS);
    timePlot.load();
    GraphOpts smithChart;
    smithChart.setSection(SMITH_CHART_OPTS_SECTION);
    smithChart.setPointRange(&SMITH_CHART_POINTS);
    smithChart.load();
    for (const Persistent* p_record : std::initializer_list<const Persistent*>{&timePlot, &smithChart})
        if (std::string text = outOfRange(*p_record); !text.empty())
            return text;
    SaveFileOpts files;
    files.load();
    if (!SaveFileOpts::isUsableRootDir(files.getRootDir()))
        return prefix + "its auto-save folder " + files.getRootDir() +
               " has a \".\" or \"..\" level, which the file options refuse.";
    if (fileValues)
        if (std::string text = storedValuesRefusal(*fileValues, e_checkRanges); !text.empty())
            return prefix + text;
    return {};
}
