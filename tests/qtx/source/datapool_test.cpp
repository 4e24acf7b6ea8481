#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "dataset_test_support.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"

namespace {

constexpr int SLOT_RECORDS = 4;
const int SLOT = StdDataset::calcSize(SLOT_RECORDS);  // 196

// A ring of three slots for complete tracking datasets of four records; a dataset's status word is its
// name in the tests (A = 1, B = 2, ...).
class DataPoolRing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pool_.allocate(3, SLOT)); }

    bool putNamed(uint32_t name)
    {
        StdDataset ds(SLOT_RECORDS);
        dstest::fillStd(ds, SLOT_RECORDS, name);
        return pool_.put(&ds);
    }

    // The names get returns until the ring is empty.
    std::vector<uint32_t> drain()
    {
        std::vector<uint32_t> names;
        StdDataset ds(SLOT_RECORDS);
        while (pool_.get(&ds)) {
            EXPECT_EQ(name(ds) + 3, ds.getRecord(3)->frequency - 1000000u) << "records of " << name(ds);
            names.push_back(name(ds));
        }
        return names;
    }

    static uint32_t name(const StdDataset& ds) { return ds.getStatus(); }

    QTXDataPool pool_;
};

using Names = std::vector<uint32_t>;

}  // namespace

TEST_F(DataPoolRing, AFullRingOverwritesTheOldest)
{
    EXPECT_EQ(3, pool_.getCapacity());
    EXPECT_EQ(3, pool_.getFree());
    EXPECT_EQ(SLOT, pool_.getRecordSize());
    EXPECT_EQ(3 * SLOT, pool_.getBufferSize());
    for (uint32_t n : {1u, 2u, 3u, 4u}) {
        ASSERT_TRUE(putNamed(n)) << n;
    }
    EXPECT_EQ(3, pool_.getCount());
    EXPECT_EQ(0, pool_.getFree());
    EXPECT_EQ((Names{2, 3, 4}), drain());
    EXPECT_EQ(0, pool_.getCount());
    StdDataset ds(SLOT_RECORDS);
    EXPECT_FALSE(pool_.get(&ds));
    EXPECT_FALSE(pool_.get(nullptr));
    EXPECT_FALSE(pool_.put(nullptr));

    // The ring keeps its order across many wraps.
    for (uint32_t n = 10; n < 30; ++n) {
        ASSERT_TRUE(putNamed(n));
        if (n % 4 == 0) {
            StdDataset out(SLOT_RECORDS);
            ASSERT_TRUE(pool_.get(&out));
        }
    }
    EXPECT_EQ((Names{27, 28, 29}), drain());
}

// A refused put never costs a stored image, also when the ring is full.
TEST_F(DataPoolRing, ARefusedPutLosesNothing)
{
    for (uint32_t n : {1u, 2u, 3u}) {
        ASSERT_TRUE(putNamed(n));
    }
    StdDataset tooLarge(SLOT_RECORDS + 1);
    dstest::fillStd(tooLarge, SLOT_RECORDS + 1, 9);
    EXPECT_FALSE(pool_.put(&tooLarge));
    StdDataset incomplete(SLOT_RECORDS);
    dstest::fillStd(incomplete, SLOT_RECORDS - 1, 9);
    EXPECT_FALSE(pool_.put(&incomplete));
    EXPECT_EQ(3, pool_.getCount());
    EXPECT_EQ((Names{1, 2, 3}), drain());

    ASSERT_TRUE(putNamed(5));
    EXPECT_FALSE(pool_.put(&tooLarge));
    EXPECT_EQ(1, pool_.getCount());
    EXPECT_EQ((Names{5}), drain());
}

