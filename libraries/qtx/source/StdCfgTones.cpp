/*
 * Works out which tones a tracking configuration produces, in order to count them, test them
 * against a band or range, and trim a configuration until it fits. The free functions read a
 * StdCfgAttr passed by reference, while the StdCfgObj methods take the object's lock and work on
 * its attr_. The range tests walk the fundamentals up to a clamped count, then the harmonic bits,
 * then the intermodulation orders on both sides of the fundamental. Validation forms products in
 * wrapping 32-bit arithmetic; fitting to a range uses signed 64-bit.
 */
#include "qtx/source/StdCfgTones.h"

#include <cstdint>

#include "qtx/source/StdCfgObj.h"

namespace {

// A stored count above the array size is cut, so loops bounded by this stay inside Fundamentals.
int fundCount(const StdCfgAttr& attr)
{
    return attr.NumFundamentals < StdCfgAttr::MAX_FUNDAMENTALS ? attr.NumFundamentals
                                                               : StdCfgAttr::MAX_FUNDAMENTALS;
}

// IMF2 counts from 1, so the partner sits at index IMF2 - 1. This test keeps that index inside the
// array; 0 means no partner.
bool hasPartner(const StdFundamental& fund)
{
    return fund.IMF2 >= 1 && fund.IMF2 <= StdCfgAttr::MAX_FUNDAMENTALS;
}

// f + k x p, formed as the receiver forms it: 32 bits, wrapping (a negative product reads as a large value).
uint32_t imProduct(uint32_t f, int k, uint32_t p)
{
    // With f = 1000000, k = -1 and p = 3000000 the result is 4292967296, far above
    // QTX_BAND_MAX_HZ, so a plain unsigned comparison rejects it.
    return f + static_cast<uint32_t>(k) * p;
}

int harmonicBits(uint16_t harmSel)
{
    int n = 0;
    // Bit 0 is left out because the caller adds the fundamental itself: HarmSel 0x07 gives 2, from
    // bits 1 and 2.
    for (int h = 1; h <= 4; ++h) {
        if ((harmSel & (1u << h)) != 0) {
            ++n;
        }
    }
    return n;
}

// The same product in 64-bit signed arithmetic, for the range operations that must see it below zero.
int64_t imProduct64(uint32_t f, int k, uint32_t p)
{
    return static_cast<int64_t>(f) + static_cast<int64_t>(k) * static_cast<int64_t>(p);
}

}  // namespace

void getIMOrderRange(int imSel, int& lowest, int& highest)
{
    if (imSel >= 1 && imSel <= 3) {
        lowest = -imSel;
        highest = imSel;
    } else {
        // A loop from lowest to highest then meets only order 0, the fundamental itself, so no
        // product is tested.
        lowest = 0;
        highest = 0;
    }
}

int countHarmonicTones(const StdFundamental& fund, int states)
{
    return (1 + harmonicBits(fund.HarmSel)) * (states > 1 ? states : 1);
}

int countIMTones(const StdFundamental& fund, int states)
{
    return 2 * fund.IMSel * (states > 1 ? states : 1);
}

int countFundTones(const StdFundamental& fund, int states)
{
    return countHarmonicTones(fund, states) + countIMTones(fund, states);
}

int countTones(const StdCfgAttr& attr)
{
    int n = 0;
    for (int i = 0; i < fundCount(attr); ++i) {
        n += countFundTones(attr.Fundamentals[i], attr.NumStates);
    }
    return n;
}

int countRecords(const StdCfgAttr& attr)
{
    int n = 0;
    for (int i = 0; i < fundCount(attr); ++i) {
        const StdFundamental& f = attr.Fundamentals[i];
        // With NumStates 4 and two fundamentals without harmonics or products, one of them in mode
        // 2, this gives 4 + 1 = 5 records where countTones gives 8.
        n += countFundTones(f, f.MeasMode == 2 ? attr.NumStates : 1);
    }
    return n;
}

bool isInBand(uint32_t freq)
{
    return freq >= QTX_BAND_MIN_HZ && freq <= QTX_BAND_MAX_HZ;
}

bool isInRange(uint32_t value, uint32_t low, uint32_t high)
{
    return value >= low && value <= high;
}

bool allFundamentalsInBand(const StdCfgAttr& attr)
{
    for (int i = 0; i < fundCount(attr); ++i) {
        if (!isInBand(attr.Fundamentals[i].Freq)) {
            return false;
        }
    }
    return true;
}

