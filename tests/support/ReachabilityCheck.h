// The reachability check that a TCP connect runs first, as a test program has it. ReachabilityCheck.cpp, linked
// into a test program, defines checkReachable for that whole program: the system's ping (the program's own
// check) until a test gives another, so that a test does not depend on ICMP.
#pragma once

// The exit code of a check's probe: 0 means reachable.
using ReachabilityCheck = int (*)(const char* host);

// From now on a connect runs `check` (null: the system's ping again). Returns the check given before.
ReachabilityCheck setReachabilityCheck(ReachabilityCheck check);
