/*
 * Supplies CQTXGUIDoc::nowMs from one atomic function pointer that setClock exchanges, with the
 * steady clock behind a null pointer.
 */
#include "support/DocumentClock.h"

#include <atomic>
#include <chrono>

#include "qtx2gui/source/ui/CQTXGUIDoc.h"

namespace {

std::atomic<documentclock::Clock> g_clock{nullptr};

}  // namespace

documentclock::Clock documentclock::setClock(Clock clock)
{
    return g_clock.exchange(clock);
}

int64_t CQTXGUIDoc::nowMs()
{
    // Loaded once, so the pointer tested is the pointer called even if setClock runs in between.
    if (const documentclock::Clock clock = g_clock.load())
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