bool anyFundamentalInBand(const StdCfgAttr& attr)
{
    for (int i = 0; i < fundCount(attr); ++i) {
        if (isInBand(attr.Fundamentals[i].Freq)) {
            return true;
        }
    }
    return false;
}

bool allTonesInBand(const StdCfgAttr& attr)
{
    for (int i = 0; i < fundCount(attr); ++i) {
        const StdFundamental& f = attr.Fundamentals[i];
        if (!isInBand(f.Freq)) {
            return false;
        }
        for (int h = 1; h <= 4; ++h) {
            // The multiplication cannot wrap: Freq has just passed isInBand, so the largest
            // multiple is 5 x 253000000 = 1265000000.
            if ((f.HarmSel & (1u << h)) != 0 && !isInBand(static_cast<uint32_t>(h + 1) * f.Freq)) {
                return false;
            }
        }
        if (hasPartner(f)) {
            const uint32_t p = attr.Fundamentals[f.IMF2 - 1].Freq;
            int lo = 0;
            int hi = 0;
            getIMOrderRange(f.IMSel, lo, hi);
            for (int k = lo; k <= hi; ++k) {
                if (k != 0 && !isInBand(imProduct(f.Freq, k, p))) {
                    return false;
                }
            }
        }
    }
    return true;
}

int validateFundamentals(const StdCfgAttr& attr, uint32_t minHz, uint32_t maxHz, int maxTones,
                         int maxIMProducts, int maxRecords, int& outTones, int& outIMProducts,
                         int& outRecords)
{
    outTones = 0;
    outIMProducts = 0;
    outRecords = 0;
    if (!allTonesInBand(attr)) {
        return e_stdcfgToneOutOfBand;
    }

    int code = e_stdcfgValid;
    for (int i = 0; i < fundCount(attr) && code == e_stdcfgValid; ++i) {
        const StdFundamental& f = attr.Fundamentals[i];
        const int weight = f.MeasMode == 2 ? attr.NumStates : 1;

        for (int h = 0; h <= 4 && code == e_stdcfgValid; ++h) {
            if (h > 0 && (f.HarmSel & (1u << h)) == 0) {
                continue;
            }
            if (!isInRange(static_cast<uint32_t>(h + 1) * f.Freq, minHz, maxHz)) {
                code = h == 0 ? e_stdcfgFundOutOfRange : e_stdcfgHarmOutOfRange;
            }
            ++outTones;
            outRecords += weight;
        }

        if (hasPartner(f)) {
            const uint32_t p = attr.Fundamentals[f.IMF2 - 1].Freq;
            int lo = 0;
            int hi = 0;
            getIMOrderRange(f.IMSel, lo, hi);
            // Order 0 is no product, so hi - lo is their number: IMSel 2 gives 2 - (-2) = 4. Their
            // records are added in one step, so after a failing product outRecords already covers
            // the untested ones.
            outRecords += (hi - lo) * weight;
            for (int k = lo; k <= hi && code == e_stdcfgValid; ++k) {
                if (k == 0) {
                    continue;
                }
                ++outIMProducts;
                ++outTones;
                if (!isInRange(imProduct(f.Freq, k, p), minHz, maxHz)) {
                    code = e_stdcfgIMOutOfRange;
                }
            }
        }
    }

    // The three limits are tested even after a range failure, so a partial count above its maximum
    // replaces code 2, 4 or 6. With 6 products against 4 and 12 tones against 10, the code becomes
    // 5 and then 3.
    if (outIMProducts > maxIMProducts) {
        code = e_stdcfgTooManyIMProducts;
    }
    if (outTones > maxTones) {
        code = e_stdcfgTooManyTones;
    }
    if (outRecords > maxRecords) {
        code = e_stdcfgTooManyRecords;
    }
    return code;
}

int StdCfgObj::getNumTones()
{
    CriticalSectionGuard guard(lock_);
    return countTones(attr_);
}

int StdCfgObj::getNumRecords()
{
    CriticalSectionGuard guard(lock_);
    return countRecords(attr_);
}

