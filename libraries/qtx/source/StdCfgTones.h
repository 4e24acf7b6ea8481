#pragma once

#include <cstdint>

#include "qtx/source/StdCfgAttr.h"

// Tone arithmetic and validation of a standard tracking configuration. The tones of one fundamental f are
// f itself, harmonic h + 1 at (h + 1) x f for every set bit h from 1 to 4 of HarmSel, and, when IMSel is 1
// to 3 and IMF2 names a partner p (1 to 3), the products f + k x p for k = -IMSel..IMSel, k != 0.
//
// Frequencies are 32-bit: products are formed in unsigned 32-bit arithmetic and compared unsigned, so a
// product below zero counts as a value above 2147483647 (outside every band). These functions take the record
// by reference and do not lock; StdCfgObj's own tone operations hold its lock.

constexpr uint32_t QTX_BAND_MIN_HZ = 300000;
constexpr uint32_t QTX_BAND_MAX_HZ = 253000000;

// Result codes of validateFundamentals.
enum StdCfgValidation : int {
    e_stdcfgValid = 0,
    e_stdcfgToneOutOfBand = 1,  // some tone lies outside the receiver's absolute band
    e_stdcfgFundOutOfRange = 2,  // a fundamental lies outside [minimum, maximum]
    e_stdcfgTooManyTones = 3,
    e_stdcfgHarmOutOfRange = 4,  // a selected harmonic lies outside [minimum, maximum]
    e_stdcfgTooManyIMProducts = 5,
    e_stdcfgIMOutOfRange = 6,  // an intermodulation product lies outside [minimum, maximum]
    e_stdcfgTooManyRecords = 7
};

// IMSel 1, 2, 3 give the orders -n..n; any other value gives 0..0.
void getIMOrderRange(int imSel, int& lowest, int& highest);

// (1 + set bits 1 to 4 of HarmSel) x max(states, 1).
int countHarmonicTones(const StdFundamental& fund, int states);
// 2 x IMSel x max(states, 1); IMF2 is not consulted.
int countIMTones(const StdFundamental& fund, int states);
int countFundTones(const StdFundamental& fund, int states);
// Every tone of the fundamentals below the count, once per state.
int countTones(const StdCfgAttr& attr);
// The records of one tracking dataset: a fundamental in multi-level mode (MeasMode 2) takes one record per
// state, the others one.
int countRecords(const StdCfgAttr& attr);

bool isInBand(uint32_t freq);
bool isInRange(uint32_t value, uint32_t low, uint32_t high);
bool allFundamentalsInBand(const StdCfgAttr& attr);  // true without fundamentals
bool anyFundamentalInBand(const StdCfgAttr& attr);
bool allTonesInBand(const StdCfgAttr& attr);

// 0 when the fundamentals fit the receiver's band, [minHz, maxHz] and the maxima, else a StdCfgValidation
// code: 1 before counting (outputs 0); else 2, 4 or 6 for the first tone out of range (the counts then
// partial); after counting 5 (products), then 3 (tones), then 7 (records), each later failing test
// replacing the code.
int validateFundamentals(const StdCfgAttr& attr, uint32_t minHz, uint32_t maxHz, int maxTones,
                         int maxIMProducts, int maxRecords, int& outTones, int& outIMProducts,
                         int& outRecords);
