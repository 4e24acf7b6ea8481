/*
 * Keeps the peak locator, smoothing and sweep averaging settings, each record in a profile section
 * of its own. A record starts from its defaults, and load replaces them with the stored values.
 * Setters and copy change only the fields in memory, so a change reaches the profile when save
 * commits its write scope. The ranges that load applies are the ones storedValues declares for the
 * check of a stored configuration.
 */
#include "qtx2gui/source/regopts/SpectralOpts.h"

#include <algorithm>

#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/StoredValues.h"

SpectralOpts::SpectralOpts(const char* name) : Persistent(name) {}

void SpectralOpts::load() {}

// True, since the base writes nothing that a store could refuse.
bool SpectralOpts::save()
{
    return true;
}

PeakLocatorOpts::PeakLocatorOpts() : SpectralOpts("PeakLocatorOpts")
{
    PeakLocatorOpts::setDefaults();
}

// The base is built anew from the section name instead of being copied from the other record; copy
// then takes over the option values alone.
PeakLocatorOpts::PeakLocatorOpts(const PeakLocatorOpts& other) : SpectralOpts("PeakLocatorOpts")
{
    copy(other);
}

void PeakLocatorOpts::setDefaults()
{
    NumPeaks_ = 10;
    PeakThreshold_ = 3.0;
}

void PeakLocatorOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    NumPeaks_ = getProfileIntInRange("NumPeaks", 10, PEAK_COUNT);
    // The range check is a separate step here, on the number already read, and is given the key as
    // well as the range.
    PeakThreshold_ = holdInRange("PeakThreshold", getProfileDouble("PeakThreshold", 3.0), PEAK_THRESHOLD);
}

bool PeakLocatorOpts::save()
{
    WriteScope scope(*this);
    writeProfileInt("NumPeaks", NumPeaks_);
    writeProfileDouble("PeakThreshold", PeakThreshold_);
    return scope.commit();
}

void PeakLocatorOpts::copy(const PeakLocatorOpts& other)
{
    if (&other != this) {
        NumPeaks_ = other.NumPeaks_;
        PeakThreshold_ = other.PeakThreshold_;
    }
}

SmoothingOpts::SmoothingOpts() : SpectralOpts("SmoothingOpts")
{
    SmoothingOpts::setDefaults();
}

SmoothingOpts::SmoothingOpts(const SmoothingOpts& other) : SpectralOpts("SmoothingOpts")
{
    copy(other);
}

// These values are repeated as the fallbacks in load, so a default must be changed in both places.
void SmoothingOpts::setDefaults()
{
    IsEnabled_ = true;
    WinSize_ = 1;
    NumPasses_ = 1;
}

void SmoothingOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    IsEnabled_ = getProfileBool("IsEnabled", true);
    WinSize_ = getProfileIntInRange("WinSize", 1, SMOOTHING_WINDOW);
    NumPasses_ = getProfileIntInRange("NumPasses", 1, SMOOTHING_PASSES);
}

bool SmoothingOpts::save()
{
    WriteScope scope(*this);
    writeProfileBool("IsEnabled", IsEnabled_);
    writeProfileInt("WinSize", WinSize_);
    writeProfileInt("NumPasses", NumPasses_);
    return scope.commit();
}

void SmoothingOpts::copy(const SmoothingOpts& other)
{
    if (&other != this) {
        IsEnabled_ = other.IsEnabled_;
        WinSize_ = other.WinSize_;
        NumPasses_ = other.NumPasses_;
    }
}

SweepAvgOpts::SweepAvgOpts() : SpectralOpts("SweepAvgOpts")
{
    SweepAvgOpts::setDefaults();
}

SweepAvgOpts::SweepAvgOpts(const SweepAvgOpts& other) : SpectralOpts("SweepAvgOpts")
{
    copy(other);
}

void SweepAvgOpts::setDefaults()
{
    IsEnabled_ = false;
    WinSize_ = 0;
}

void SweepAvgOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    IsEnabled_ = getProfileBool("IsEnabled", false);
    WinSize_ = getProfileIntInRange("WinSize", 0, SWEEPS_TO_AVERAGE);
}

bool SweepAvgOpts::save()
{
    WriteScope scope(*this);
    writeProfileBool("IsEnabled", IsEnabled_);
    writeProfileInt("WinSize", WinSize_);
    return scope.commit();
}

void SweepAvgOpts::copy(const SweepAvgOpts& other)
{
    if (&other != this) {
        IsEnabled_ = other.IsEnabled_;
        WinSize_ = other.WinSize_;
    }
}

// Caps the top end only: 250 becomes 100, while 40 stays 40. load and copy assign the field
// directly and do not pass through here.
void SweepAvgOpts::setWinSize(int sweeps)
{
    WinSize_ = std::min(sweeps, MAX_WIN_SIZE);
}

// The last, empty list is the section's property bag: this record keeps plain values only.
StoredSection PeakLocatorOpts::storedValues()
{
    return {"PeakLocatorOpts",
            true,
            {wholeValue("NumPeaks", PEAK_COUNT), realValue("PeakThreshold", PEAK_THRESHOLD)},
            {}};
}

StoredSection SmoothingOpts::storedValues()
{
    return {"SmoothingOpts",
            true,
            {flagValue("IsEnabled", "Smoothing", "smoothing"), wholeValue("WinSize", SMOOTHING_WINDOW),
             wholeValue("NumPasses", SMOOTHING_PASSES)},
            {}};
}

// The flag carries a page and a wording instead of a range, because its range is fixed at 0 to 1.
StoredSection SweepAvgOpts::storedValues()
{
    return {"SweepAvgOpts",
            true,
            {flagValue("IsEnabled", "Averaging", "averaging"), wholeValue("WinSize", SWEEPS_TO_AVERAGE)},
            {}};
}
