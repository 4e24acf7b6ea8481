/*
 * Copies one time-domain dataset into another through the inherited copyPointsFrom, once a dynamic
 * cast has turned away other classes; copy drops the result that copyData returns.
 */
#include "qtx/source/TdDataset.h"

TdDataset::TdDataset() = default;

TdDataset::TdDataset(int capacity) : DsDataset(capacity) {}

TdDataset::~TdDataset() = default;

void TdDataset::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const TdDataset*>(&other)) {
        copyFrom(*p_other);
    }
}

bool TdDataset::copyData(const QTXDataset& other)
{
    const auto* p_other = dynamic_cast<const TdDataset*>(&other);
    return p_other != nullptr && copyFrom(*p_other);
}

bool TdDataset::copyFrom(const TdDataset& other)
{
    return copyPointsFrom(other);
}

const DsPoint* TdDataset::getPoint(int i)
{
    // With a count of 3, indexes 0 to 2 pass and 3 gives null.
    if (!p_points_ || i < 0 || i >= header_.count) {
        return nullptr;
    }
    return &p_points_[i];
}
