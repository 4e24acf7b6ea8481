#include "qtx2gui/source/regopts/AppInstanceOpts.h"

#include "qtx2gui/source/regopts/StoredValues.h"

namespace {
const char* const SECTION = "AppInstanceOpts";
const char* const KEY = "AppInstancesCode";
}  // namespace

AppInstanceOpts::AppInstanceOpts()
{
    setPlainSection(SECTION);
}

int32_t AppInstanceOpts::getAppInstancesCode()
{
    load();
    return AppInstancesCode_;
}

bool AppInstanceOpts::setAppInstancesCode(int32_t mask)
{
    AppInstancesCode_ = mask;
    return save();
}

void AppInstanceOpts::load()
{
    AppInstancesCode_ = getProfileInt(KEY, 0);
}

bool AppInstanceOpts::save()
{
    return writeProfileInt(KEY, AppInstancesCode_);
}

StoredSection AppInstanceOpts::storedValues()
{
    // One bit per slot.
    static const ValueRange MASK{"instance table", "running instances", 0, (1 << MAX_INSTANCES) - 1,
                                 betweenWarning};
    return {SECTION, false, {wholeValue(KEY, MASK)}, {}};
}
