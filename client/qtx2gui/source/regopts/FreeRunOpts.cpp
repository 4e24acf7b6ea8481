/*
 * Keeps the settings of a free-run acquisition, adding five values to the scan flags that ScanOpts
 * loads and saves in the same section. A new object reads the profile while it is constructed,
 * whereas a copy takes its values from the other object. The sample count handed to a scan is
 * derived from the continuous flag and the stored number of datasets.
 */
#include "qtx2gui/source/regopts/FreeRunOpts.h"

#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/TrackingRules.h"

namespace {
const char* const FREE_RUN_SECTION = "FreeRunOpts";
}  // namespace

FreeRunOpts::FreeRunOpts() : ScanOpts(FREE_RUN_SECTION)
{
    setDefaults();
    // The call names its class because an override in a derived class is not reached during
    // construction; such a class has to load its own values.
    FreeRunOpts::load();
}

FreeRunOpts::FreeRunOpts(const FreeRunOpts& other) : ScanOpts(FREE_RUN_SECTION)
{
    // IsAutoResetTrigger is not among the copied values, so here it keeps what the ScanOpts
    // constructor gave it.
    copy(other);
}

void FreeRunOpts::setDefaults()
{
    NumSamples_ = 1000;
    AvgPowerTime_ = 10;
    DisplayDataRate_ = 50;
    NumDSPerPoll_ = 0;
    trkDataViaRS232En_ = 0;
}

void FreeRunOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    ScanOpts::load();
    NumSamples_ = getProfileIntInRange("NumSamples", 1000, FREE_RUN_DATASETS);
    AvgPowerTime_ = getProfileIntInRange("AvgPowerTime", 10, FREE_RUN_AVG_POWER_TIME);
    DisplayDataRate_ = getProfileIntInRange("DisplayDataRate", 50, FREE_RUN_DISPLAY_RATE);
    NumDSPerPoll_ = getDeclaredInt("NumDSPerPoll", 0);
    trkDataViaRS232En_ = getProfileInt("trkDataViaRS232En", 0);
}

bool FreeRunOpts::save()
{
    WriteScope scope(*this);
    // The base writes its flags inside the scope opened above; the result of save is that of the
    // commit at the end.
    ScanOpts::save();
    writeProfileInt("NumSamples", NumSamples_);
    writeProfileInt("AvgPowerTime", AvgPowerTime_);
    writeProfileInt("DisplayDataRate", DisplayDataRate_);
    writeProfileInt("NumDSPerPoll", NumDSPerPoll_);
    writeProfileInt("trkDataViaRS232En", trkDataViaRS232En_);
    return scope.commit();
}

void FreeRunOpts::copy(const FreeRunOpts& other)
{
    if (&other == this) {
        return;
    }
    IsContinuousScan_ = other.IsContinuousScan_;
    NumSamples_ = other.NumSamples_;
    AvgPowerTime_ = other.AvgPowerTime_;
    DisplayDataRate_ = other.DisplayDataRate_;
    NumDSPerPoll_ = other.NumDSPerPoll_;
    trkDataViaRS232En_ = other.trkDataViaRS232En_;
}

uint32_t FreeRunOpts::getScanSampleCount() const
{
    // With NumSamples_ at 1000, a scan that is not continuous gets 1000. The count must not be
    // negative: the cast would turn -1 into 4294967295.
    return IsContinuousScan_ ? CONTINUOUS_SAMPLE_COUNT : static_cast<uint32_t>(NumSamples_);
}

std::string FreeRunOpts::readAutoSave(bool& autoSave)
{
    setSection("SaveFileOpts");
    autoSave = getProfileBool("IsAsEn", false);
    std::string root = getProfileString("RootDir");
    // Reads go to the section currently set. Without this step, a later load or save of the record
    // would work on "SaveFileOpts".
    setSection(FREE_RUN_SECTION);
    return root;
}

StoredSection FreeRunOpts::storedValues()
{
    // Stored and copied only: a count of datasets per poll no larger than the free run's.
    static const ValueRange PER_POLL{"Free Run", "datasets per poll", 0, FREE_RUN_DATASETS.max,
                                     betweenWarning};
    StoredSection section{
        FREE_RUN_SECTION,
        true,
        {wholeValue("NumSamples", FREE_RUN_DATASETS), wholeValue("AvgPowerTime", FREE_RUN_AVG_POWER_TIME),
         wholeValue("DisplayDataRate", FREE_RUN_DISPLAY_RATE), wholeValue("NumDSPerPoll", PER_POLL),
         flagValue("trkDataViaRS232En", "Free Run", "tracking data via RS232")},
        {}};
    ScanOpts::addStoredValues(section, "Free Run");
    return section;
}
