#pragma once

#include "qtx2gui/source/regopts/Persistent.h"

struct StoredSection;

// The two flags of every scan, kept in the section of the derived record: "IsContinuousScan" (default 1:
// the scan runs until stopped) and "IsAutoResetTrigger" (default 0: a trigger event that outlasts its
// longest time ends and the triggered scan stops; set, the scan goes on). Both false after construction.
class ScanOpts : public Persistent {
public:
    // The two flags, as the section of a derived record declares them.
    static void addStoredValues(StoredSection& section, const char* page);

    explicit ScanOpts(const char* name);

    virtual void load();
    // False when the store refused.
    virtual bool save();

    bool isContinuousScan() const { return IsContinuousScan_; }
    void setContinuousScan(bool continuous) { IsContinuousScan_ = continuous; }
    bool isAutoResetTrigger() const { return IsAutoResetTrigger_; }
    void setAutoResetTrigger(bool autoReset) { IsAutoResetTrigger_ = autoReset; }

protected:
    bool IsContinuousScan_ = false;
    bool IsAutoResetTrigger_ = false;
};
