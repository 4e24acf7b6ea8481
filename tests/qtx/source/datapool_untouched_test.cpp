#include <gtest/gtest.h>

#include <climits>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"

// A pool whose buffer is never zero-filled still hands back exactly the images put into it.
TEST(QTXDataPoolUntouched, AllocatesWithoutFillingAndRoundTrips)
{
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocateUntouched(8, StdDataset::calcSize(2)));
    EXPECT_EQ(8, pool.getCapacity());
    EXPECT_EQ(0, pool.getCount());
    EXPECT_EQ(8 * StdDataset::calcSize(2), pool.getBufferSize());

    StdDataset in(2);
    for (int i = 0; i < 10; ++i) {  // two more than the capacity: the oldest two are dropped
        in.clear();
        StdRecord r{};
        r.fundamental = 1;
        r.harmonic = 1;
        r.state = 1;
        r.frequency = static_cast<uint32_t>(i);
        in.addRecord(&r);
        in.setExpectedCount(1);
        ASSERT_TRUE(pool.put(&in));
    }
    StdDataset out(2);
    ASSERT_TRUE(pool.peek(&out, 0));
    EXPECT_EQ(2u, out.getRecord(0)->frequency);
    ASSERT_TRUE(pool.get(&out));
    EXPECT_EQ(7, pool.getCount());

    EXPECT_FALSE(pool.allocateUntouched(-1, 10));
    EXPECT_FALSE(pool.allocateUntouched(INT_MAX, 2));
}
