// The receiver's limits, read from its first six features after connecting, and the minimum display
// data rate of the link. The configuration pages check what the user enters against them.
#pragma once

#include <cstdint>

class CCFeatures;

struct ReceiverLimits {
    static constexpr int32_t DEFAULT_MIN_FREQ = 300000;
    static constexpr int32_t DEFAULT_MAX_FREQ = 253000000;
    static constexpr int32_t DEFAULT_MAX_COMPONENTS = 12;
    static constexpr int32_t DEFAULT_TD_MODE = 1;
    static constexpr int32_t SERIAL_MIN_DISPLAY_RATE_MS = 20;
    static constexpr int32_t TCP_MIN_DISPLAY_RATE_MS = 2;
    static constexpr int NUM_FEATURES = 6;

    int32_t minFreq = DEFAULT_MIN_FREQ;  // Hz, at least 300000
    int32_t maxFreq = DEFAULT_MAX_FREQ;  // Hz, at most 253000000
    int32_t fpgaMode = 0;  // FPGA image in use (2: time domain)
    int32_t maxFreqComponents = DEFAULT_MAX_COMPONENTS;
    int32_t tdFpgaAvailable = 0;
    int32_t tdMode = DEFAULT_TD_MODE;  // non-zero: the time-domain commands are available
    int32_t minDisplayDataRate = TCP_MIN_DISPLAY_RATE_MS;  // ms

    // The defaults; the FPGA mode and the time-domain FPGA flag keep their values.
    void setDefaults();
    // From features 1 to 6 (real values truncated toward zero); the defaults when fewer than six
    // features were read.
    void fromFeatures(const CCFeatures& features, bool serial);
};
