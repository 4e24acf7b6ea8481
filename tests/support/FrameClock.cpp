#include "support/FrameClock.h"

#include <chrono>
#include <utility>

#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

namespace {

frameclock::Clock& testClock()
{
    static frameclock::Clock c;
    return c;
}

}  // namespace

frameclock::Clock frameclock::setClock(Clock c)
{
    std::swap(testClock(), c);
    return c;
}

int64_t CQTXGUIView::frameClockMs()
{
    if (testClock())
        return testClock()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
