#pragma once

#include "qtx2gui/source/regopts/Persistent.h"

struct StoredSection;

// The common base of the spectral search (sweep) and time-domain option records: each has a fixed section
// named after its class, and set-defaults, load, save and copy operations. A new record holds its defaults
// and has not read the profile.
class SpectralOpts : public Persistent {
public:
    explicit SpectralOpts(const char* name);

    virtual void setDefaults() = 0;
    // Nothing in the base.
    virtual void load();
    // Nothing in the base; false when the store refused.
    virtual bool save();
};

// The peak locator: how many peaks to report ("NumPeaks", default 10) and the peak threshold
// ("PeakThreshold", default 3.0): the rise above the last trough that opens a peak and the fall below the
// peak that closes it.
class PeakLocatorOpts : public SpectralOpts {
public:
    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();
    PeakLocatorOpts();
    PeakLocatorOpts(const PeakLocatorOpts& other);

    void setDefaults() override;
    void load() override;
    bool save() override;
    virtual void copy(const PeakLocatorOpts& other);

    int getNumPeaks() const { return NumPeaks_; }
    void setNumPeaks(int n) { NumPeaks_ = n; }
    double getPeakThreshold() const { return PeakThreshold_; }
    void setPeakThreshold(double threshold) { PeakThreshold_ = threshold; }

private:
    int NumPeaks_ = 10;
    double PeakThreshold_ = 3.0;
};

// Smoothing of a sweep trace: on ("IsEnabled", default 1), half-window in points ("WinSize", default 1)
// and passes ("NumPasses", default 1).
class SmoothingOpts : public SpectralOpts {
public:
    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();
    SmoothingOpts();
    SmoothingOpts(const SmoothingOpts& other);

    void setDefaults() override;
    void load() override;
    bool save() override;
    virtual void copy(const SmoothingOpts& other);

    bool isEnabled() const { return IsEnabled_; }
    void setEnabled(bool enabled) { IsEnabled_ = enabled; }
    int getWinSize() const { return WinSize_; }
    void setWinSize(int points) { WinSize_ = points; }
    int getNumPasses() const { return NumPasses_; }
    void setNumPasses(int passes) { NumPasses_ = passes; }

private:
    bool IsEnabled_ = true;
    int WinSize_ = 1;
    int NumPasses_ = 1;
};

// Averaging over successive sweeps: on ("IsEnabled", default 0) and the number of sweeps averaged
// ("WinSize", default 0; the setter caps it at 100).
class SweepAvgOpts : public SpectralOpts {
public:
    static constexpr int MAX_WIN_SIZE = 100;

    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();
    SweepAvgOpts();
    SweepAvgOpts(const SweepAvgOpts& other);

    void setDefaults() override;
    void load() override;
    bool save() override;
    virtual void copy(const SweepAvgOpts& other);

    bool isEnabled() const { return IsEnabled_; }
    void setEnabled(bool enabled) { IsEnabled_ = enabled; }
    int getWinSize() const { return WinSize_; }
    void setWinSize(int sweeps);

private:
    bool IsEnabled_ = false;
    int WinSize_ = 0;
};
