/*
 * Supplies the default profile of the records by forwarding to AppProfile::application().
 */
#include "qtx2gui/source/regopts/Persistent.h"

#include "qtx2gui/platform/registry/AppProfile.h"

AppProfile& Persistent::applicationProfile()
{
    return AppProfile::application();
}
