#pragma once

// The check that a host answers before a TCP connect is tried. A check returns the exit code of
// its probe: 0 means reachable, anything else fails the connect with "TCP/IP Client not found".
using ReachabilityCheck = int (*)(const char* host);

// The default check: runs the system's "ping -c 1 -W 1 <host>" (no shell; its output discarded)
// and waits for it at most PING_WAIT_MS. Returns ping's exit code; PING_STILL_RUNNING when it has
// not ended by then (it is then ended and reaped); 0 when no ping program can be started or its
// exit code cannot be read, so that the connection goes ahead.
int pingHost(const char* host);

constexpr int PING_WAIT_MS = 200;
constexpr int PING_STILL_RUNNING = 259;

// Replaces the check that Socket::connect runs (null restores pingHost) and returns the previous
// one. Tests use it so as not to depend on ICMP.
ReachabilityCheck setReachabilityCheck(ReachabilityCheck check);
ReachabilityCheck getReachabilityCheck();
