// The free run the program's benchmarks ask for, seeded into the registry the program reads: the host on
// loopback without reconnection, the tracking configuration and a time-plot series of 13.56 MHz.
#pragma once

#include <cstdint>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/Persistent.h"

namespace benchhost {

// 13.56 MHz with harmonics 1 to 5 (5 records); or, large, 13.56, 2 and 27 MHz with harmonics 1 to 4 each,
// measured in 4 pulse states (12 components x 4 states = 48 records).
inline StdCfgObj trackingConfig(bool large, int dataRateMs)
{
    StdCfgObj cfg;
    cfg.setNumFundamentals(0);
    const uint32_t freqs[] = {13560000, 2000000, 27000000};
    for (int i = 0; i < (large ? 3 : 1); ++i) {
        StdFundamental f;
        f.Freq = freqs[i];
        for (uint32_t& stateFreq : f.StateFreq)
            stateFreq = freqs[i];
        f.HarmSel = large ? 0x0F : 0x1F;
        f.MeasMode = large ? 2 : 0;
        cfg.addFundamental(f);
    }
    if (large)
        cfg.setNumStates(4);
    cfg.setDataUpdateRate(dataRateMs);
    return cfg;
}

// Under the current instance slot.
inline void seedFreeRun(int port, bool large, int dataRateMs)
{
    ConnectionOpts conn;
    conn.setTCPIP("127.0.0.1", port);
    conn.setReconnect(0);
    conn.setTimeInterval(5);
    conn.save();
    Persistent std;
    trackingConfig(large, dataRateMs).toProps(std.getProperties());
    std.saveProperties("StdCfg");
    PESubsetList time;
    time.setSection("TimeGraphSS");
    time.addSubset("13.56: 1: 1: Voltage", 1000, 4, 13560000, 0, 1);
    time.save();
}

}  // namespace benchhost
