#pragma once

#include <cstdint>
#include <string>

#include "qtx2gui/source/regopts/ScanOpts.h"

struct StoredSection;

// The free-run acquisition (section "FreeRunOpts"): datasets of a scan that is not continuous, the
// average-power time in seconds, the poll period in ms and two tracking transfer settings that are stored
// and copied only.
class FreeRunOpts : public ScanOpts {
public:
    // getScanSampleCount of a continuous scan: the pattern the capture document reads as "no limit".
    static constexpr uint32_t CONTINUOUS_SAMPLE_COUNT = 3888000000u;

    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();

    // Defaults, then the stored options.
    FreeRunOpts();
    // A copy of other; the profile is not read.
    FreeRunOpts(const FreeRunOpts& other);

    // The five values of the record (the scan flags stay).
    void setDefaults();
    void load() override;
    bool save() override;
    // IsContinuousScan and the five values; IsAutoResetTrigger stays. Nothing for the record itself.
    virtual void copy(const FreeRunOpts& other);

    int getNumSamples() const { return NumSamples_; }
    void setNumSamples(int n) { NumSamples_ = n; }
    int getAvgPowerTime() const { return AvgPowerTime_; }
    void setAvgPowerTime(int seconds) { AvgPowerTime_ = seconds; }
    int getDisplayDataRate() const { return DisplayDataRate_; }
    void setDisplayDataRate(int ms) { DisplayDataRate_ = ms; }
    int getTrkDataViaRS232En() const { return trkDataViaRS232En_; }
    void setTrkDataViaRS232En(int enabled) { trkDataViaRS232En_ = enabled; }

    // CONTINUOUS_SAMPLE_COUNT for a continuous scan, else NumSamples.
    uint32_t getScanSampleCount() const;

    // The auto-save settings of the file-saving options: "IsAsEn" (default 0) into autoSave, and the root
    // folder "RootDir" (default empty) as the result. The record's own section is kept.
    std::string readAutoSave(bool& autoSave);

private:
    // Tests read the state through a peer of their own.
    friend struct OptsPeer;

    int32_t NumSamples_ = 1000;
    int32_t AvgPowerTime_ = 10;
    int32_t DisplayDataRate_ = 50;
    int32_t NumDSPerPoll_ = 0;
    int32_t trkDataViaRS232En_ = 0;
};
