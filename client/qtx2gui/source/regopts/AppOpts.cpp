/*
 * Loads and saves one flag: a stored 2 is returned as 2, held as true and written back as 1.
 */
#include "qtx2gui/source/regopts/AppOpts.h"

#include "qtx2gui/source/regopts/StoredValues.h"

AppOpts::AppOpts() : Persistent("AppOpts") {}

int AppOpts::loadIsTL()
{
    const int value = getProfileInt("IsTL", 0);
    IsTL_ = value != 0;
    return value;
}

bool AppOpts::saveIsTL()
{
    return writeProfileBool("IsTL", IsTL_);
}

StoredSection AppOpts::storedValues()
{
    return {"AppOpts", true, {flagValue("IsTL", "application", "tool link")}, {}};
}
