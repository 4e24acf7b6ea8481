/*
 * Supplies the views' frame time from a replaceable clock and counts their draws in a map that
 * frameDrawn fills and draws reads. Neither is locked, so all of it belongs on one thread.
 */
#include "support/FrameClock.h"

#include <chrono>
#include <map>
#include <utility>

#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

namespace {

frameclock::Clock& testClock()
{
    static frameclock::Clock c;
    return c;
}

// Keyed by address alone and never erased, so compare two readings.
std::map<const CQTXGUIView*, int>& drawCounts()
{
    static std::map<const CQTXGUIView*, int> counts;
    return counts;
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

int frameclock::draws(const CQTXGUIView* view)
{
    // Looked up with find, so that asking about an undrawn view adds no entry.
    const auto found = drawCounts().find(view);
    return found != drawCounts().end() ? found->second : 0;
}

void CQTXGUIView::frameDrawn()
{
    // The first draw creates the entry at 0 and makes it 1.
    ++drawCounts()[this];
}
