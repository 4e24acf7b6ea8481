/*
 * Exercises a queue with a fixed number of record slots that several registered consumers read,
 * each at its own position. Records are put in under small arc ids, and draining a consumer turns
 * what it received into a list of ids, so order and gaps are easy to compare. A full queue refuses
 * further records; reset() makes the slots usable again while the consumers stay registered. The
 * later tests cover short destinations, refused calls and jumping straight to the newest record.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qtx/source/ArcDataFIFO.h"

namespace {

// A record identified by its arc id, holding `n` samples numbered from 1.
class Record {
public:
    explicit Record(uint16_t id, int n = 1) : rec_(2048)
    {
        rec_.setArcId(id);
        // A nonzero value, so that the 0 read back later shows the queue did not carry this field
        // over.
        rec_.setAux29(3);
        for (int i = 0; i < n; ++i) {
            // Samples count from 1, so index i holds i + 1 and a wrong offset or a short copy is
            // visible from one value.
            const uint32_t s = static_cast<uint32_t>(i + 1);
            rec_.addSample(&s);
        }
    }
    const ArcFile& operator*() const { return rec_; }

private:
    ArcFile rec_;
};

// The arc ids a consumer gets until it has nothing pending.
std::vector<int> drain(ArcDataFIFO& fifo, ArcConsumer* p_consumer)
{
    std::vector<int> ids;
    ArcFile out(2048);
    // Each successful get moves this consumer on by one record. A refused get also ends the loop,
    // so an empty list can mean either nothing pending or a refusal.
    while (fifo.get(p_consumer, out)) {
        ids.push_back(out.getArcId());
    }
    return ids;
}

class ArcDataFIFOTest : public ::testing::Test {
protected:
    ArcDataFIFO fifo_{2};
};

TEST_F(ArcDataFIFOTest, FillsItsSlotsThenRefuses)
{
    ArcConsumer* p_c = fifo_.registerConsumer();
    ASSERT_NE(nullptr, p_c);
    EXPECT_TRUE(fifo_.put(*Record(1)));
    EXPECT_TRUE(fifo_.put(*Record(2)));
    // With two slots the third record is turned away and the stored ones are not overwritten, as
    // the drain below confirms.
    EXPECT_FALSE(fifo_.put(*Record(3)));
    EXPECT_EQ(2, fifo_.getPending(p_c));
    EXPECT_EQ((std::vector<int>{1, 2}), drain(fifo_, p_c));
    EXPECT_EQ(0, fifo_.getPending(p_c));

    fifo_.reset();
    EXPECT_EQ(0, fifo_.getPending(p_c));
    EXPECT_TRUE(fifo_.put(*Record(4)));
    EXPECT_EQ((std::vector<int>{4}), drain(fifo_, p_c));
}

TEST_F(ArcDataFIFOTest, LateConsumerStartsAtTheNewestRecord)
{
    ArcConsumer* p_early = fifo_.registerConsumer();
    EXPECT_TRUE(fifo_.put(*Record(1)));
    // Record 1 was stored before this consumer registered, so it does not count as pending for it;
    // the early consumer still gets both.
    ArcConsumer* p_late = fifo_.registerConsumer();
    EXPECT_EQ(0, fifo_.getPending(p_late));
    EXPECT_TRUE(fifo_.put(*Record(2)));
    EXPECT_EQ(1, fifo_.getPending(p_late));
    EXPECT_EQ((std::vector<int>{2}), drain(fifo_, p_late));
    EXPECT_EQ((std::vector<int>{1, 2}), drain(fifo_, p_early));
}

TEST_F(ArcDataFIFOTest, ConsumersReadIndependently)
{
    ArcDataFIFO fifo(4);
    ArcConsumer* p_fast = fifo.registerConsumer();
    ArcConsumer* p_slow = fifo.registerConsumer();
    std::vector<int> fast;
    for (uint16_t id = 10; id < 14; ++id) {
        ASSERT_TRUE(fifo.put(*Record(id)));
        // One consumer empties its backlog after each put while the other waits, yet the waiting
        // one must still find all four records.
        const std::vector<int> got = drain(fifo, p_fast);
        fast.insert(fast.end(), got.begin(), got.end());
    }
    EXPECT_EQ((std::vector<int>{10, 11, 12, 13}), fast);
    EXPECT_EQ(4, fifo.getPending(p_slow));
    EXPECT_EQ((std::vector<int>{10, 11, 12, 13}), drain(fifo, p_slow));

    fifo.reset();
    fifo.put(*Record(20));
    // Syncing skips record 20 for this consumer alone; the other one still receives it.
    fifo.syncConsumer(p_slow);
    EXPECT_EQ(0, fifo.getPending(p_slow));
    fifo.put(*Record(21));
    EXPECT_EQ((std::vector<int>{21}), drain(fifo, p_slow));
    EXPECT_EQ((std::vector<int>{20, 21}), drain(fifo, p_fast));
}

TEST_F(ArcDataFIFOTest, SixteenConsumersAtMost)
{
    std::vector<ArcConsumer*> consumers;
    for (int i = 0; i < ArcDataFIFO::MAX_CONSUMERS; ++i) {
        consumers.push_back(fifo_.registerConsumer());
        ASSERT_NE(nullptr, consumers.back());
        EXPECT_EQ(i, consumers.back()->id);
    }
    EXPECT_EQ(nullptr, fifo_.registerConsumer());
    // Freeing entry 3 of a full table leaves one place, so the next registration must return that
    // same entry. A second unregister in between is refused.
    EXPECT_TRUE(fifo_.unregisterConsumer(consumers[3]));
    EXPECT_FALSE(fifo_.unregisterConsumer(consumers[3]));
    EXPECT_EQ(consumers[3], fifo_.registerConsumer());

    // Id 0 belongs to a registered consumer, so a check on the id alone would accept this object.
    // It is refused because the queue did not hand it out.
    ArcConsumer foreign;
    foreign.id = 0;
    EXPECT_FALSE(fifo_.unregisterConsumer(&foreign));
    EXPECT_FALSE(fifo_.unregisterConsumer(nullptr));
    EXPECT_EQ(0, fifo_.getPending(&foreign));
    fifo_.put(*Record(1));
    ArcFile out(2048);
    EXPECT_FALSE(fifo_.get(&foreign, out));
}

TEST_F(ArcDataFIFOTest, GetCopiesWhatTheDestinationHolds)
{
    ArcConsumer* p_c = fifo_.registerConsumer();
    // 300 samples lie between the two destinations below: more than the 100 that one can hold,
    // fewer than the 500 of the other.
    fifo_.put(*Record(8, 300));
    fifo_.put(*Record(9, 300));

    ArcFile small(100);
    small.setAux29(77);
    ASSERT_TRUE(fifo_.get(p_c, small));
    // The count is cut to what was copied, and the record is still used up: the next get returns
    // id 9, not the other 200 samples.
    EXPECT_EQ(100, small.getCount());
    EXPECT_EQ(8, small.getArcId());
    EXPECT_EQ(0, small.getAux29());  // the slot's copy starts with aux29 0
    EXPECT_EQ(100u, *small.getSamplePtr(99));

    ArcHeader header{};
    std::vector<uint32_t> samples(500, 0);
    ASSERT_TRUE(fifo_.get(p_c, &header, samples.data(), 500));
    EXPECT_EQ(300, header.count);
    EXPECT_EQ(9, header.arcId);
    EXPECT_EQ(300u, samples[299]);
    // Nothing is written past the record's own count, so the array keeps its initial 0 there.
    EXPECT_EQ(0u, samples[300]);
    EXPECT_FALSE(fifo_.get(p_c, &header, samples.data(), 500));
}

TEST_F(ArcDataFIFOTest, RefusesWithoutTheMeans)
{
    ArcConsumer* p_c = fifo_.registerConsumer();
    fifo_.put(*Record(1));
    ArcHeader header{};
    uint32_t sample = 0;
    EXPECT_FALSE(fifo_.get(p_c, &header, nullptr, 1));
    EXPECT_FALSE(fifo_.get(p_c, nullptr, &sample, 1));
    // An ArcFile built without a capacity has no sample array, so it is refused both as
    // destination and as source.
    ArcFile noArray;
    EXPECT_FALSE(fifo_.get(p_c, noArray));
    // None of the refused gets used up the record.
    EXPECT_EQ(1, fifo_.getPending(p_c));
    EXPECT_FALSE(fifo_.put(noArray));

    ArcDataFIFO slotless;
    ArcConsumer* p_s = slotless.registerConsumer();
    EXPECT_FALSE(slotless.put(*Record(1)));
    EXPECT_FALSE(slotless.get(p_s, &header, &sample, 1));

    // Unlike reset(), clear() removes the slots themselves, so a put afterwards has nowhere to go.
    fifo_.clear();
    EXPECT_EQ(0, fifo_.getNumFiles());
    EXPECT_FALSE(fifo_.put(*Record(2)));
}

TEST_F(ArcDataFIFOTest, CatchingUpDeliversTheNewestRecord)
{
    ArcDataFIFO fifo(3);
    ArcConsumer* p_c = fifo.registerConsumer();
    ArcFile out(2048);
    EXPECT_FALSE(fifo.getLatest(p_c, out));  // nothing pending

    fifo.put(*Record(1));
    fifo.put(*Record(2));
    // Record 1 is skipped and counts as read, which leaves nothing pending.
    ASSERT_TRUE(fifo.getLatest(p_c, out));
    EXPECT_EQ(2, out.getArcId());
    EXPECT_EQ(0, fifo.getPending(p_c));

    // With the last slot filled, the newest record has to be found at the very end of the storage.
    fifo.put(*Record(3));  // every slot used now
    ASSERT_TRUE(fifo.getLatest(p_c, out));
    EXPECT_EQ(3, out.getArcId());
    EXPECT_FALSE(fifo.get(p_c, out));

    fifo.reset();
    fifo.put(*Record(4));
    ArcFile small(100);
    // A plain get would shorten the record to fit. This call refuses instead and leaves the record
    // pending, so the drain below can still fetch it.
    EXPECT_FALSE(fifo.getLatest(p_c, small));  // cannot take a slot's 2048 samples
    EXPECT_EQ(1, fifo.getPending(p_c));
    EXPECT_EQ((std::vector<int>{4}), drain(fifo, p_c));
}

}  // namespace
