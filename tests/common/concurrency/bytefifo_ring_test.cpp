/*
 * Exercises ByteFIFO as a bounded ring, from one thread and without its event or threshold. Block
 * writes and reads move as many bytes as fit or are stored, while single-byte puts overwrite the
 * oldest byte when the ring is full. Several tests first write, read a part and write again, so
 * that the stored bytes cross the end of the buffer before order, peeking or searching is checked.
 * The last tests cover replaced, released and absent buffers.
 */
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/io/ByteFIFO.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes readAll(ByteFIFO& fifo)
{
    // The extra byte keeps the vector non-empty at capacity 0 and leaves room to expose a read
    // that returns more than the ring should hold.
    Bytes out(static_cast<size_t>(fifo.getCapacity()) + 1);
    const int n = fifo.read(out.data(), static_cast<int>(out.size()));
    // A failed read (-1) also ends up as an empty vector, so callers of this helper cannot tell it
    // from an empty ring.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

int writeBytes(ByteFIFO& fifo, const Bytes& bytes)
{
    return fifo.write(bytes.data(), static_cast<int>(bytes.size()));
}

// A block write stores what fits and never drops stored bytes.
TEST(ByteFIFORingTest, BlockWriteStoresWhatFits)
{
    ByteFIFO fifo(8);
    EXPECT_EQ(8, fifo.getCapacity());
    EXPECT_EQ(4, writeBytes(fifo, {1, 2, 3, 4}));
    // Four of the eight slots are free, so only 5 to 8 are stored and the return value tells the
    // caller where to resume.
    EXPECT_EQ(4, writeBytes(fifo, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(8, fifo.getCount());
    EXPECT_EQ(0, writeBytes(fifo, {99}));
    const unsigned char one = 1;
    EXPECT_EQ(0, fifo.write(&one, 0));
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8}), readAll(fifo));
    EXPECT_EQ(0, fifo.getCount());
}

// Writes and reads that wrap around the end of the ring keep the order.
TEST(ByteFIFORingTest, OrderSurvivesWrapAround)
{
    ByteFIFO fifo(5);
    unsigned char next = 0;
    unsigned char expected = 0;
    for (int round = 0; round < 20; ++round) {
        // Chunks run 1, 2, 3, 4 and repeat, so 20 rounds push 50 bytes through 5 slots.
        const int chunk = 1 + round % 4;
        Bytes in;
        for (int i = 0; i < chunk; ++i)
            in.push_back(next++);
        ASSERT_EQ(chunk, writeBytes(fifo, in)) << round;
        unsigned char out[5] = {};
        ASSERT_EQ(chunk, fifo.read(out, chunk)) << round;
        for (int i = 0; i < chunk; ++i)
            ASSERT_EQ(expected++, out[i]) << round;
    }
}

TEST(ByteFIFORingTest, ReadTakesAtMostWhatIsStored)
{
    ByteFIFO fifo(6);
    writeBytes(fifo, {1, 2, 3});
    unsigned char out[6] = {};
    EXPECT_EQ(2, fifo.read(out, 2));
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(2, out[1]);
    EXPECT_EQ(1, fifo.read(out, 6));
    EXPECT_EQ(3, out[0]);
    EXPECT_EQ(0, fifo.read(out, 6));
}

// A single-byte put into a full ring drops the oldest byte.
TEST(ByteFIFORingTest, PutDropsTheOldestByteWhenFull)
{
    ByteFIFO fifo(2);
    {
        // The single-byte calls run with the FIFO itself held as the lock.
        std::lock_guard<ByteFIFO> hold(fifo);
        fifo.put(1);
        fifo.put(2);
        fifo.put(3);
    }
    EXPECT_EQ(2, fifo.getCount());
    EXPECT_EQ((Bytes{2, 3}), readAll(fifo));
}

TEST(ByteFIFORingTest, GetOnEmptyRingGivesZeroAndStaysEmpty)
{
    ByteFIFO fifo(3);
    std::lock_guard<ByteFIFO> hold(fifo);
    EXPECT_EQ(0, fifo.get());
    EXPECT_EQ(0, fifo.getCount());
    fifo.put(7);
    EXPECT_EQ(7, fifo.get());
    // A second get on the emptied ring must not push the count below zero or shift the read
    // position; the put of 8 then checks that.
    EXPECT_EQ(0, fifo.get());
    fifo.put(8);
    EXPECT_EQ(8, fifo.peekFirst());
    EXPECT_EQ(1, fifo.getCount());
}

