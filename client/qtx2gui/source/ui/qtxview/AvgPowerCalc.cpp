/*
 * Keeps a running mean per channel: samples gather until the channel's time window has passed, and
 * the sample that arrives then closes the window and publishes the mean.
 */
#include "qtx2gui/source/ui/qtxview/AvgPowerCalc.h"

#include <time.h>

#include <utility>

AvgPowerCalc::AvgPowerCalc(TickSource tick) : tick_(tick ? std::move(tick) : TickSource(&monotonicTickMs)) {}

AvgPowerCalc::~AvgPowerCalc() = default;

uint32_t AvgPowerCalc::monotonicTickMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void AvgPowerCalc::reset(uint32_t seconds)
{
    channels_.fill(Channel{});
    avgTimeSec_ = seconds;
    primed_ = false;
}

double AvgPowerCalc::addSample(int channel, double x)
{
    if (channel < 0 || channel >= NUM_CHANNELS) {
        return x;
    }
    Channel& c = channels_[static_cast<size_t>(channel)];
    const uint32_t now = tick_();
    if (!primed_) {
        c.average = x;
        primed_ = true;
    }
    if (now - c.startTick < avgTimeSec_ * 1000u) {
        c.total += x;
        c.count += 1;
    } else {
        // With startTick 0 after a reset, the first sample usually finds its window already over;
        // counting it here avoids a division by zero and makes the average x itself. A window of 0
        // seconds takes this path too.
        if (c.count < 1) {
            c.total += x;
            c.count += 1;
        }
        if (c.count > 0) {
            c.average = c.total / c.count;
        }
        c.total = 0.0;
        c.count = 0;
        c.startTick = now;
    }
    return c.average;
}
