/*
 * Gives the local host's name, or an empty string without one.
 */
#include "qtx2gui/source/regopts/ConnectionOpts.h"

#include "common/net/InetAddress.h"

std::string loopbackHostName()
{
    const InetAddress local = InetAddress::getLocalHost();
    const char* name = local.getHostName();
    return name != nullptr ? name : "";
}