TEST(ByteFIFORingTest, PeekLeavesTheBytesInPlace)
{
    ByteFIFO fifo(4);
    writeBytes(fifo, {1, 2, 3, 4});
    unsigned char drop[2];
    fifo.read(drop, 2);
    writeBytes(fifo, {5, 6});  // stored bytes now wrap: 3 4 | 5 6
    std::lock_guard<ByteFIFO> hold(fifo);
    EXPECT_EQ(3, fifo.peekFirst());
    EXPECT_EQ(3, fifo.peekAt(0));
    EXPECT_EQ(6, fifo.peekAt(3));
    // Valid indexes are 0 to 3 here. Outside them the answer is 0, which could also be a stored
    // byte, so callers need the count.
    EXPECT_EQ(0, fifo.peekAt(-1));
    EXPECT_EQ(0, fifo.peekAt(4));
    unsigned char out[8] = {};
    EXPECT_EQ(4, fifo.peek(out, 8));
    EXPECT_EQ((Bytes{3, 4, 5, 6}), Bytes(out, out + 4));
    EXPECT_EQ(2, fifo.peek(out, 2));
    EXPECT_EQ(0, fifo.peek(nullptr, 2));
    EXPECT_EQ(4, fifo.getCount());
}

TEST(ByteFIFORingTest, FindCountsFromTheOldestAcrossTheWrap)
{
    ByteFIFO fifo(5);
    writeBytes(fifo, {10, 11, 12, 13});
    unsigned char drop[3];
    fifo.read(drop, 3);
    writeBytes(fifo, {14, 15, 14, 16});  // 13 14 15 14 16, wrapped
    EXPECT_EQ(0, fifo.find(13));
    // The value 14 sits at positions 1 and 3; the match closest to the oldest byte wins.
    EXPECT_EQ(1, fifo.find(14));
    EXPECT_EQ(4, fifo.find(16));
    EXPECT_EQ(-1, fifo.find(10));  // read already
    EXPECT_EQ(-1, fifo.find(0));  // empty slots do not count
}

TEST(ByteFIFORingTest, ClearDropsOldestOrAll)
{
    ByteFIFO fifo(6);
    writeBytes(fifo, {1, 2, 3, 4, 5});
    // Dropping 1 and 2 leaves 3 4 5, so positions are counted anew from 3.
    fifo.clear(false, 2);
    EXPECT_EQ(3, fifo.getCount());
    EXPECT_EQ(0, fifo.find(3));
    EXPECT_EQ(2, fifo.find(5));
    // A negative count drops nothing, and one above the stored count empties the ring.
    fifo.clear(false, -1);
    EXPECT_EQ(3, fifo.getCount());
    fifo.clear(false, 10);
    EXPECT_EQ(0, fifo.getCount());

    writeBytes(fifo, {1, 2, 3});
    // With true as first argument the count is ignored: all three bytes go, not one.
    fifo.clear(true, 1);
    EXPECT_EQ(0, fifo.getCount());
    EXPECT_EQ(6, writeBytes(fifo, {7, 8, 9, 10, 11, 12}));  // the whole ring is free again
    EXPECT_EQ((Bytes{7, 8, 9, 10, 11, 12}), readAll(fifo));
}

TEST(ByteFIFORingTest, AllocateEmptiesAndReleaseRemovesTheBuffer)
{
    ByteFIFO fifo(4);
    writeBytes(fifo, {1, 2, 3});
    EXPECT_TRUE(fifo.allocate(16));
    EXPECT_EQ(16, fifo.getCapacity());
    EXPECT_EQ(0, fifo.getCount());
    EXPECT_EQ(-1, fifo.find(1));

    EXPECT_TRUE(fifo.release());
    EXPECT_FALSE(fifo.release());
    EXPECT_EQ(0, fifo.getCapacity());
    EXPECT_EQ(0, fifo.getCount());

    // A ring of capacity 0 stores nothing.
    EXPECT_TRUE(fifo.allocate(0));
    // The result is 0, not -1, because a ring of capacity 0 still counts as having a buffer.
    EXPECT_EQ(0, writeBytes(fifo, {1}));
    EXPECT_EQ(0, fifo.getCount());
}

// Without a buffer the block operations answer their failure values; so do bad arguments.
TEST(ByteFIFORingTest, FailureValues)
{
    ByteFIFO none;
    ByteFIFO fifo(4);
    unsigned char buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, none.getCapacity());
    EXPECT_EQ(-1, none.write(buf, 4));
    EXPECT_EQ(-1, none.read(buf, 4));
    // Unlike read, peek reports a missing buffer as 0, the same as an empty ring.
    EXPECT_EQ(0, none.peek(buf, 4));
    EXPECT_EQ(-1, none.find(1));
    none.clear(true, 0);
    none.clear(false, 3);

    EXPECT_EQ(-1, fifo.write(nullptr, 4));
    EXPECT_EQ(-1, fifo.read(nullptr, 4));
    EXPECT_EQ(-1, fifo.write(buf, -1));
    EXPECT_EQ(-1, fifo.read(buf, -1));
    EXPECT_EQ(0, fifo.peek(buf, -1));
    EXPECT_EQ(0, fifo.getCount());
}

TEST(ByteFIFORingTest, UnlockedAccessNeedsABuffer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ByteFIFO none;
    // Death is expected only in debug builds; with NDEBUG the macro simply runs the statement, so
    // the call has to return.
    EXPECT_DEBUG_DEATH(none.put(1), "p_buf_ != nullptr");
    EXPECT_DEBUG_DEATH(none.get(), "p_buf_ != nullptr");
    EXPECT_DEBUG_DEATH(none.peekFirst(), "p_buf_ != nullptr");
}

}  // namespace
