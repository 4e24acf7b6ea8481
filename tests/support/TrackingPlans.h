// Standard tracking configurations that several suites run against the stand-in host and the
// measurement model.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "qtx/source/StdCfgAttr.h"

namespace testplans {

// 13.56 MHz, fixed and measured in one level, with its 2nd and 3rd harmonics (HarmSel 0x07) and the
// first-order products with fundamental imf2 (1-based).
inline StdFundamental fundamental1356(uint8_t imf2 = 2)
{
    StdFundamental f;
    f.Freq = 13560000;
    f.HarmSel = 0x07;
    f.IMF2 = imf2;
    f.IMSel = 1;
    f.MeasMode = 0;
    f.TrackingMode = 0;
    std::fill(std::begin(f.StateFreq), std::end(f.StateFreq), 13560000u);
    return f;
}

// 2 MHz, fixed and measured in one level, with the harmonics of harmSel.
inline StdFundamental fundamental2MHz(uint16_t harmSel)
{
    StdFundamental f;
    f.Freq = 2000000;
    f.HarmSel = harmSel;
    f.MeasMode = 0;
    f.TrackingMode = 0;
    std::fill(std::begin(f.StateFreq), std::end(f.StateFreq), 2000000u);
    return f;
}

// A tracking plan of seven records: 13.56 MHz with its 2nd and 3rd harmonics and the first-order
// products with 2 MHz, and 2 MHz with its 2nd harmonic; both fixed (not tracked), so the records
// carry the set frequencies; a dataset every 50 ms.
inline StdCfgAttr trackingPlan()
{
    StdCfgAttr a;
    a.NumFundamentals = 2;
    a.Fundamentals[0] = fundamental1356();
    a.Fundamentals[1] = fundamental2MHz(0x03);
    a.NumStates = 1;
    a.DataUpdateRate = 50;
    return a;
}

// A tracking configuration of nine records: 13.56 MHz fixed with its 2nd and 3rd harmonics and the
// first-order products with 2 MHz; 2 MHz tracked in multi-level mode (2 states at 2.0 and 2.1 MHz)
// with its 2nd harmonic; a dataset every 50 ms.
inline StdCfgAttr twoFundamentals()
{
    StdCfgAttr a;
    a.NumFundamentals = 2;
    a.Fundamentals[0] = fundamental1356();
    StdFundamental& f2 = a.Fundamentals[1];
    f2.Freq = 2000000;
    f2.HarmSel = 0x03;
    f2.MeasMode = 2;
    f2.TrackingMode = 1;
    f2.StateFreq[0] = 2000000;
    f2.StateFreq[1] = 2100000;
    a.NumStates = 2;
    a.DataUpdateRate = 50;
    return a;
}

}  // namespace testplans
