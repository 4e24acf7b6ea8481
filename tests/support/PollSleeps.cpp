/*
 * Counts the scanner's poll sleeps in an atomic that any thread may read.
 */
#include "support/PollSleeps.h"

#include <atomic>

#include "qtx2gui/qtxcomm/PollScanner.h"

namespace {

std::atomic<int> g_sleeps{0};

}  // namespace

int pollsleeps::count()
{
    return g_sleeps.load();
}

void PollScanner::sleepPollPeriod(int ms)
{
    // Counted before sleeping, so a sleep still running is included.
    g_sleeps.fetch_add(1);
    sleep(ms);
}
