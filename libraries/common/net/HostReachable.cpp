/*
 * Passes the host to pingHost and returns its result code unchanged.
 */
#include "common/net/Reachability.h"

int checkReachable(const char* host)
{
    return pingHost(host);
}
