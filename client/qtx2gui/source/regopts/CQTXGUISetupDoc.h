#pragma once

#include <functional>
#include <string>

#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/SweepRules.h"
#include "qtx2gui/source/regopts/TrackingRules.h"

// Asks the user for a setup file. The setup dialog implements it; tests answer it themselves.
// The connected receiver's limits that the option pages check a setup against.
struct SetupLimits {
    SweepFreqRange sweep;
    TrackingLimits tracking;
};
// From the receiver's frequency range, frequency components and minimum display data rate, as the pages
// take them.
SetupLimits setupLimits(int64_t receiverMinFreq, int64_t receiverMaxFreq, int receiverMaxComponents,
                        int receiverMinDisplayRateMs);

class SetupFilePrompt {
public:
    virtual ~SetupFilePrompt() = default;
    // A file to write a setup into (overwriting asked about, ".reg" appended when missing); false when the
    // user cancelled.
    virtual bool promptSaveFile(std::string& path) = 0;
    // An existing setup file to recall; false when the user cancelled.
    virtual bool promptRecallFile(std::string& path) = 0;
};

// What a setup command came to.
enum SetupResult {
    e_setupCancelled = 0,  // the user cancelled the prompt; nothing ran
    e_setupDone = 1,  // the setup was written or recalled
    e_setupFailed = 2  // the export or import failed; getLastError tells why
};

// A setup: the program's whole profile key ("HKEY_CURRENT_USER\Software\Marn\QTX2_GUI", every instance's
// options and the shared sections) in one registry file. A save writes what the records last stored; a
// recall imports every value the file holds in one transaction, or nothing when the file cannot be read
// as a whole. Paths may be of any length and hold blanks; no command line is run.
class CQTXGUISetupDoc : public Persistent {
public:
    explicit CQTXGUISetupDoc(SetupFilePrompt& prompt);

    SetupResult saveSetup();
    // After e_setupDone the caller reloads the options it holds. The file is first imported into a copy of
    // the profile and its options read there: a setup that the option pages would refuse fails, told with
    // the page's own warning, and leaves the profile as it was (a word where it keeps a number, named with
    // what is stored; a sweep that breaks a rule of the Sweep page
    // within the receiver's range; more sweeps to average than the averaging page takes; a fixed averaging
    // window or a step list that the tracking sheet refuses; fundamentals, harmonics or intermodulation
    // products that the frequency selection page refuses within `limits`; multi-level states whose delays,
    // durations or pulse period that page refuses; a free-run dataset count, average power time or display data
    // rate outside the free run page's range, or a display data rate below the receiver's minimum; a
    // pre-trigger dataset count outside the trigger page's range; enabled
    // transient detection with a sample period, arc length or minimum ADC level that the transient detection
    // page refuses; a time scale, trigger time or pre-trigger delay that the time-domain view option pages
    // refuse; a value outside the range the averaging, smoothing, peak locator, time plot or Smith chart page
    // accepts; a capture folder with a "." or ".." level; any other value outside the range that the catalogue
    // of stored values gives it, StoredValues.h). Values and sections the program does not read (kept by
    // another version or installation) are imported with the rest and read by nothing. Then `beforeImport`,
    // when given, is asked; false
    // cancels the recall (e_setupCancelled) with nothing changed. What that page only warns of (trigger
    // frequencies that are no fundamentals, an auto-save folder short of room) the caller tells after the
    // recall.
    SetupResult recallSetup(const std::function<bool()>& beforeImport = {},
                            const SetupLimits& limits = SetupLimits());

    // The cause of the last e_setupFailed; empty otherwise.
    const std::string& getLastError() const { return lastError_; }

private:
    // Why the options refuse the profile as it would stand after importing the file; empty when taken.
    std::string refusalOf(const std::string& path, const SetupLimits& limits);

    SetupFilePrompt& prompt_;
    std::string lastError_;
};
