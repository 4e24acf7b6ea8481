#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qtx/source/ArcDataFIFO.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/TriggerObj.h"

namespace {

// One writer stores records while three consumers read them on their own threads: each consumer gets every
// record, whole and in order.
TEST(ArcDataFIFOThreads, EveryConsumerGetsEveryRecordInOrder)
{
    constexpr int RECORDS = 40;
    constexpr int SAMPLES = 64;
    constexpr int READERS = 3;
    ArcDataFIFO fifo(RECORDS);
    std::vector<ArcConsumer*> consumers;
    for (int i = 0; i < READERS; ++i) {
        consumers.push_back(fifo.registerConsumer());
    }

    std::vector<std::vector<int>> ids(READERS);
    std::vector<int> torn(READERS, 0);
    std::vector<std::thread> readers;
    for (int r = 0; r < READERS; ++r) {
        readers.emplace_back([&, r] {
            ArcFile out(2048);
            while (static_cast<int>(ids[r].size()) < RECORDS) {
                if (!fifo.get(consumers[r], out)) {
                    std::this_thread::yield();
                    continue;
                }
                ids[r].push_back(out.getArcId());
                // Every sample of record k is k: a record copied while it was written would show.
                for (int i = 0; i < out.getCount(); ++i) {
                    if (*out.getSamplePtr(i) != out.getArcId()) {
                        ++torn[r];
                    }
                }
            }
        });
    }

    std::thread writer([&] {
        ArcFile rec(2048);
        for (int k = 0; k < RECORDS; ++k) {
            rec.clear();
            rec.setArcId(static_cast<uint16_t>(k));
            std::vector<uint32_t> samples(SAMPLES, static_cast<uint32_t>(k));
            rec.addSamples(samples.data(), SAMPLES);
            EXPECT_TRUE(fifo.put(rec));
            std::this_thread::yield();
        }
    });
    writer.join();
    for (std::thread& t : readers) {
        t.join();
    }

    std::vector<int> expected(RECORDS);
    for (int k = 0; k < RECORDS; ++k) {
        expected[k] = k;
    }
    for (int r = 0; r < READERS; ++r) {
        EXPECT_EQ(expected, ids[r]) << "reader " << r;
        EXPECT_EQ(0, torn[r]) << "reader " << r;
    }
}

// A threshold condition is evaluated on one whole setting: while another thread switches between two
// conditions, neither of which triggers for the value, a mix of the two (the second's frequency with the
// first's comparison) must never be seen.
TEST(ThresholdTriggerThreads, ConditionIsReadWhole)
{
    ThresholdCond first;
    first.enabled = 1;
    first.comp = e_qtxCompAbove;
    first.level = 0.0f;
    first.freq = 100;
    ThresholdCond second = first;
    second.comp = e_qtxCompBelow;
    second.freq = 200;

    ThresholdTrigger trig;
    trig.setCond(first);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i) {
            trig.setCond(i % 2 == 0 ? second : first);
        }
    });
    const float value = 1.0f;
    int triggered = 0;
    for (int i = 0; i < 20000; ++i) {
        if (trig.isTriggered(&value, 200)) {
            ++triggered;
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ(0, triggered);
}

// Copies between two step triggers in both directions at once neither deadlock nor tear.
TEST(StepTriggerThreads, CrossCopiesDoNotDeadlock)
{
    StepTrigger a(3);
    StepTrigger b(5);
    for (int i = 0; i < 5; ++i) {
        a.setStep(i, 1);
        b.setStep(i, 2);
    }
    std::thread t1([&] {
        for (int i = 0; i < 2000; ++i) {
            a = b;
        }
    });
    std::thread t2([&] {
        for (int i = 0; i < 2000; ++i) {
            b = a;
        }
    });
    t1.join();
    t2.join();
    const int32_t n = a.getNumSteps();
    EXPECT_TRUE(n == 3 || n == 5) << n;
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(a.getStep(0), a.getStep(i));
    }
}

}  // namespace