TEST_F(DataPoolRing, PeekAndPokeLeaveTheRingAsItIs)
{
    for (uint32_t n : {1u, 2u, 3u, 4u}) {
        ASSERT_TRUE(putNamed(n));
    }
    StdDataset ds(SLOT_RECORDS);
    ASSERT_TRUE(pool_.peekOldest(&ds));
    EXPECT_EQ(2u, ds.getStatus());
    ASSERT_TRUE(pool_.peek(&ds, 2));
    EXPECT_EQ(4u, ds.getStatus());
    EXPECT_FALSE(pool_.peek(&ds, 3));
    EXPECT_FALSE(pool_.peek(&ds, -1));
    EXPECT_FALSE(pool_.peek(nullptr, 0));
    EXPECT_EQ(3, pool_.getCount());

    StdDataset replacement(SLOT_RECORDS);
    dstest::fillStd(replacement, SLOT_RECORDS, 7);
    ASSERT_TRUE(pool_.poke(&replacement, 1));
    EXPECT_FALSE(pool_.poke(&replacement, 3));
    StdDataset tooLarge(SLOT_RECORDS + 1);
    dstest::fillStd(tooLarge, SLOT_RECORDS + 1, 8);
    EXPECT_FALSE(pool_.poke(&tooLarge, 0));
    EXPECT_EQ((Names{2, 7, 4}), drain());

    // A dataset too small for the slot cannot read it: the image stays for a suitable one.
    ASSERT_TRUE(putNamed(6));
    StdDataset small(SLOT_RECORDS - 1);
    EXPECT_FALSE(pool_.get(&small));
    EXPECT_EQ(1, pool_.getCount());
    EXPECT_EQ((Names{6}), drain());
}

TEST_F(DataPoolRing, GetLastAndClearTakesTheNewest)
{
    for (uint32_t n : {1u, 2u, 3u}) {
        ASSERT_TRUE(putNamed(n));
    }
    StdDataset small(SLOT_RECORDS - 1);
    EXPECT_FALSE(pool_.getLastAndClear(&small));  // the restore failed: the ring keeps its images
    EXPECT_EQ(3, pool_.getCount());

    StdDataset ds(SLOT_RECORDS);
    ASSERT_TRUE(pool_.getLastAndClear(&ds));
    EXPECT_EQ(3u, ds.getStatus());
    EXPECT_EQ(0, pool_.getCount());
    EXPECT_FALSE(pool_.getLastAndClear(&ds));

    // The emptied ring fills again from the start.
    for (uint32_t n : {9u, 10u, 11u, 12u}) {
        ASSERT_TRUE(putNamed(n));
    }
    EXPECT_EQ((Names{10, 11, 12}), drain());
}

TEST_F(DataPoolRing, RemoveOldestAndClear)
{
    for (uint32_t n : {1u, 2u, 3u}) {
        ASSERT_TRUE(putNamed(n));
    }
    pool_.removeOldest();
    EXPECT_EQ(2, pool_.getCount());
    ASSERT_TRUE(putNamed(4));
    ASSERT_TRUE(putNamed(5));
    EXPECT_EQ((Names{3, 4, 5}), drain());
    pool_.removeOldest();  // on an empty ring
    EXPECT_EQ(0, pool_.getCount());
    ASSERT_TRUE(putNamed(6));
    pool_.clear();
    EXPECT_EQ(0, pool_.getCount());
    ASSERT_TRUE(putNamed(7));
    pool_.setDefaults();
    EXPECT_EQ(0, pool_.getCount());
    EXPECT_EQ(3, pool_.getFree());
}

