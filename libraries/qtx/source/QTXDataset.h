#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "marncomm/source/MCSerializable.h"

// One acquisition record of the receiver: a fixed header and a variable number of items. Besides the
// big-endian packet form of MCSerializable, every dataset has a flat image (its in-memory header followed
// by the items, host byte order) in which dataset pools store it and threads hand it on.
//
// Contract of every dataset class:
//  - serialize / deserialize / toRaw / fromRaw return the bytes moved, 0 when they refuse; a refusal
//    leaves the dataset as it was (a refused deserialize included) and writes nothing to the caller's
//    buffer;
//  - the bytes that toRaw writes are exactly getRawSize() long for a complete dataset, and fromRaw of
//    those bytes restores the same header and items;
//  - nothing throws.
// A dataset has no lock: one thread owns it at a time.
class QTXDataset : public MCObject {
public:
    ~QTXDataset() override = default;

    // Writes the flat image; bytes written, 0 when refused.
    virtual int toRaw(uint8_t* buf, int len) const = 0;
    // Restores from the flat image held in a pool slot of slotLen bytes; bytes read, 0 when refused.
    virtual int fromRaw(const uint8_t* buf, int slotLen) = 0;
    // Size of the flat image for the expected count.
    virtual int getRawSize() const = 0;
    // Copies another dataset of the same class; false (and nothing changes) for another class or when
    // the other does not fit.
    virtual bool copyData(const QTXDataset& other) = 0;
    virtual void setDatasetType(uint8_t type) { datasetType_ = type; }
    uint8_t getDatasetType() const { return datasetType_; }

protected:
    QTXDataset() = default;
    QTXDataset(const QTXDataset&) = default;
    QTXDataset& operator=(const QTXDataset&) = default;

    // The receiver words block of a header image (setWords/getWords of the dataset classes): Size
    // bytes from the header's member `words` on, the nine words and the bytes after them, carried
    // unchanged. A null block copies nothing.
    template <int Size, class Header>
    static void setWordsBlock(Header& header, const uint8_t* p_block)
    {
        static_assert(offsetof(Header, words) + Size <= sizeof(Header), "the block lies in the header");
        if (p_block != nullptr) {
            std::memcpy(reinterpret_cast<uint8_t*>(&header) + offsetof(Header, words), p_block, Size);
        }
    }
    template <int Size, class Header>
    static void getWordsBlock(const Header& header, uint8_t* p_block)
    {
        static_assert(offsetof(Header, words) + Size <= sizeof(Header), "the block lies in the header");
        if (p_block != nullptr) {
            std::memcpy(p_block, reinterpret_cast<const uint8_t*>(&header) + offsetof(Header, words), Size);
        }
    }

    // Selects the packet form where a class has more than one (the tracking dataset's short records).
    uint8_t datasetType_ = 0;
};
