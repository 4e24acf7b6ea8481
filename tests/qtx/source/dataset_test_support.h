// Helpers shared by the dataset and pool tests: byte images as hex text, so that failures show both sides,
// and datasets filled with recognisable contents.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/HexBytes.h"

#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"

namespace dstest {

using testhex::Bytes;

using testhex::bytes;
using testhex::hex;

// Places a native value at an image offset.
template <class T>
void place(Bytes& image, size_t offset, T value)
{
    std::memcpy(image.data() + offset, &value, sizeof value);
}

// A tracking record of fundamental 1 whose fields derive from n.
inline StdRecord makeRecord(uint8_t f, uint8_t h, int8_t m, uint8_t s, uint32_t n)
{
    StdRecord rec{};
    rec.fundamental = f;
    rec.harmonic = h;
    rec.intermod = m;
    rec.state = s;
    rec.attnV = static_cast<uint8_t>(n);
    rec.attnI = static_cast<uint8_t>(n + 1);
    rec.frequency = 1000000u + n;
    rec.voltage = static_cast<float>(n) + 0.5f;
    rec.current = static_cast<float>(n) + 0.25f;
    rec.phase = 0.125f * static_cast<float>(n);
    rec.relPhase = -0.125f * static_cast<float>(n);
    return rec;
}

// Fills ds (already allocated) with n records and a status word of `status`; complete when n equals the
// expected count.
inline void fillStd(StdDataset& ds, int n, uint32_t status)
{
    ds.clear();
    ds.setStatus(status);
    ds.setStep(static_cast<uint16_t>(status));
    ds.setLocalWord(status ^ 0xA5A5A5A5u);
    for (int i = 0; i < n; ++i) {
        const StdRecord rec = makeRecord(1, static_cast<uint8_t>(i % 5 + 1), 0,
                                         static_cast<uint8_t>(i / 5 + 1), status + static_cast<uint32_t>(i));
        ds.addRecord(&rec);
    }
}

inline DsPoint makePoint(uint32_t n, float value3)
{
    DsPoint pt{};
    pt.x = 300000u + 1000u * n;
    pt.attnV = static_cast<uint8_t>(n);
    pt.attnI = static_cast<uint8_t>(n + 2);
    pt.value1 = static_cast<float>(n) * 0.5f;
    pt.value2 = static_cast<float>(n) * 0.25f;
    pt.value3 = value3;
    return pt;
}

}  // namespace dstest
