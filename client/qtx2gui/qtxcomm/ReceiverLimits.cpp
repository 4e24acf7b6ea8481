/*
 * Turns the receiver's feature values into limits, letting the reported frequencies only narrow
 * the default range, and falls back to the defaults when too few features were read.
 */
#include "qtx2gui/qtxcomm/ReceiverLimits.h"

#include "qtx2gui/qtxcomm/CCFeatures.h"

void ReceiverLimits::setDefaults()
{
    minFreq = DEFAULT_MIN_FREQ;
    maxFreq = DEFAULT_MAX_FREQ;
    maxFreqComponents = DEFAULT_MAX_COMPONENTS;
    tdMode = DEFAULT_TD_MODE;
    minDisplayDataRate = TCP_MIN_DISPLAY_RATE_MS;
}

void ReceiverLimits::fromFeatures(const CCFeatures& features, bool serial)
{
    if (features.getNumFeatures() < NUM_FEATURES) {
        setDefaults();
        return;
    }
    const auto truncated = [&](int n) { return static_cast<int32_t>(features.getFeatureFloat(n)); };
    const int32_t lo = truncated(1);
    const int32_t hi = truncated(2);
    // A low limit of 0 or 200000 becomes 300000, while 500000 stays; the high limit is held to its
    // default in the same way from above.
    minFreq = lo == 0 || lo < DEFAULT_MIN_FREQ ? DEFAULT_MIN_FREQ : lo;
    maxFreq = hi == 0 || hi > DEFAULT_MAX_FREQ ? DEFAULT_MAX_FREQ : hi;
    fpgaMode = truncated(3);
    maxFreqComponents = truncated(4);
    tdFpgaAvailable = features.getFeatureInt(5);
    tdMode = features.getFeatureInt(6);
    minDisplayDataRate = serial ? SERIAL_MIN_DISPLAY_RATE_MS : TCP_MIN_DISPLAY_RATE_MS;
}