TEST(DataPoolBuffer, SizesAndRecordSizes)
{
    QTXDataPool pool;
    EXPECT_FALSE(pool.isValid());
    StdDataset ds(SLOT_RECORDS);
    dstest::fillStd(ds, SLOT_RECORDS, 1);
    EXPECT_FALSE(pool.put(&ds));  // no buffer
    EXPECT_FALSE(pool.setRecordSize(SLOT));

    ASSERT_TRUE(pool.allocBuffer(1000));
    EXPECT_EQ(0, pool.getCapacity());
    EXPECT_FALSE(pool.put(&ds));  // capacity 0 until the record size is set
    EXPECT_FALSE(pool.setRecordSize(1001));
    EXPECT_EQ(0, pool.getCapacity());
    ASSERT_TRUE(pool.setRecordSize(SLOT));
    EXPECT_EQ(5, pool.getCapacity());
    EXPECT_TRUE(pool.isValid());
    EXPECT_FALSE(pool.setRecordSize(-1));
    EXPECT_EQ(SLOT, pool.getRecordSize());
    ASSERT_TRUE(pool.setRecordSize(100, 4));
    EXPECT_EQ(4, pool.getCapacity());
    ASSERT_TRUE(pool.setRecordSize(SLOT));

    // A smaller request keeps the larger buffer, zeroed, and empties the ring.
    ASSERT_TRUE(pool.put(&ds));
    ASSERT_TRUE(pool.allocBuffer(10));
    EXPECT_EQ(1000, pool.getBufferSize());
    EXPECT_EQ(0, pool.getCount());
    EXPECT_EQ(5, pool.getCapacity());

    // The capacity can shrink within the buffer while the ring is empty, never past it.
    EXPECT_FALSE(pool.setCapacity(6));
    EXPECT_FALSE(pool.setCapacity(-1));
    ASSERT_TRUE(pool.setCapacity(2));
    EXPECT_EQ(2, pool.getCapacity());
    ASSERT_TRUE(pool.put(&ds));
    EXPECT_FALSE(pool.setCapacity(1));
    EXPECT_EQ(2, pool.getCapacity());

    EXPECT_TRUE(pool.freeBuffer());
    EXPECT_EQ(0, pool.getBufferSize());
    EXPECT_EQ(0, pool.getCapacity());
    EXPECT_EQ(0, pool.getCount());
    EXPECT_FALSE(pool.allocate(-1, SLOT));
    EXPECT_FALSE(pool.allocate(1 << 20, 1 << 12));  // beyond the int range

    // No packet form, no copy, no equality.
    uint8_t buf[8] = {};
    EXPECT_EQ(0, pool.serialize(buf, 8));
    EXPECT_EQ(0, pool.deserialize(buf, 8));
    EXPECT_EQ(0, pool.size());
    EXPECT_FALSE(pool.equals(pool));
}

// One pool carries any dataset whose image fits the slot; a reader needs the capacity the slot was made for.
TEST(DataPoolBuffer, CarriesSweepAndTimeDomainImages)
{
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(4, SweepDataset::calcSize(300)));
    SweepDataset sweep(300);
    const DsPoint pt = dstest::makePoint(3, 3.0f);
    sweep.addPoint(&pt);
    sweep.setStatus(0x44);
    TdDataset td(300);
    td.addPoint(&pt);
    td.addPoint(&pt);
    ASSERT_TRUE(pool.put(&sweep));
    ASSERT_TRUE(pool.put(&td));

    SweepDataset sweepOut(300);
    ASSERT_TRUE(pool.get(&sweepOut));
    EXPECT_EQ(0x44u, sweepOut.getStatus());
    EXPECT_EQ(3.0f, sweepOut.getPointPtr()[0].value3);
    TdDataset smallTd(100);
    EXPECT_FALSE(pool.get(&smallTd));  // slot larger than it could fill
    TdDataset tdOut(300);
    ASSERT_TRUE(pool.get(&tdOut));
    EXPECT_EQ(2, tdOut.getCount());
}

namespace {

// A dataset whose image write throws: the pool lets the exception through and stays usable.
class ThrowingDataset : public StdDataset {
public:
    ThrowingDataset() : StdDataset(SLOT_RECORDS) {}
    int toRaw(uint8_t*, int) const override { throw std::runtime_error("image"); }
};

}  // namespace

TEST_F(DataPoolRing, ExceptionsPassThroughAndReleaseTheLock)
{
    ASSERT_TRUE(putNamed(1));
    ThrowingDataset bad;
    EXPECT_THROW(pool_.put(&bad), std::runtime_error);
    EXPECT_THROW(pool_.poke(&bad, 0), std::runtime_error);
    EXPECT_EQ(1, pool_.getCount());
    ASSERT_TRUE(putNamed(2));
    EXPECT_EQ((Names{1, 2}), drain());
}
