#pragma once

#include "qtx/source/SweepDataset.h"

// One segment of a time-domain capture: points of a time in microseconds and three values in the units
// of the header's units codes. Layout, packet form and flat image are those of DsDataset.
class TdDataset : public DsDataset {
public:
    TdDataset();
    explicit TdDataset(int capacity);
    ~TdDataset() override;

    void copy(const MCObject& other) override;  // copyFrom when other is a TdDataset
    bool copyData(const QTXDataset& other) override;
    virtual bool copyFrom(const TdDataset& other);
    // The stored point i for 0 <= i < count, unchanged; else null.
    const DsPoint* getPoint(int i) override;
};
