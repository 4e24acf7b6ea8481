#include "qtx2gui/source/regopts/AppInstanceOpts.h"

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
