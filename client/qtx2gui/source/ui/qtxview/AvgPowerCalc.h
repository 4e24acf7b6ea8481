#pragma once

#include <array>
#include <cstdint>
#include <functional>

// Running averages of delivered power, one channel per row of a tracking table, over a window of
// AvgPowerTime seconds. Each table owns its calculator, so the rows of two documents never mix. The
// shown average changes once per window and lags by up to one window. UI thread only.
class AvgPowerCalc {
public:
    static constexpr int NUM_CHANNELS = 110;
    // The tick: milliseconds of a boot-based clock, as unsigned 32 bits (its wrap-around is harmless).
    using TickSource = std::function<uint32_t()>;

    // The default tick is CLOCK_MONOTONIC in milliseconds.
    explicit AvgPowerCalc(TickSource tick = {});
    virtual ~AvgPowerCalc();

    // Adds a value to the channel and returns the channel's current average: the mean of the last
    // completed window (the value that opened the window and the one that closed it are not part of it).
    // A channel outside 0 to 109 has no average: the value itself comes back.
    double addSample(int channel, double x);
    // Every channel empty with a window of `seconds`; the next call seeds its channel's average.
    void reset(uint32_t seconds);

    uint32_t getAvgTimeSec() const { return avgTimeSec_; }
    static uint32_t monotonicTickMs();

private:
    struct Channel {
        int count = 0;
        double total = 0.0;
        double average = 0.0;
        uint32_t startTick = 0;
    };

    TickSource tick_;
    std::array<Channel, NUM_CHANNELS> channels_{};
    uint32_t avgTimeSec_ = 0;
    bool primed_ = false;
};
