/*
 * Waits out one poll period by passing its milliseconds to sleep().
 */
#include "qtx2gui/qtxcomm/PollScanner.h"

void PollScanner::sleepPollPeriod(int ms)
{
    sleep(ms);
}
