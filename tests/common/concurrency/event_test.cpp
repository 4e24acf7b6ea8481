/*
 * Checks the event classes both through wait() results and through poll() on their descriptors, so
 * that the two ways of waiting must agree. ManualEvent stays signalled until reset,
 * StickyAutoEvent keeps a single signal until one wait takes it, and AutoEvent gives a set just to
 * a waiter registered at that moment through EventWaiter. The threaded tests count released
 * waiters in an atomic and poll that count up to LONG_MS. The fixture at the end waits on a pipe
 * and an event together and reports which of them woke the poll.
 */
#include "common/sys/Event.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/sys/HRTimer.h"
#include "common/concurrency/WaitBounds.h"
#include "common/sys/Thread.h"

namespace {

// The zero timeout makes this a snapshot that never blocks, and poll() reads nothing, so asking
// does not consume a signal.
bool readable(int fd)
{
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLIN) != 0;
}

TEST(EventTest, ManualEventStaysSignalledUntilReset)
{
    ManualEvent ev;
    ASSERT_GE(ev.getHandle(), 0);
    EXPECT_EQ(Waitable::WAIT_TIMEOUT, ev.wait(0));
    EXPECT_FALSE(readable(ev.getHandle()));

    EXPECT_NE(0, ev.set());
    EXPECT_NE(0, ev.set());  // a second set changes nothing
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Waitable::WAIT_SIGNALLED, ev.wait(0)) << i;
    EXPECT_TRUE(readable(ev.getHandle()));

    EXPECT_NE(0, ev.reset());
    EXPECT_EQ(Waitable::WAIT_TIMEOUT, ev.wait(0));
    EXPECT_FALSE(readable(ev.getHandle()));
}

TEST(EventTest, WaitableWithoutHandleFails)
{
    // With no descriptor behind it, a wait reports failure rather than a timeout, whatever the
    // timeout given.
    Waitable none;
    EXPECT_EQ(-1, none.getHandle());
    EXPECT_EQ(Waitable::WAIT_FAILED, none.wait(0));
    EXPECT_EQ(Waitable::WAIT_FAILED, none.wait(-1));
}

TEST(EventTest, PulseWithoutWaiterIsLost)
{
    AutoEvent ev;
    EXPECT_NE(0, ev.set());
    EXPECT_FALSE(readable(ev.getHandle()));
    HRTimer timer;
    timer.start();
    // The lower bound is 1 ms under the timeout, which tolerates small clock differences but still
    // catches a wait that returns early on the lost pulse.
    EXPECT_EQ(Waitable::WAIT_TIMEOUT, ev.wait(100));
    EXPECT_GE(timer.elapsedMs(), 99.0);
}

TEST(EventTest, StickyEventIsConsumedByExactlyOneWait)
{
    StickyAutoEvent ev;
    ev.set();
    ev.set();  // not counted twice
    EXPECT_TRUE(readable(ev.getHandle()));
    EXPECT_EQ(Waitable::WAIT_SIGNALLED, ev.wait(0));
    EXPECT_FALSE(readable(ev.getHandle()));
    EXPECT_EQ(Waitable::WAIT_TIMEOUT, ev.wait(0));
}

TEST(EventTest, StickyEventReleasesOneOfSeveralWaiters)
{
    StickyAutoEvent ev;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (ev.wait(LONG_MS) == Waitable::WAIT_SIGNALLED)
                ++released;
        });
    }
    // No need to know whether a thread is waiting yet: the signal is kept until one of them takes
    // it.
    ev.set();
    // Each set is consumed by exactly one waiter, now or later.
    for (int expected = 1; expected <= 3; ++expected) {
        HRTimer timer;
        timer.start();
        while (released.load() < expected && timer.elapsedMs() < LONG_MS)
            Thread::sleepMs(1);
        // Gives a second, wrongly released waiter time to raise the count before it is compared
        // for equality.
        Thread::sleepMs(50);
        EXPECT_EQ(expected, released.load());
        // The next set comes after the previous one is seen to be consumed, because two sets in a
        // row merge into one. Three waiters thus get three sets: one before the loop and one after
        // each of the rounds 1 and 2.
        if (expected < 3)
            ev.set();
    }
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(Waitable::WAIT_TIMEOUT, ev.wait(0));
}

TEST(EventTest, ManualEventReleasesEveryWaiterIncludingUnlimitedWaits)
{
    ManualEvent ev;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (ev.wait(Waitable::INFINITE_WAIT) == Waitable::WAIT_SIGNALLED)
                ++released;
        });
    }
    // Lets the threads get into their waits first. The result does not depend on it, since a late
    // thread still finds the event signalled.
    Thread::sleepMs(20);
    ev.set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(3, released.load());
}

