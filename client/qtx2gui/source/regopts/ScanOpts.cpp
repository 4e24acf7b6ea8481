#include "qtx2gui/source/regopts/ScanOpts.h"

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
