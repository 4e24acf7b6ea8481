#include "support/LoopbackName.h"

#include <mutex>
#include <utility>

#include "common/net/InetAddress.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"

namespace {

std::mutex& resolverMutex()
{
    static std::mutex m;
    return m;
}
loopbackname::Resolver& testResolver()
{
    static loopbackname::Resolver r;
    return r;
}

}  // namespace

loopbackname::Resolver loopbackname::setResolver(Resolver resolver)
{
    std::lock_guard<std::mutex> lock(resolverMutex());
    std::swap(testResolver(), resolver);
    return resolver;
}

std::string loopbackHostName()
{
    loopbackname::Resolver resolver;
    {
        std::lock_guard<std::mutex> lock(resolverMutex());
        resolver = testResolver();
    }
    if (resolver)
        return resolver();
    const InetAddress local = InetAddress::getLocalHost();
    const char* name = local.getHostName();
    return name != nullptr ? name : "";
}
