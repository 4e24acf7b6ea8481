/*
 * Checks the dataset that keeps its records in 48 fixed slots, where the key of fundamental,
 * harmonic, intermod and state decides the slot instead of the order of arrival. The tests first
 * pin the mapping from key to slot, then show that adding, finding, reading a packet and copying
 * from another dataset go by it. On the wire the dataset looks like a plain tracking packet of its
 * occupied slots, so the two kinds can read each other. A key without a slot is refused, and a
 * packet or copy that contains one leaves the dataset as it was.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "dataset_test_support.h"
#include "qtx/source/StdFixedSizeDataset.h"

using dstest::hex;
using dstest::makeRecord;

TEST(StdFixedSizeDatasetSlots, EveryKeyHasItsOwnSlot)
{
    struct Case {
        uint8_t f, h;
        int8_t m;
        uint8_t s;
        int slot;
    };
    // For fundamental 1, harmonics 1 to 5 come first, four states each: 1/5/0/4 gives (5 - 1) * 4
    // + (4 - 1) = 19. Intermods 1 to 3 start at 20 and -1 to -3 at 32, so -3 with state 4 gives 32
    // + 2 * 4 + 3 = 43. Fundamental 2 has just its first harmonic, in slots 44 to 47.
    const Case cases[] = {
        {1, 1, 0, 1, 0},
        {1, 1, 0, 4, 3},
        {1, 5, 0, 4, 19},
        {1, 1, 1, 1, 20},
        {1, 1, 3, 4, 31},
        {1, 1, -1, 1, 32},
        {1, 1, -3, 4, 43},
        {2, 1, 0, 1, 44},
        {2, 1, 0, 4, 47},
        // no slot
        {2, 2, 0, 1, -1},
        {0, 1, 0, 1, -1},
        {1, 1, 0, 0, -1},
        {1, 1, 0, 5, -1},
        {1, 6, 0, 1, -1},
        {1, 0, 0, 1, -1},
        {1, 1, 4, 1, -1},
        {1, 1, -4, 1, -1},
        {3, 1, 0, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.slot, StdFixedSizeDataset::slotIndex(c.f, c.h, c.m, c.s))
            << int(c.f) << "/" << int(c.h) << "/" << int(c.m) << "/" << int(c.s);
    }
    // Fundamental 1 fills slots 0 to 43 without two keys sharing one.
    std::set<int> seen;
    for (int m = -3; m <= 3; ++m) {
        // Harmonics vary only where the intermod is 0, which makes 5 * 4 keys there and 6 * 4 for
        // the six other intermods, 44 together.
        for (int h = 1; h <= (m == 0 ? 5 : 1); ++h) {
            for (int s = 1; s <= 4; ++s) {
                const int slot = StdFixedSizeDataset::slotIndex(
                    1, static_cast<uint8_t>(h), static_cast<int8_t>(m), static_cast<uint8_t>(s));
                EXPECT_TRUE(seen.insert(slot).second) << "slot " << slot << " given twice";
            }
        }
    }
    // 44 different slots with lowest 0 and highest 43 leave no gap in the range.
    EXPECT_EQ(44u, seen.size());
    EXPECT_EQ(0, *seen.begin());
    EXPECT_EQ(43, *seen.rbegin());
}

TEST(StdFixedSizeDatasetSlots, AddPlacesByKeyAndFindComparesTheWholeKey)
{
    StdFixedSizeDataset ds;
    EXPECT_EQ(48, ds.getCapacity());
    const StdRecord h5s4 = makeRecord(1, 5, 0, 4, 1);
    const StdRecord im1s1 = makeRecord(1, 1, -1, 1, 2);
    ASSERT_TRUE(ds.addRecord(&h5s4));
    ASSERT_TRUE(ds.addRecord(&im1s1));
    EXPECT_EQ(2, ds.getCount());
    EXPECT_EQ(ds.getRecord(19), ds.findRecord(1, 5, 0, 4));
    EXPECT_EQ(ds.getRecord(32), ds.findRecord(1, 1, -1, 1));
    EXPECT_EQ(h5s4.frequency, ds.findRecord(1, 5, 0, 4)->frequency);
    EXPECT_EQ(im1s1.frequency, ds.findRecord(1, 1, -1, 1)->frequency);
    EXPECT_EQ(nullptr, ds.findRecord(1, 4, 0, 4));  // empty slot
    // An intermod key maps to its slot without regard to the harmonic, so 1/2/-1/1 also leads to
    // slot 32. Only the comparison with the stored key keeps the wrong record from being returned.
    EXPECT_EQ(nullptr, ds.findRecord(1, 2, -1, 1));  // same slot, other key
    EXPECT_EQ(nullptr, ds.findRecord(0, 5, 0, 4));
    EXPECT_EQ(nullptr, ds.findRecord(1, 5, 0, 0));

    // The same key again replaces the record; the count follows the occupied slots.
    const StdRecord again = makeRecord(1, 5, 0, 4, 9);
    ASSERT_TRUE(ds.addRecord(&again));
    EXPECT_EQ(2, ds.getCount());
    EXPECT_EQ(again.frequency, ds.findRecord(1, 5, 0, 4)->frequency);

    // Each of these breaks one limit: fundamental 0, a second harmonic of fundamental 2,
    // fundamental 3 and state 5.
    const StdRecord refused[] = {makeRecord(0, 1, 0, 1, 0), makeRecord(2, 2, 0, 1, 0),
                                 makeRecord(3, 1, 0, 1, 0), makeRecord(1, 1, 0, 5, 0)};
    for (const StdRecord& r : refused) {
        EXPECT_FALSE(ds.addRecord(&r)) << int(r.fundamental) << "/" << int(r.harmonic) << "/" << int(r.state);
    }
    EXPECT_FALSE(ds.addRecord(nullptr));
    EXPECT_EQ(2, ds.getCount());
}

TEST(StdFixedSizeDatasetPacket, TravelsAsTheTrackingFormOfItsOccupiedSlots)
{
    StdFixedSizeDataset ds;
    const StdRecord a = makeRecord(2, 1, 0, 2, 1);  // slot 45
    const StdRecord b = makeRecord(1, 1, 2, 3, 2);  // slot 26
    ASSERT_TRUE(ds.addRecord(&a));
    ASSERT_TRUE(ds.addRecord(&b));
    ds.setStatus(0x1234);
    EXPECT_EQ(58 + 2 * 26, ds.size());

    std::vector<uint8_t> pkt(static_cast<size_t>(ds.size()), 0xEE);
    ASSERT_EQ(110, ds.serialize(pkt.data(), static_cast<int>(pkt.size())));
    // One byte too few is refused. The checks below read the same buffer, so they also rely on
    // this call leaving the packet intact.
    EXPECT_EQ(0, ds.serialize(pkt.data(), 109));
    // Slot order: b (slot 26) before a (slot 45).
    EXPECT_EQ(hex(std::vector<uint8_t>{1, 1, 2}), hex(pkt.data() + 58, 3));
    EXPECT_EQ(hex(std::vector<uint8_t>{2, 1, 0}), hex(pkt.data() + 84, 3));

    // A plain tracking dataset reads the same bytes in arrival order, and a fixed one places them again.
    StdDataset plain(255);
    ASSERT_EQ(110, plain.deserialize(pkt.data(), 110));
    EXPECT_EQ(0x1234u, plain.getStatus());
    StdFixedSizeDataset back;
    ASSERT_EQ(110, back.deserialize(pkt.data(), 110));
    EXPECT_EQ(2, back.getCount());
    EXPECT_EQ(a.frequency, back.getRecord(45)->frequency);
    EXPECT_EQ(b.frequency, back.getRecord(26)->frequency);
    std::vector<uint8_t> again(110, 0);
    ASSERT_EQ(110, back.serialize(again.data(), 110));
    EXPECT_EQ(hex(pkt), hex(again));

    // A record without a slot makes the whole packet refused; the dataset keeps what it held.
    pkt[58] = 3;
    // Byte 58 is the fundamental of the first record, and no slot exists for fundamental 3. The
    // second record is still good, yet it must not be taken alone.
    EXPECT_EQ(0, back.deserialize(pkt.data(), 110));
    EXPECT_EQ(a.frequency, back.getRecord(45)->frequency);
    EXPECT_EQ(0x1234u, back.getStatus());
    EXPECT_EQ(0, back.deserialize(pkt.data(), 39));
}

TEST(StdFixedSizeDatasetCopy, PlacesTheOtherDatasetsRecordsByKey)
{
    StdDataset plain(255);
    const StdRecord a = makeRecord(1, 3, 0, 1, 1);  // slot 8
    const StdRecord b = makeRecord(2, 1, 0, 1, 2);  // slot 44
    plain.addRecord(&a);
    plain.addRecord(&b);
    plain.setStatus(0x55);

    StdFixedSizeDataset fixed;
    const StdRecord old = makeRecord(1, 1, 0, 1, 3);
    fixed.addRecord(&old);
    ASSERT_TRUE(fixed.copyFrom(plain));
    EXPECT_EQ(2, fixed.getCount());
    EXPECT_EQ(0x55u, fixed.getStatus());
    EXPECT_EQ(a.frequency, fixed.getRecord(8)->frequency);
    EXPECT_EQ(b.frequency, fixed.getRecord(44)->frequency);
    EXPECT_EQ(0, fixed.getRecord(0)->fundamental);  // the old record is gone with the copy

    StdFixedSizeDataset other;
    ASSERT_TRUE(other.copyFrom(fixed));
    EXPECT_EQ(2, other.getCount());
    EXPECT_EQ(b.frequency, other.getRecord(44)->frequency);

    const StdRecord homeless = makeRecord(3, 1, 0, 1, 4);
    plain.addRecord(&homeless);
    // The first two records of the source would fit, but the third has no slot, so nothing of the
    // copy may show in the target.
    EXPECT_FALSE(other.copyFrom(plain));
    EXPECT_EQ(2, other.getCount());
    EXPECT_EQ(b.frequency, other.getRecord(44)->frequency);
}

TEST(StdFixedSizeDatasetContract, UnsupportedOperationsRefuse)
{
    StdFixedSizeDataset ds;
    const StdRecord r = makeRecord(1, 1, 0, 1, 1);
    ds.addRecord(&r);
    std::vector<uint8_t> image(4096, 0);
    EXPECT_EQ(0, ds.toRaw(image.data(), 4096));
    EXPECT_EQ(0, ds.fromRaw(image.data(), 1604));
    // The size is still reported as if for a full image: 68 header bytes + 48 * 32 = 1604. The
    // refused fromRaw above was given exactly that length, so the length was not the reason.
    EXPECT_EQ(1604, ds.getRawSize());
    EXPECT_FALSE(ds.equals(ds));
    EXPECT_FALSE(ds == ds);
    // The call succeeds but changes neither number: the slot layout fixes both at 48, whereas a
    // plain dataset would grow to 100.
    EXPECT_TRUE(ds.allocate(100, false));
    EXPECT_EQ(48, ds.getCapacity());
    EXPECT_EQ(48, ds.getExpectedCount());
}
