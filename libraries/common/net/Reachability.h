#pragma once

// The check that a host answers, run by Socket::connect before a TCP connect is tried: the exit code
// of its probe, 0 when the host is reachable; anything else fails the connect with "TCP/IP Client not
// found". The program's check is pingHost, defined in a file of its own (HostReachable.cpp) that a
// program linking a definition of its own goes without.
int checkReachable(const char* host);

// Runs the system's "ping -c 1 -W 1 <host>" (no shell; its output discarded) and waits for it at
// most PING_WAIT_MS. Returns ping's exit code; PING_STILL_RUNNING when it has not ended by then (it
// is then ended and reaped); 0 when no ping program can be started or its exit code cannot be read,
// so that the connection goes ahead.
int pingHost(const char* host);

constexpr int PING_WAIT_MS = 200;
constexpr int PING_STILL_RUNNING = 259;