// A pulse releases exactly one of the threads waiting at that moment.
TEST(EventTest, PulseReleasesOneWaitingThread)
{
    AutoEvent ev;
    ManualEvent ready[2];
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value, because the loop variable changes while the thread is
        // running.
        waiters.emplace_back([&, i] {
            EventWaiter waiter(ev);  // registered as waiting from here on
            ready[i].set();
            if (waiter.wait(Waitable::INFINITE_WAIT) == Waitable::WAIT_SIGNALLED)
                ++released;
        });
    }
    // Both waiters must be registered before the pulse, otherwise it could be lost or the choice
    // between two waiters would not be tested.
    ASSERT_EQ(Waitable::WAIT_SIGNALLED, ready[0].wait(LONG_MS));
    ASSERT_EQ(Waitable::WAIT_SIGNALLED, ready[1].wait(LONG_MS));

    ev.set();
    HRTimer timer;
    timer.start();
    while (released.load() < 1 && timer.elapsedMs() < LONG_MS)
        Thread::sleepMs(1);
    Thread::sleepMs(100);
    EXPECT_EQ(1, released.load());
    EXPECT_FALSE(readable(ev.getHandle()));

    // The remaining waiter has no timeout, so without this second pulse the join below would never
    // return.
    ev.set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(2, released.load());
    EXPECT_FALSE(readable(ev.getHandle()));
}

TEST(EventTest, PulseForAWaiterThatLeavesUntakenIsDropped)
{
    AutoEvent ev;
    {
        // The readable descriptor shows that the pulse did reach the waiter. Leaving the block
        // without taking it must not pass it on to a later wait.
        EventWaiter waiter(ev);
        ev.set();
        EXPECT_TRUE(readable(waiter.fd()));
    }
    EXPECT_FALSE(readable(ev.getHandle()));
    EXPECT_EQ(Waitable::WAIT_TIMEOUT, ev.wait(0));
}

// The serial port's way of waiting: poll() on a data descriptor and on a cancel event at once.
class EventPollTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, ::pipe(pipe_)); }
    void TearDown() override
    {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }

    // Polls the pipe and the event together; returns which became ready.
    struct Outcome {
        bool data = false;
        bool cancelled = false;
    };
    // Registers with the event before polling, so a pulse that falls between the two is still
    // seen. A timeout or a poll error leaves both flags false.
    Outcome pollBoth(Waitable& ev, int timeoutMs)
    {
        EventWaiter waiter(ev);
        pollfd fds[2] = {{pipe_[0], POLLIN, 0}, {waiter.fd(), POLLIN, 0}};
        Outcome outcome;
        if (::poll(fds, 2, timeoutMs) > 0) {
            outcome.data = (fds[0].revents & POLLIN) != 0;
            // Readiness alone is not enough: take() must also succeed, and for an AutoEvent it
            // consumes the pulse.
            outcome.cancelled = (fds[1].revents & POLLIN) != 0 && waiter.take();
        }
        return outcome;
    }

    int pipe_[2] = {-1, -1};
};

TEST_F(EventPollTest, DataWakesThePollAndLeavesTheEventAlone)
{
    AutoEvent cancel;
    std::thread writer([&] {
        Thread::sleepMs(20);
        const char byte = 'x';
        ASSERT_EQ(1, ::write(pipe_[1], &byte, 1));
    });
    const Outcome outcome = pollBoth(cancel, LONG_MS);
    writer.join();
    EXPECT_TRUE(outcome.data);
    EXPECT_FALSE(outcome.cancelled);
}

TEST_F(EventPollTest, PulseOfTheCancelEventWakesThePollAndIsConsumed)
{
    AutoEvent cancel;
    std::atomic<bool> done{false};
    // Not atomic: the reader writes it and the test reads it after the join.
    Outcome outcome;
    std::thread reader([&] {
        outcome = pollBoth(cancel, LONG_MS);
        done.store(true);
    });
    // A pulse before the reader registers is lost, so pulse until it is through.
    HRTimer timer;
    timer.start();
    while (!done.load() && timer.elapsedMs() < LONG_MS) {
        // Pulses sent after the reader has left find no waiter, so the extra ones leave nothing
        // readable at the end.
        cancel.set();
        Thread::sleepMs(5);
    }
    reader.join();
    EXPECT_FALSE(outcome.data);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(readable(cancel.getHandle()));
}

TEST_F(EventPollTest, ManualEventSetBeforeThePollIsSeen)
{
    ManualEvent cancel;
    cancel.set();
    Outcome outcome = pollBoth(cancel, LONG_MS);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.data);
    // A manual event is not consumed by the poll.
    outcome = pollBoth(cancel, 0);
    EXPECT_TRUE(outcome.cancelled);
    cancel.reset();
    outcome = pollBoth(cancel, 0);
    EXPECT_FALSE(outcome.cancelled);
}

}  // namespace
