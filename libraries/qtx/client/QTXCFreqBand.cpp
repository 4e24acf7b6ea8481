/*
 * Sorts a frequency into one of seven fixed bands and derives the tracking tolerance from the band
 * found.
 */
#include "qtx/client/QTXCFreqBand.h"

uint32_t getFreqBand(uint32_t freqHz)
{
    struct Band {
        uint32_t upTo;
        uint32_t band;
    };
    static constexpr Band k_bands[] = {
        {700000u, 400000u},     {1500000u, 1000000u},   {7780000u, 2000000u},
        {20340000u, 13560000u}, {43560000u, 27120000u}, {110000000u, 60000000u},
    };
    // The first match wins, so the rows must stay in ascending order: 1500000 gives the 1 MHz
    // band, 1500001 the 2 MHz band.
    for (const Band& b : k_bands)
        if (freqHz <= b.upTo)
            return b.band;
    return 160000000u;
}

uint16_t getBandScale(uint32_t freqHz)
{
    return getFreqBand(freqHz) <= 2000000u ? 1000 : 500;
}
