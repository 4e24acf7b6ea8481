/*
 * Supplies loopbackHostName from the installed resolver, or else from the local host's
 * InetAddress. An exception thrown by the resolver reaches the caller.
 */
#include "support/LoopbackName.h"

#include <utility>

#include "common/net/InetAddress.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "support/HookSlot.h"

namespace {

HookSlot<loopbackname::Resolver>& testResolver()
{
    static HookSlot<loopbackname::Resolver> slot;
    return slot;
}

}  // namespace

loopbackname::Resolver loopbackname::setResolver(Resolver resolver)
{
    return testResolver().swap(std::move(resolver));
}

std::string loopbackHostName()
{
    if (const loopbackname::Resolver resolver = testResolver().get())
        return resolver();
    const InetAddress local = InetAddress::getLocalHost();
    const char* name = local.getHostName();
    // A null name becomes an empty string, since std::string must not be built from null.
    return name != nullptr ? name : "";
}
