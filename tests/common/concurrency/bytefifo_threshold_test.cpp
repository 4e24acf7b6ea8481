#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/io/ByteFIFO.h"
#include "common/sys/Event.h"

namespace {

bool isSet(ManualEvent& event)
{
    return event.wait(0) == Waitable::WAIT_SIGNALLED;
}

class ByteFIFOThresholdTest : public ::testing::Test {
protected:
    void SetUp() override { fifo_.setEvent(&event_); }

    int write(int n)
    {
        std::vector<unsigned char> bytes(static_cast<size_t>(n), 0x5A);
        return fifo_.write(bytes.data(), n);
    }

    ManualEvent event_;
    ByteFIFO fifo_{16};
};

// The signal is level-triggered: every write that leaves the count at or above the threshold sets
// the event again, and only a threshold of 0 resets it.
TEST_F(ByteFIFOThresholdTest, WriteSetsTheEventOnceTheThresholdIsReached)
{
    EXPECT_EQ(&event_, fifo_.getEvent());
    fifo_.setThreshold(5);
    write(3);
    EXPECT_FALSE(isSet(event_));
    write(2);
    EXPECT_TRUE(isSet(event_));

    event_.reset();
    write(1);
    EXPECT_TRUE(isSet(event_));

    fifo_.setThreshold(0);
    EXPECT_FALSE(isSet(event_));
    write(1);
    EXPECT_FALSE(isSet(event_));
}

TEST_F(ByteFIFOThresholdTest, SetThresholdSignalsBytesAlreadyStored)
{
    fifo_.setThreshold(4);
    EXPECT_FALSE(isSet(event_));  // nothing stored yet
    write(6);
    fifo_.setThreshold(0);
    fifo_.setThreshold(4);
    EXPECT_TRUE(isSet(event_));
    fifo_.setThreshold(0);
    fifo_.setThreshold(7);
    EXPECT_FALSE(isSet(event_));
}

// A full FIFO that refuses a write still reports the threshold as reached.
TEST_F(ByteFIFOThresholdTest, RefusedWriteIntoAFullRingStillSignals)
{
    write(16);
    fifo_.setThreshold(16);
    fifo_.setThreshold(0);
    fifo_.setThreshold(16);
    event_.reset();
    EXPECT_EQ(0, write(4));
    EXPECT_TRUE(isSet(event_));
}

TEST_F(ByteFIFOThresholdTest, TakingBytesOutLeavesTheEventAlone)
{
    fifo_.setThreshold(2);
    write(4);
    ASSERT_TRUE(isSet(event_));
    unsigned char out[4];
    fifo_.read(out, 3);
    fifo_.clear(true, 0);
    EXPECT_TRUE(isSet(event_));
}

TEST_F(ByteFIFOThresholdTest, AllocateKeepsEventAndThreshold)
{
    fifo_.setThreshold(3);
    write(1);
    ASSERT_TRUE(fifo_.allocate(32));
    EXPECT_EQ(&event_, fifo_.getEvent());
    write(2);
    EXPECT_FALSE(isSet(event_));
    write(1);
    EXPECT_TRUE(isSet(event_));
}

TEST_F(ByteFIFOThresholdTest, DetachedEventIsNotTouched)
{
    fifo_.setEvent(nullptr);
    EXPECT_EQ(nullptr, fifo_.getEvent());
    fifo_.setThreshold(1);
    write(4);
    EXPECT_FALSE(isSet(event_));
    event_.set();
    fifo_.setThreshold(0);
    EXPECT_TRUE(isSet(event_));
}

// The reader's pattern of the link: take what is stored, ask for the rest with the threshold,
// wait, reset, take the rest. A producer thread writes a numbered stream in blocks of varied sizes
// into a small ring; every byte must arrive once and in order.
TEST(ByteFIFOHandOffTest, ProducerAndWaitingConsumerMoveAStreamIntact)
{
    constexpr int kTotal = 200000;
    constexpr int kCapacity = 64;
    constexpr int kWaitMs = 30000;  // generous: only a lost wake-up could take this long
    ByteFIFO fifo(kCapacity);
    ManualEvent dataAvailable;
    fifo.setEvent(&dataAvailable);
    std::atomic<bool> producerDone{false};
    std::atomic<bool> abandon{false};

    std::thread producer([&] {
        std::vector<unsigned char> block(kCapacity);
        int sent = 0;
        int round = 0;
        while (sent < kTotal && !abandon) {
            const int n = std::min(1 + (round++ * 7) % 40, kTotal - sent);
            for (int i = 0; i < n; ++i)
                block[static_cast<size_t>(i)] = static_cast<unsigned char>((sent + i) % 251);
            int offset = 0;
            while (offset < n && !abandon) {
                const int stored = fifo.write(block.data() + offset, n - offset);
                if (stored < 0)
                    return;
                offset += stored;
                if (offset < n)
                    std::this_thread::yield();  // full: the reader has not caught up
            }
            sent += n;
        }
        producerDone = !abandon;
    });

    int received = 0;
    int timeouts = 0;
    int shortWakes = 0;
    int firstBadByte = -1;
    int round = 0;
    std::vector<unsigned char> buf(kCapacity);
    while (received < kTotal && timeouts == 0 && shortWakes == 0 && firstBadByte < 0) {
        const int want = std::min(1 + (round++ * 13) % kCapacity, kTotal - received);
        int got = std::max(fifo.read(buf.data(), want), 0);
        if (got < want) {
            fifo.setThreshold(want - got);
            if (dataAvailable.wait(kWaitMs) != Waitable::WAIT_SIGNALLED)
                ++timeouts;
            fifo.setThreshold(0);
            const int rest = std::max(fifo.read(buf.data() + got, want - got), 0);
            if (rest < want - got)
                ++shortWakes;
            got += rest;
        }
        for (int i = 0; i < got && firstBadByte < 0; ++i) {
            if (buf[static_cast<size_t>(i)] != (received + i) % 251)
                firstBadByte = received + i;
        }
        received += got;
    }
    abandon = received < kTotal;
    producer.join();

    EXPECT_EQ(0, timeouts);
    EXPECT_EQ(0, shortWakes);
    EXPECT_EQ(-1, firstBadByte);
    EXPECT_TRUE(producerDone);
    EXPECT_EQ(kTotal, received);
    EXPECT_EQ(0, fifo.getCount());
}

}  // namespace
