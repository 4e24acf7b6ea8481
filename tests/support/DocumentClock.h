// The clock of the capture windows' display timers, as a test program has it. DocumentClock.cpp, linked into a
// test program, defines the windows' clock for that whole program: the steady clock (the program's own) until a
// test gives a clock it steps itself.
#pragma once

#include <cstdint>

namespace documentclock {

// Milliseconds.
using Clock = int64_t (*)();

// From now on the display timers read `clock` (null: the steady clock). Returns the clock given before.
Clock setClock(Clock clock);

}  // namespace documentclock
