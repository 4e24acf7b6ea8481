// The poll period's sleeps of the scan loops, counted. PollSleeps.cpp, linked into a test program, defines the
// scanner's sleep between two requests for that whole program: the same interruptible sleep, counted.
#pragma once

namespace pollsleeps {

// How many poll periods the scan loops of this program have slept through so far.
int count();

}  // namespace pollsleeps
