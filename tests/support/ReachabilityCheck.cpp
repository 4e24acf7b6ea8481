/*
 * Holds the current check in one atomic pointer, which tests exchange and connects read.
 */
#include "support/ReachabilityCheck.h"

#include <atomic>

#include "common/net/Reachability.h"

namespace {

std::atomic<ReachabilityCheck> g_check{&pingHost};

}  // namespace

ReachabilityCheck setReachabilityCheck(ReachabilityCheck check)
{
    // Null is stored as pingHost, so checkReachable can call the pointer untested.
    return g_check.exchange(check != nullptr ? check : &pingHost);
}

int checkReachable(const char* host)
{
    return g_check.load()(host);
}
