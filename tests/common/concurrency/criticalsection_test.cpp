#include "common/sys/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/sys/Event.h"
#include "common/sys/Thread.h"

namespace {

// The holder enters again without blocking and must leave as often as it entered before another
// thread gets the lock.
TEST(CriticalSectionTest, IsReentrantAndReleasedOnlyByTheLastLeave)
{
    CriticalSection cs;
    cs.enter();
    cs.enter();  // would deadlock on a plain lock

    std::atomic<bool> acquired{false};
    ManualEvent got;
    std::thread other([&] {
        CriticalSectionGuard guard(cs);
        acquired.store(true);
        got.set();
    });

    cs.leave();
    EXPECT_EQ(Waitable::WAIT_TIMEOUT, got.wait(100));
    EXPECT_FALSE(acquired.load());

    cs.leave();
    EXPECT_EQ(Waitable::WAIT_SIGNALLED, got.wait(10000));
    EXPECT_TRUE(acquired.load());
    other.join();
}

TEST(CriticalSectionTest, GuardLeavesWhenTheWorkThrows)
{
    CriticalSection cs;
    try {
        CriticalSectionGuard guard(cs);
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    bool free = false;
    std::thread other([&] {
        std::unique_lock<CriticalSection> lock(cs, std::try_to_lock);
        free = lock.owns_lock();
    });
    other.join();
    EXPECT_TRUE(free);
}

// Nested locked accessors of one object, called from several threads, never lose an update.
TEST(CriticalSectionTest, SerialisesNestedAccessFromManyThreads)
{
    struct Counter {
        CriticalSection cs;
        long value = 0;
        void add()
        {
            std::lock_guard<CriticalSection> guard(cs);
            value = value + 1;
        }
        void addTwice()
        {
            CriticalSectionGuard guard(cs);
            add();
            add();
        }
    } counter;

    constexpr int THREADS = 4;
    constexpr int ROUNDS = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < ROUNDS; ++i)
                counter.addTwice();
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(2L * THREADS * ROUNDS, counter.value);
}

}  // namespace
