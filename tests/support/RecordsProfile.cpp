/*
 * Routes the records' choice of profile through one atomic pointer, looked up afresh at each call.
 */
#include "support/RecordsProfile.h"

#include <atomic>

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/source/regopts/Persistent.h"

namespace {

std::atomic<AppProfile*> g_recordsProfile{nullptr};

}  // namespace

void recordsprofile::set(AppProfile* p_profile)
{
    // Only the address is kept, so the profile must outlive its use by the records.
    g_recordsProfile.store(p_profile);
}

AppProfile& Persistent::applicationProfile()
{
    // Read once, so a concurrent set(nullptr) cannot slip between the test and the dereference.
    AppProfile* p_profile = g_recordsProfile.load();
    return p_profile != nullptr ? *p_profile : AppProfile::application();
}