uint32_t StdCfgObj::getToneFreq(int fundIndex, int harmIndex, int imOrder, int state)
{
    CriticalSectionGuard guard(lock_);
    if (fundIndex < 0 || fundIndex >= attr_.NumFundamentals || fundIndex >= MAX_FUNDAMENTALS || state < 0 ||
        state >= MAX_STATES) {
        return 0;
    }
    const StdFundamental& f = attr_.Fundamentals[fundIndex];
    const uint32_t freq = f.StateFreq[state];
    // A harmonic index takes precedence over imOrder, and neither is compared with HarmSel or
    // IMSel. The index is one below the multiple: harmIndex 2 on 2000000 Hz gives 6000000.
    if (harmIndex >= 1 && harmIndex <= 4) {
        return freq * static_cast<uint32_t>(harmIndex + 1);
    }
    if (imOrder != 0 && hasPartner(f)) {
        return imProduct(freq, imOrder, attr_.Fundamentals[f.IMF2 - 1].StateFreq[state]);
    }
    return freq;
}

// fitsRange and limitToRange work in 64-bit signed arithmetic: a product below zero is below the minimum and
// no product wraps back into the range.
bool StdCfgObj::fitsRange(uint32_t minHz, uint32_t maxHz)
{
    CriticalSectionGuard guard(lock_);
    const int64_t low = minHz;
    const int64_t high = maxHz;
    for (int i = 0; i < attr_.NumFundamentals && i < MAX_FUNDAMENTALS; ++i) {
        const StdFundamental& f = attr_.Fundamentals[i];
        if (!isInRange(f.Freq, minHz, maxHz)) {
            return false;
        }
        for (int h = 4; h >= 0; --h) {
            // Only the upper limit needs a test, since f.Freq is already at least minHz and its
            // multiples are no smaller.
            if ((f.HarmSel & (1u << h)) != 0 && static_cast<int64_t>(h + 1) * f.Freq > high) {
                return false;
            }
        }
        if (f.IMSel != 0 && hasPartner(f)) {
            const uint32_t p = attr_.Fundamentals[f.IMF2 - 1].Freq;
            int lo = 0;
            int hi = 0;
            getIMOrderRange(f.IMSel, lo, hi);
            // The product never falls as k grows, so the two outermost orders bound the rest: 10
            // MHz with a 3 MHz partner and IMSel 2 spans 4 to 16 MHz.
            if (imProduct64(f.Freq, hi, p) > high || imProduct64(f.Freq, lo, p) < low) {
                return false;
            }
        }
    }
    return true;
}

void StdCfgObj::limitToRange(uint32_t minHz, uint32_t maxHz)
{
    CriticalSectionGuard guard(lock_);
    const int64_t low = minHz;
    const int64_t high = maxHz;
    const int count = attr_.NumFundamentals < MAX_FUNDAMENTALS ? attr_.NumFundamentals : MAX_FUNDAMENTALS;
    // Every frequency is clamped before any product is tested, so that a partner with a higher index is
    // tested with its clamped value too and the result always fits.
    for (int i = 0; i < count; ++i) {
        StdFundamental& f = attr_.Fundamentals[i];
        if (f.Freq < minHz) {
            f.Freq = minHz;
        } else if (f.Freq > maxHz) {
            f.Freq = maxHz;
        }
    }
    for (int i = 0; i < count; ++i) {
        StdFundamental& f = attr_.Fundamentals[i];
        for (int h = 4; h >= 0; --h) {
            if ((f.HarmSel & (1u << h)) != 0 && static_cast<int64_t>(h + 1) * f.Freq > high) {
                // With maxHz at 20 MHz and f.Freq at 5 MHz, bit 4 (25 MHz) is cleared while bit 3,
                // exactly 20 MHz, stays.
                f.HarmSel = static_cast<uint16_t>(f.HarmSel & ~(1u << h));
            }
        }
        if (f.IMSel != 0 && hasPartner(f)) {
            const uint32_t p = attr_.Fundamentals[f.IMF2 - 1].Freq;
            int passed = 0;
            // IMSel selects -j and j together, so an order passes only if both products fit, and
            // the first failure ends the search because higher orders lie further out. For 10 MHz,
            // a 4 MHz partner and limits of 1 and 20 MHz, orders 1 and 2 pass (2 to 18 MHz) but
            // order 3 reaches -2 MHz, so IMSel 3 becomes 2.
            for (int j = 1; j <= f.IMSel; ++j) {
                if (imProduct64(f.Freq, -j, p) < low || imProduct64(f.Freq, j, p) > high) {
                    break;
                }
                passed = j;
            }
            f.IMSel = static_cast<uint8_t>(passed);
        }
    }
}
