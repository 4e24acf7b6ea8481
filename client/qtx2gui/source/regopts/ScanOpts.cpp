/*
 * Reads and writes the two scan flags in the section whose name the derived record gives the
 * constructor.
 */
#include "qtx2gui/source/regopts/ScanOpts.h"

#include "qtx2gui/source/regopts/StoredValues.h"

ScanOpts::ScanOpts(const char* name) : Persistent(name) {}

void ScanOpts::load()
{
    ReadScope scope(*this);
    IsContinuousScan_ = getProfileBool("IsContinuousScan", true);
    IsAutoResetTrigger_ = getProfileBool("IsAutoResetTrigger", false);
}

bool ScanOpts::save()
{
    WriteScope scope(*this);
    writeProfileBool("IsContinuousScan", IsContinuousScan_);
    writeProfileBool("IsAutoResetTrigger", IsAutoResetTrigger_);
    return scope.commit();
}

// Appends to the caller's section, so a derived record can declare values of its own beside these;
// the keys must match those in load and save.
void ScanOpts::addStoredValues(StoredSection& section, const char* page)
{
    section.values.push_back(flagValue("IsContinuousScan", page, "continuous"));
    section.values.push_back(flagValue("IsAutoResetTrigger", page, "auto-reset"));
}
