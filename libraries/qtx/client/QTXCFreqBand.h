// The receiver's frequency bands, as the tracking and time-domain configuration pages use them: the band a
// frequency belongs to and the tracking tolerance of that band. The pages form the tolerance window of a
// frequency f as f - f * w / 10000 to f + f * w / 10000.
#pragma once

#include <cstdint>

// The band's frequency in Hz (each upper bound inclusive): up to 700 kHz 0.4 MHz, up to 1.5 MHz 1 MHz, up
// to 7.78 MHz 2 MHz, up to 20.34 MHz 13.56 MHz, up to 43.56 MHz 27.12 MHz, up to 110 MHz 60 MHz, above that
// 160 MHz.
uint32_t getFreqBand(uint32_t freqHz);
// The band's tracking tolerance in hundredths of a percent: 1000 (10.00 %) for the bands up to 2 MHz, else
// 500 (5.00 %).
uint16_t getBandScale(uint32_t freqHz);
