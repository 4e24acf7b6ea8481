#pragma once

#include <cstdint>

#include "qtx/source/StdDataset.h"

// A tracking dataset of 48 record slots in which every record sits in the slot its key gives, so that a
// table can show each tone and state in a fixed row.
//
// Slot of a key (fundamental f, harmonic h, intermod m, state s):
//   index = (f - 1) x 44 + tone x 4 + (s - 1)
//   tone  = h - 1 for a harmonic (m = 0, h 1 to 5); 4 + m for m = 1 to 3; 7 - m for m = -1 to -3
// Every valid key has its own slot: fundamental 1 fills slots 0 to 43, fundamental 2 the first harmonic in
// its four states (44 to 47). Keys outside those ranges, or whose slot lies past 47, are refused.
//
// The header count is the number of occupied slots: a second record with the same key replaces the first.
// The packet form is the tracking form with the occupied slots in slot order; the flat image is not
// supported (pools carry only the appended form).
class StdFixedSizeDataset : public StdDataset {
public:
    static constexpr int NUM_SLOTS = 48;
    static constexpr int TONES_PER_FUNDAMENTAL = 11;
    static constexpr int MAX_STATES = 4;

    StdFixedSizeDataset();
    ~StdFixedSizeDataset() override;

    // The slot of a key, -1 when the key has none.
    static int slotIndex(uint8_t f, uint8_t h, int8_t m, uint8_t s);

    int serialize(uint8_t* buf, int max) override;
    // Reads the tracking form and places each record by its key. Refused (0, nothing changed) when the
    // packet is short, announces more records than slots, or holds a record without a slot.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;  // the packet size of the occupied slots
    bool equals(const MCObject& other) override;  // not supported: false
    bool operator==(const StdDataset& other) const override;  // not supported: false
    int toRaw(uint8_t* buf, int len) const override;  // not supported: 0
    int fromRaw(const uint8_t* buf, int slotLen) override;  // not supported: 0
    int getRawSize() const override;  // calcSize(capacity)
    // Places every record that other holds by its key; header and expected count are other's. False,
    // nothing changed, when either has no record array or a held record of other has no slot here.
    bool copyFrom(const StdDataset& other) override;
    bool allocate(int n, bool clearRecords) override;  // n cut to 48
    // Stores the record in its key's slot; false for null, no array, fundamental 0 or a key without slot.
    bool addRecord(const StdRecord* p_rec) override;
    // The record in the key's slot when that slot holds exactly this key; else null (also for f or s 0).
    StdRecord* findRecord(uint8_t f, uint8_t h, int8_t m, uint8_t s) override;

private:
    int slotOf(const StdRecord& rec) const;
};
