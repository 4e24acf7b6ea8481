#pragma once

#include <memory>

#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"

// A sweep of n points from 1 MHz in steps of 1 MHz.
inline void makeSweepCfg(SweepCfgObj& cfg, uint32_t n)
{
    cfg.setStartFreq(1000000);
    cfg.setStepFreq(1000000);
    cfg.setStopFreq(1000000 * n);
}

inline SweepAvgOpts avgOpts(bool enabled, int winSize)
{
    SweepAvgOpts o;
    o.setEnabled(enabled);
    o.setWinSize(winSize);
    return SweepAvgOpts(o);
}

// Points first..first+n-1 of sweep k: voltage 10 (k + 1), current 0.5, phase (radians) 0.25 per point.
inline std::unique_ptr<SweepDataset> makeSweepDataset(int k, int first, int n)
{
    auto ds = std::make_unique<SweepDataset>(n);
    for (int i = 0; i < n; ++i) {
        DsPoint p{};
        p.x = 1000000u * static_cast<uint32_t>(first + i + 1);
        p.attnV = static_cast<uint8_t>(6 * (i % 3));
        p.attnI = 12;
        p.value1 = 10.0f * static_cast<float>(k + 1);
        p.value2 = 0.5f;
        p.value3 = 0.25f * static_cast<float>(first + i);
        ds->addPoint(&p);
    }
    ds->setStatus(0x8000u + static_cast<uint32_t>(k));
    ds->setTimestamp(MCT_Timestamp{20210420, static_cast<uint32_t>(160000 + k), 500000});
    return ds;
}

// Samples first..first+n-1 of a time-domain record: the receiver's time words, 500 ns apart.
inline std::unique_ptr<TdDataset> makeTdDataset(int k, int first, int n)
{
    auto ds = std::make_unique<TdDataset>(n);
    for (int i = 0; i < n; ++i) {
        DsPoint p{};
        p.x = TD_SAMPLE_PERIOD_NS * static_cast<uint32_t>(first + i);
        p.attnV = 6;
        p.attnI = static_cast<uint8_t>(6 * k);
        p.value1 = 100.0f + static_cast<float>(first + i);
        p.value2 = 2.0f;
        p.value3 = -0.5f;
        ds->addPoint(&p);
    }
    ds->setStatus(0x10000u);
    ds->setTimestamp(MCT_Timestamp{20210420, static_cast<uint32_t>(170000 + k), 0});
    return ds;
}

inline void setTimeScale(TdCfgOpts& o, int32_t timeScaleUs)
{
    o.getTdCfgObj().setTimeScale(timeScaleUs);
}

// Contents holding one record: a time scale of 10 us, then record k of n points (one dataset, elapsed 0).
inline void holdRecord(TdDocContents& contents, int k, int n)
{
    TdCfgOpts opts;
    setTimeScale(opts, 10);
    contents.setConfig(opts);
    const auto ds = makeTdDataset(k, 0, n);
    const TdDataset* list[] = {ds.get()};
    contents.replaceRecord(list, 1, 0);
}
