// The configuration objects are shared by the GUI thread and the scanner thread: each whole-record operation
// holds the object's lock, so a reader never sees half of one record and half of another.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "qtx/source/HostCfgObj.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"

namespace {

// Each test hands two differing records to expectWholeRecords, which serializes each one
// undisturbed to learn its packet. A writer thread then alternates setAttr between the two while
// the test thread keeps serializing the same object. A read whose bytes equal neither packet
// counts as torn. The records of a pair differ in several fields, so a mix of both shows up in the
// bytes.
constexpr int RECORD_WRITES = 20000;

// The buffer starts at size() bytes and is cut to the count serialize returns, so later
// comparisons cover only bytes that belong to the packet.
template <class Obj>
std::vector<uint8_t> packetOf(Obj& obj)
{
    std::vector<uint8_t> buf(static_cast<size_t>(obj.size()));
    buf.resize(static_cast<size_t>(obj.serialize(buf.data(), static_cast<int>(buf.size()))));
    return buf;
}

// A writer alternates two records while the test thread reads packets; every packet read is one of the two.
template <class Obj, class Attr>
void expectWholeRecords(const Attr& a, const Attr& b)
{
    Obj obj(a);
    const std::vector<uint8_t> packetA = packetOf(obj);
    obj.setAttr(b);
    const std::vector<uint8_t> packetB = packetOf(obj);
    // Two equal packets could not reveal a mix, so the helper returns here before a thread exists.
    ASSERT_NE(packetA, packetB);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < RECORD_WRITES; ++i) {
            obj.setAttr(i % 2 == 0 ? a : b);
        }
        done = true;
    });
    int reads = 0;
    int torn = 0;
    // Sized for the longer packet, because either record may be current when a read comes.
    std::vector<uint8_t> buf(packetA.size() > packetB.size() ? packetA.size() : packetB.size());
    // The second condition gives at least one read even if the writer finishes before this loop
    // starts.
    while (!done || reads == 0) {
        const int n = obj.serialize(buf.data(), static_cast<int>(buf.size()));
        // A result of zero or less becomes an empty vector, which is counted as torn unless a
        // packet is itself empty.
        const std::vector<uint8_t> got(buf.begin(), buf.begin() + (n > 0 ? n : 0));
        if (got != packetA && got != packetB) {
            ++torn;
        }
        ++reads;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

TEST(ConfigObjectLocking, SweepReadersSeeWholeRecords)
{
    SweepCfgAttr a;
    a.start = 1000000;
    a.stop = 100000000;
    a.step = 100000;
    a.resolution = 300000;
    a.numPts = 991;
    SweepCfgAttr b;
    b.start = 2000000;
    b.stop = 3000000;
    b.step = 60;
    b.resolution = 400000;
    b.isCont = 1;
    b.stepMode = 1;
    b.numPts = 17;
    b.detFilter = 3;
    b.fmt[0] = 5;
    expectWholeRecords<SweepCfgObj>(a, b);
}

TEST(ConfigObjectLocking, TimeDomainReadersSeeWholeRecords)
{
    TdCfgAttr a;
    a.timeScale = 10000;
    a.numFunds = 1;
    a.fund.freq = 13560000;
    a.triggerDelay = 50.0f;
    TdCfgAttr b;
    b.timeScale = 20;
    b.numFunds = 0;
    b.fund.freq = 2000000;
    b.triggerType = 7;
    b.avgFactor = 33.0f;
    expectWholeRecords<TdCfgObj>(a, b);
}

TEST(ConfigObjectLocking, HostReadersSeeWholeRecords)
{
    HostCfgAttr a;
    a.dbgLevel = 1;
    std::strcpy(a.dbgFile, "stdout");
    a.port = 10050;
    HostCfgAttr b;
    b.dbgLevel = 4;
    std::strcpy(b.dbgFile, "<marncomm>");
    std::strcpy(b.ipAddr, "192.168.100.200");
    std::strcpy(b.attr37Text, "a longer further text");
    b.port = 1;
    b.dateTime = MCT_DateAndTime{2024, 3, 1, 8, 0, 0, 0, 0};
    expectWholeRecords<HostCfgObj>(a, b);
}

}  // namespace
