// StdCfgObj is shared by the configuration pages and the scanner thread: every whole-record operation holds
// the object's re-entrant lock, so a reader never sees half of one configuration and half of another, and
// every operation releases the lock whatever its result.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "qtx/source/QTXProperties.h"
#include "qtx/source/StdCfgObj.h"

namespace {

// Enough rounds for the reader to overlap the writer many times while the writer switches records
// on each round.
constexpr int STDCFG_WRITES = 20000;

// Differs from recordB in its counts and frequencies, so a mix of the two matches neither.
StdCfgAttr recordA()
{
    StdCfgAttr a;
    a.NumFundamentals = 1;
    a.Fundamentals[0].Freq = 13560000;
    a.NumStates = 1;
    return a;
}

StdCfgAttr recordB()
{
    StdCfgAttr b;
    b.NumFundamentals = 3;
    for (int i = 0; i < 3; ++i) {
        b.Fundamentals[i].Freq = 2000000 * (i + 1);
        b.Fundamentals[i].HarmSel = 0x1F;
        b.Fundamentals[i].StateFreq[3] = 7;
    }
    b.NumDeembedSegs = 10;
    b.NumStates = 4;
    for (int s = 0; s < 4; ++s) {
        b.TrkStateDelay[s] = 5000 + s;
        b.DetStateDur[s] = 9000 + s;
    }
    b.ToneGroupNum = 3;
    return b;
}

// The size and the bytes come from two separate calls, so another thread can write in between. A
// size that changed with the contents could be stale by the time serialize runs.
std::vector<uint8_t> packetOf(StdCfgObj& obj)
{
    std::vector<uint8_t> buf(static_cast<size_t>(obj.size()));
    obj.serialize(buf.data(), static_cast<int>(buf.size()));
    return buf;
}

}  // namespace

TEST(StdCfgLocking, ReadersSeeWholeRecords)
{
    StdCfgObj a(recordA());
    StdCfgObj b(recordB());
    StdCfgObj shared(recordA());
    const std::vector<uint8_t> packetA = packetOf(a);
    const std::vector<uint8_t> packetB = packetOf(b);
    // With equal packets a mixed read could not be told from a whole one.
    ASSERT_NE(packetA, packetB);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < STDCFG_WRITES; ++i) {
            // Every third round goes through assignment, the others through setAttr, and the
            // record changes each round. Rounds 0 to 5 write A, B, A, B, A, B, so both routes
            // write both records.
            if (i % 3 == 0) {
                shared = i % 2 == 0 ? a : b;
            } else {
                shared.setAttr(i % 2 == 0 ? recordA() : recordB());
            }
        }
        done = true;
    });
    int reads = 0;
    int tornPackets = 0;
    int tornCopies = 0;
    // The reads == 0 part forces one read even if the writer finishes first; zero torn reads out
    // of none would prove nothing.
    while (!done || reads == 0) {
        const std::vector<uint8_t> got = packetOf(shared);
        if (got != packetA && got != packetB) {
            ++tornPackets;
        }
        StdCfgAttr copy;
        shared.getAttr(copy);
        // The comparison runs on a private object, so a mismatch can only come from the getAttr
        // copy.
        StdCfgObj fromCopy(copy);
        if (!fromCopy.equals(a) && !fromCopy.equals(b)) {
            ++tornCopies;
        }
        ++reads;
    }
    writer.join();
    EXPECT_EQ(0, tornPackets) << "of " << reads << " reads";
    EXPECT_EQ(0, tornCopies) << "of " << reads << " reads";
}

// equals, fromProps and the refused accessors leave the lock free for another thread.
TEST(StdCfgLocking, EveryOperationReleasesTheLock)
{
    StdCfgObj a(recordA());
    StdCfgObj b(recordB());
    EXPECT_FALSE(a.equals(b));
    EXPECT_FALSE(b.equals(a));
    // Record A has one fundamental, so index 5 takes the early return, which must release the lock
    // as well.
    StdFundamental f;
    EXPECT_FALSE(a.getFundamental(f, 5));
    EXPECT_FALSE(a.setTrkStateDur(7, 1));
    uint8_t shortBuf[10] = {};
    EXPECT_EQ(0, a.serialize(shortBuf, 10));
    QTXProperties bag;
    a.toProps(&bag);
    a.fromProps(&bag);

    // The lock is re-entrant, so this thread could take a leaked lock again without noticing. Only
    // a second thread shows the leak, and it would show as a hang in join, not as a failed
    // expectation.
    std::thread other([&] {
        a.setPulsePeriod(5);
        b.setPulsePeriod(6);
    });
    other.join();
    EXPECT_EQ(5, a.getPulsePeriod());
    EXPECT_EQ(6, b.getPulsePeriod());
}
