#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"

namespace {

constexpr int RECORDS = 16;
constexpr int SLOTS = 8;
constexpr uint32_t DATASETS = 20000;

// Dataset n carries n in its status word and n + i in the frequency of record i, so a reader can tell a
// whole image from one torn by a concurrent write.
void fill(StdDataset& ds, uint32_t n)
{
    ds.clear();
    ds.setStatus(n);
    for (int i = 0; i < RECORDS; ++i) {
        StdRecord rec{};
        rec.fundamental = 1;
        rec.harmonic = static_cast<uint8_t>(i % 5 + 1);
        rec.state = static_cast<uint8_t>(i / 5 + 1);
        rec.frequency = n + static_cast<uint32_t>(i);
        ds.addRecord(&rec);
    }
}

std::string checkWhole(const StdDataset& ds)
{
    if (ds.getCount() != RECORDS) {
        return "count " + std::to_string(ds.getCount());
    }
    const StdRecord* p_recs = ds.getRecordPtr();
    for (int i = 0; i < RECORDS; ++i) {
        if (p_recs[i].frequency != ds.getStatus() + static_cast<uint32_t>(i)) {
            return "dataset " + std::to_string(ds.getStatus()) + " record " + std::to_string(i) + " holds " +
                   std::to_string(p_recs[i].frequency);
        }
    }
    return "";
}

}  // namespace

// One producer fills a small ring much faster than it is emptied now and then, so the ring overwrites while
// a consumer takes images out and a third thread reads the unlocked counters. The consumer must see whole
// images in strictly increasing order, and the last dataset always arrives.
TEST(DataPoolThreads, OneProducerOneConsumer)
{
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(SLOTS, StdDataset::calcSize(RECORDS)));
    std::atomic<bool> producerDone{false};
    std::atomic<bool> consumerDone{false};
    std::atomic<int> refusedPuts{0};

    std::thread producer([&] {
        StdDataset ds(RECORDS);
        for (uint32_t n = 1; n <= DATASETS; ++n) {
            fill(ds, n);
            if (!pool.put(&ds)) {
                refusedPuts.fetch_add(1);
            }
            if (n % 64 == 0) {
                std::this_thread::yield();
            }
        }
        producerDone.store(true);
    });

    std::vector<uint32_t> seen;
    std::string firstFault;
    std::thread consumer([&] {
        StdDataset ds(RECORDS);
        for (;;) {
            const bool finished = producerDone.load();
            if (pool.get(&ds)) {
                const std::string fault = checkWhole(ds);
                if (!fault.empty() && firstFault.empty()) {
                    firstFault = fault;
                }
                seen.push_back(ds.getStatus());
            } else if (finished) {
                break;
            } else {
                std::this_thread::yield();
            }
        }
        consumerDone.store(true);
    });

    int badCounters = 0;
    std::thread watcher([&] {
        while (!consumerDone.load()) {
            const int count = pool.getCount();
            const int free = pool.getFree();
            if (count < 0 || count > SLOTS || free < 0 || free > SLOTS || pool.getCapacity() != SLOTS) {
                ++badCounters;
            }
            std::this_thread::yield();
        }
    });

    producer.join();
    consumer.join();
    watcher.join();

    EXPECT_EQ(0, refusedPuts.load());
    EXPECT_EQ("", firstFault);
    EXPECT_EQ(0, badCounters);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(DATASETS, seen.back());
    for (size_t i = 1; i < seen.size(); ++i) {
        if (seen[i] <= seen[i - 1]) {
            ADD_FAILURE() << "dataset " << seen[i] << " after " << seen[i - 1];
            break;
        }
    }
    EXPECT_EQ(0, pool.getCount());
}

// Two threads alternate peek, poke and getLastAndClear against a producer: every restored image is whole.
TEST(DataPoolThreads, PeekPokeAndGetLastStayWhole)
{
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(SLOTS, StdDataset::calcSize(RECORDS)));
    std::atomic<bool> producerDone{false};

    std::thread producer([&] {
        StdDataset ds(RECORDS);
        for (uint32_t n = 1; n <= DATASETS / 4; ++n) {
            fill(ds, n);
            pool.put(&ds);
        }
        producerDone.store(true);
    });

    std::string firstFault;
    std::thread reader([&] {
        StdDataset ds(RECORDS);
        StdDataset marked(RECORDS);
        fill(marked, 1000000);
        uint32_t round = 0;
        while (!producerDone.load()) {
            bool got = false;
            switch (++round % 3) {
            case 0:
                got = pool.peek(&ds, pool.getCount() / 2);
                break;
            case 1:
                pool.poke(&marked, 0);
                got = pool.peekOldest(&ds);
                break;
            default:
                got = pool.getLastAndClear(&ds);
                break;
            }
            if (got && firstFault.empty()) {
                firstFault = checkWhole(ds);
            }
            std::this_thread::yield();
        }
    });

    producer.join();
    reader.join();
    EXPECT_EQ("", firstFault);
    EXPECT_LE(pool.getCount(), SLOTS);
}
