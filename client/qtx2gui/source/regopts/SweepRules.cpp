/*
 * Judges a sweep against its limits in a fixed order, stopping at the first broken rule, and works
 * out the step and point count of a linear sweep whose count is fixed. The limits from
 * sweepFreqRange go into sweepRefusal, which takes the step as the caller set it and does not
 * derive it from a fixed count. Results depend on the arguments alone, as no state is kept between
 * calls.
 */
#include "qtx2gui/source/regopts/SweepRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"

namespace {

std::string mhz(uint32_t hz)
{
    return StringUtil::formatDouble(hz / 1e6, 0, 6);
}

SweepRefusal refused(SweepRule rule, const char* text)
{
    return SweepRefusal{rule, text};
}

}  // namespace

SweepFreqRange sweepFreqRange(int64_t receiverMinFreq, int64_t receiverMaxFreq)
{
    SweepFreqRange range;
    range.minFreq = static_cast<uint32_t>(std::max<int64_t>(receiverMinFreq, SWEEP_MIN_FREQ));
    // A negative receiver maximum becomes 0 instead of wrapping to a huge unsigned number. The
    // range is then empty, since its minimum is at least 300000, and no start frequency passes.
    range.maxFreq =
        static_cast<uint32_t>(std::max<int64_t>(std::min<int64_t>(receiverMaxFreq, SWEEP_MAX_FREQ), 0));
    return range;
}

SweepRefusal sweepRefusal(const SweepSetting& sweep, const SweepFreqRange& range)
{
    // A stored count outside its range is named as every stored value a recall refuses is.
    const auto pointsRefusal = [&sweep](int64_t linearPoints) {
        if (sweep.stored && (!sweep.linear || sweep.fixed) && !SWEEP_POINTS.holds(sweep.count))
            return recallRefusal(storedPointsFinding(sweep.count));
        return sweepPointsRefusal(!sweep.linear, sweep.fixed, sweep.count, linearPoints);
    };
    char text[400];
    if (sweep.start >= sweep.stop) {
        std::snprintf(text, sizeof(text),
                      "The start frequency (%d Hz) must be less than the stop frequency (%d Hz).",
                      static_cast<int>(sweep.start), static_cast<int>(sweep.stop));
        return refused(e_sweepStartNotBelowStop, text);
    }
    const std::string minText = mhz(range.minFreq);
    const std::string maxText = mhz(range.maxFreq);
    if (sweep.start < range.minFreq || sweep.start > range.maxFreq) {
        std::snprintf(text, sizeof(text),
                      "The start frequency (%s MHz) must be in the frequency range( %sMHz,  %sMHz).",
                      mhz(sweep.start).c_str(), minText.c_str(), maxText.c_str());
        return refused(e_sweepStartOutOfRange, text);
    }
    if (sweep.stop < range.minFreq || sweep.stop > range.maxFreq) {
        std::snprintf(text, sizeof(text),
                      "The stop frequency (%s MHz) must be in the frequency range( %sMHz,  %sMHz).",
                      mhz(sweep.stop).c_str(), minText.c_str(), maxText.c_str());
        return refused(e_sweepStopOutOfRange, text);
    }
    // A count the user sets (logarithmic, or fixed) is checked before the step a fixed count makes.
    if (std::string points = pointsRefusal(SWEEP_MIN_COUNT); !points.empty())
        return SweepRefusal{e_sweepPointsOutOfRange, points};
    // A logarithmic sweep skips this test, and its count check ignores the points computed from
    // the step as well.
    if (sweep.linear && (sweep.step < SWEEP_MIN_STEP || sweep.step > SWEEP_MAX_STEP)) {
        std::snprintf(text, sizeof(text),
                      "The step value (%s MHz) must be in the frequency step range( %sMHz,  %sMHz).",
                      mhz(sweep.step).c_str(), mhz(SWEEP_MIN_STEP).c_str(), mhz(SWEEP_MAX_STEP).c_str());
        return refused(e_sweepStepOutOfRange, text);
    }
    // The earlier call passed SWEEP_MIN_COUNT, which meets the linear limits, so only a count the
    // user set could fail there. Here the points the step really makes are judged.
    const std::string points = pointsRefusal(calcNumPts(sweep.start, sweep.stop, sweep.step));
    if (!points.empty())
        return SweepRefusal{e_sweepPointsOutOfRange, points};
    return {};
}

uint32_t fixedSweepStep(uint32_t start, uint32_t stop, int64_t count)
{
    // The clamp keeps the count within an int for the cast; the test below still sees the count as
    // asked.
    uint32_t step = calcStepFreq(start, stop, static_cast<int>(std::clamp<int64_t>(count, 0, INT32_MAX)));
    if (count < SWEEP_MIN_COUNT || count > SWEEP_MAX_NUM_PTS)
        return step;
    SweepCfgObj sweep;
    sweep.setStartFreq(start);
    sweep.setStopFreq(stop);
    sweep.setStepMode(e_qtxStepModeLinear);
    const auto allMeasured = [&sweep](uint32_t s) {
        sweep.setStepFreq(s);
        return sweep.getNumMeasuredPts() == sweep.getNumSweepPts();
    };
    // From 1 to 2 MHz with 301 points the step starts at 3333 Hz, whose 301st point would be alone
    // in its segment. The loop goes down to 3322 Hz, which runs 302 points. A step already at or
    // below the minimum is returned unchanged.
    while (step > SWEEP_MIN_STEP && !allMeasured(step))
        --step;
    return step;
}

int64_t fixedSweepPoints(uint32_t start, uint32_t stop, int64_t count)
{
    if (count < SWEEP_MIN_COUNT || count > SWEEP_MAX_NUM_PTS)
        return count;
    const uint32_t step = fixedSweepStep(start, stop, count);
    // A step of 0 also leaves here, before the points are computed from it.
    if (step < SWEEP_MIN_STEP || step > SWEEP_MAX_STEP)
        return count;
    return calcNumPts(start, stop, step);
}

std::string sweepAvgRefusal(int64_t sweeps)
{
    // Only the upper end is checked: 100 passes, 101 is refused.
    if (sweeps <= SweepAvgOpts::MAX_WIN_SIZE)
        return {};
    char text[200];
    std::snprintf(text, sizeof(text), "The number of sweeps to average must be less than or equal to %d.",
                  SweepAvgOpts::MAX_WIN_SIZE);
    return text;
}
