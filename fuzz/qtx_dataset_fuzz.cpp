// Feeds arbitrary bytes to every packet and image reader of the datasets. The first byte picks the reader
// and the capacity of the reading dataset; the rest is the input. Whatever is accepted must write back the
// same bytes (the packet and image forms carry every byte they read) and pass through a pool unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/StdFixedSizeDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"

namespace {

void require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

// The accepted bytes, written back by `write` into a buffer of exactly that size, are the input's.
template <class Write>
void requireSameBytes(const uint8_t* input, int accepted, Write write)
{
    std::vector<uint8_t> out(static_cast<size_t>(accepted));
    require(write(out.data(), accepted) == accepted);
    require(std::memcmp(out.data(), input, static_cast<size_t>(accepted)) == 0);
}

// The dataset's image goes into a pool and comes back into a fresh dataset with the same bytes.
template <class DS>
void throughPool(const DS& ds, DS& fresh, int slot)
{
    std::vector<uint8_t> image(static_cast<size_t>(slot));
    const int n = ds.toRaw(image.data(), slot);
    if (n <= 0) {
        return;
    }
    QTXDataPool pool;
    require(pool.allocate(2, slot));
    require(pool.put(&ds) && pool.put(&ds) && pool.put(&ds));
    require(pool.getCount() == 2);
    std::vector<uint8_t> back(static_cast<size_t>(n));
    require(pool.get(&fresh));
    require(fresh.toRaw(back.data(), n) == n);
    require(std::memcmp(back.data(), image.data(), static_cast<size_t>(n)) == 0);
    require(pool.deserialize(image.data(), n) == 0);
}

void fuzzStd(uint8_t selector, const uint8_t* data, int len)
{
    const int capacities[] = {255, 4, 1, 0};
    const int capacity = capacities[(selector >> 3) & 3];
    StdDataset ds;
    if (capacity > 0) {
        ds.allocate(capacity, true);
    }
    const int mode = selector % 3;
    if (mode < 2) {
        ds.setDatasetType(mode == 0 ? StdDataset::TYPE_STD : StdDataset::TYPE_SHORT_RECORDS);
        const int n = ds.deserialize(data, len);
        require(n >= 0 && n <= len);
        if (n > 0 && capacity > 0) {  // an unallocated dataset reads an empty packet but writes none
            require(ds.isComplete());
            requireSameBytes(data, n, [&](uint8_t* out, int room) { return ds.serialize(out, room); });
        }
    } else {
        const int n = ds.fromRaw(data, len);
        require(n >= 0 && n <= len);
        if (n > 0) {
            requireSameBytes(data, n, [&](uint8_t* out, int room) { return ds.toRaw(out, room); });
        }
    }
    for (int i = 0; i < ds.getCount(); ++i) {
        const StdRecord* p_rec = ds.getRecord(i);
        require(p_rec != nullptr);
        if (p_rec->fundamental != 0) {
            require(ds.findRecord(p_rec->fundamental, p_rec->harmonic, p_rec->intermod, p_rec->state) !=
                    nullptr);
        }
    }
    StdDataset fresh(static_cast<uint16_t>(capacity));
    throughPool(ds, fresh, StdDataset::calcSize(capacity));

    StdFixedSizeDataset fixed;
    fixed.setDatasetType(selector & 0x20 ? StdDataset::TYPE_SHORT_RECORDS : StdDataset::TYPE_STD);
    const int fixedRead = fixed.deserialize(data, len);
    require(fixedRead >= 0 && fixedRead <= len);
    std::vector<uint8_t> out(static_cast<size_t>(fixed.size()));
    require(fixed.serialize(out.data(), static_cast<int>(out.size())) == fixed.size());
    fixed.copyFrom(ds);
}

template <class DS>
void fuzzDs(uint8_t selector, const uint8_t* data, int len)
{
    const int capacities[] = {300, 4, 1, 0};
    const int capacity = capacities[(selector >> 3) & 3];
    DS ds;
    if (capacity > 0) {
        ds.allocate(capacity);
    }
    if (selector & 0x20) {
        const int n = ds.fromRaw(data, len);
        require(n >= 0 && n <= len);
        if (n > 0) {
            requireSameBytes(data, n, [&](uint8_t* out, int room) { return ds.toRaw(out, room); });
        }
    } else {
        const int n = ds.deserialize(data, len);
        require(n >= 0 && n <= len);
        if (n > 0 && capacity > 0) {  // an unallocated dataset reads an empty packet but writes none
            requireSameBytes(data, n, [&](uint8_t* out, int room) { return ds.serialize(out, room); });
        }
    }
    for (int i = 0; i <= ds.getCount(); ++i) {
        require((ds.getPoint(i) != nullptr) == (i < ds.getCount()));
    }
    DS fresh(capacity);
    throughPool(ds, fresh, DS::calcSize(capacity));
    DS copy(capacity);
    require(copy.copyFrom(ds) == (capacity > 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536) {
        return 0;
    }
    const uint8_t selector = data[0];
    const uint8_t* input = data + 1;
    const int len = static_cast<int>(size - 1);
    switch ((selector >> 6) & 3) {
    case 0:
    case 1:
        fuzzStd(selector, input, len);
        break;
    case 2:
        fuzzDs<SweepDataset>(selector, input, len);
        break;
    default:
        fuzzDs<TdDataset>(selector, input, len);
        break;
    }
    return 0;
}
