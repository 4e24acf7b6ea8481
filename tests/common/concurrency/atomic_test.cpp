/*
 * Pins down the atomic helpers in two steps: single-threaded calls fix which value each one
 * returns, then four threads raise one shared counter to show that no update is lost. Exchange and
 * exchange-add hand back the old value, while increment and decrement hand back the new one.
 */
#include "common/sys/Atomic.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(AtomicTest, OperationsReturnTheDocumentedValue)
{
    std::int32_t v = 3;
    EXPECT_EQ(3, atomicExchange(&v, 5));
    EXPECT_EQ(5, v);
    EXPECT_EQ(6, atomicIncrement(&v));
    EXPECT_EQ(5, atomicDecrement(&v));
    EXPECT_EQ(5, atomicExchangeAdd(&v, 10));
    EXPECT_EQ(15, v);
    EXPECT_EQ(15, atomicExchangeAdd(&v, -20));
    EXPECT_EQ(-5, v);

    // 32-bit arithmetic wraps as the hardware does.
    std::int32_t top = INT32_MAX;
    EXPECT_EQ(INT32_MIN, atomicIncrement(&top));
    EXPECT_EQ(INT32_MAX, atomicDecrement(&top));

    std::uint32_t word = 0x200000u;
    EXPECT_EQ(0x200000u, atomicExchange(&word, 0u));
    EXPECT_EQ(0u, word);
    EXPECT_EQ(0xFFFFFFFFu, atomicDecrement(&word));

    long l = 41;
    EXPECT_EQ(42L, atomicIncrement(&l));
    EXPECT_EQ(42L, atomicExchange(&l, 7L));
}

TEST(AtomicTest, ConcurrentIncrementsAreNotLost)
{
    std::int32_t counter = 0;
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < ROUNDS; ++i)
                atomicIncrement(&counter);
        });
    }
    for (std::thread& t : threads)
        t.join();
    // The joins come first so that all additions are finished; the exchange then returns the old
    // value, 4 * 20000 = 80000.
    EXPECT_EQ(THREADS * ROUNDS, atomicExchange(&counter, 0));
}

}  // namespace
