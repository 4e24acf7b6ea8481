// The clock that paces the capture views' drawing of data to frames, as a test program has it. FrameClock.cpp,
// linked into a test program, defines the views' frame clock for that whole program: the steady clock (the
// program's own) until a test gives a clock it steps itself; and it counts each view's draws of its data.
#pragma once

#include <cstdint>
#include <functional>

class CQTXGUIView;

namespace frameclock {

// Milliseconds.
using Clock = std::function<int64_t()>;

// From now on the views' frames go by `clock` (empty: the steady clock). Returns the clock given before. On the
// UI thread.
Clock setClock(Clock clock);
// The draws of the shown data (table or graph) that the view at `view` made, frame by frame. On the UI thread.
int draws(const CQTXGUIView* view);

}  // namespace frameclock
