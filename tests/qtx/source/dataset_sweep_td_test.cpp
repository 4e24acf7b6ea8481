/*
 * Runs a measurement dataset through its two byte forms, the big-endian packet and the
 * native-order image, and through its point storage. One sample packet is decoded, read through
 * the getters, written out again in both forms and compared as hex. A packet takes 55 bytes plus
 * 18 per point and an image 56 plus 20, which gives the sizes expected throughout. The last two
 * tests cover where the classes differ: what getPoint hands out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dataset_test_support.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"

using dstest::Bytes;
using dstest::bytes;
using dstest::hex;
using dstest::place;

namespace {

// Status 0x200001, timestamp 2021-04-20 13:45:07.123456, reserved word 0xDEADBEEF, info word 0x01020304,
// info bytes 5 and 6, count 2, units 1 2 3, words 0x0101 to 0x0909, reserved bytes F1 to F5, then two
// points and end byte 0x7E.
const char* const SAMPLE =
    "00 20 00 01 | 01 34 62 F4 00 02 0D 6B 00 01 E2 40 | DE AD BE EF | 01 02 03 04 | 05 | 06 | 00 02 | 01 02 03 |"
    "01 01 02 02 03 03 04 04 05 05 06 06 07 07 08 08 09 09 | F1 F2 F3 F4 F5 |"
    "00 04 93 E0 | 0C | 06 | 3F C0 00 00 | 3E 80 00 00 | 40 40 00 00 |"  // 300000 Hz, 1.5, 0.25, 3.0 rad
    "00 CE E8 C0 | 0A | 14 | 40 00 00 00 | 3F 00 00 00 | C0 60 00 00 |"  // 13.56 MHz, 2, 0.5, -3.5 rad
    "7E";

// The same tests run over both classes: they share layout, packet form and image.
template <class DS>
class DsDatasetTest : public ::testing::Test {};

using DsTypes = ::testing::Types<SweepDataset, TdDataset>;
// Each TYPED_TEST below is built once per listed class, with TypeParam naming it, so a class added
// here must meet the same sizes, offsets and refusals.
TYPED_TEST_SUITE(DsDatasetTest, DsTypes);

}  // namespace

TYPED_TEST(DsDatasetTest, PacketDecodesAndRoundTripsByteForByte)
{
    const Bytes pkt = bytes(SAMPLE);
    ASSERT_EQ(55u + 2 * 18, pkt.size());
    TypeParam ds(300);
    ASSERT_EQ(91, ds.deserialize(pkt.data(), 91));

    EXPECT_EQ(0x200001u, ds.getStatus());
    EXPECT_EQ(20210420u, ds.getTimestamp().date);
    EXPECT_EQ(123456u, ds.getTimestamp().subsecond);
    EXPECT_EQ(0xDEADBEEFu, ds.header().reservedWord);
    EXPECT_EQ(0x01020304u, ds.getInfoWord());
    EXPECT_EQ(5, ds.getInfoByteA());
    EXPECT_EQ(6, ds.getInfoByteB());
    EXPECT_EQ(2, ds.getCount());
    // The dataset was made for 300 points, so decoding has replaced the expected count with the
    // packet's own. The size of 91 checked below depends on that.
    EXPECT_EQ(2, ds.getExpectedCount());
    EXPECT_EQ(3, ds.getUnits(2));
    EXPECT_EQ(0x0909, ds.header().words[8]);
    EXPECT_EQ(0xF5, ds.header().reservedBytes[4]);
    EXPECT_EQ(0x7E, ds.getEndByte());
    const DsPoint& p1 = ds.getPointPtr()[1];
    EXPECT_EQ(13560000u, p1.x);
    EXPECT_EQ(10, p1.attnV);
    EXPECT_EQ(20, p1.attnI);
    EXPECT_EQ(2.0f, p1.value1);
    EXPECT_EQ(0.5f, p1.value2);
    EXPECT_EQ(-3.5f, p1.value3);
    EXPECT_TRUE(ds.isValid());

    EXPECT_EQ(91, ds.size());
    Bytes out(91, 0xEE);
    ASSERT_EQ(91, ds.serialize(out.data(), 91));
    EXPECT_EQ(hex(pkt), hex(out));
}

TYPED_TEST(DsDatasetTest, ImageLayoutAndRoundTrip)
{
    const Bytes pkt = bytes(SAMPLE);
    TypeParam ds(300);
    ASSERT_EQ(91, ds.deserialize(pkt.data(), 91));

    // Starting from zeros makes the padding part of the check: byte 31 after the three units, and
    // the two bytes after each attnI (62 and 63, 82 and 83), must come out as zero.
    Bytes expected(56 + 2 * 20, 0);
    place<uint32_t>(expected, 0, 0x200001);
    place<uint32_t>(expected, 4, 20210420);
    place<uint32_t>(expected, 8, 134507);
    place<uint32_t>(expected, 12, 123456);
    place<uint32_t>(expected, 16, 0xDEADBEEF);
    place<uint32_t>(expected, 20, 0x01020304);
    expected[24] = 5;
    expected[25] = 6;
    place<uint16_t>(expected, 26, 2);
    expected[28] = 1;
    expected[29] = 2;
    expected[30] = 3;
    for (int i = 0; i < 9; ++i) {
        place<uint16_t>(expected, 32 + 2 * i, static_cast<uint16_t>(0x0101 * (i + 1)));
    }
    // The end byte closes the packet but sits at 50 in the image, ahead of the reserved bytes at
    // 51 to 55.
    expected[50] = 0x7E;
    for (int i = 0; i < 5; ++i) {
        expected[51 + i] = static_cast<uint8_t>(0xF1 + i);
    }
    place<uint32_t>(expected, 56, 300000);
    expected[60] = 12;
    expected[61] = 6;
    place<float>(expected, 64, 1.5f);
    place<float>(expected, 68, 0.25f);
    place<float>(expected, 72, 3.0f);
    place<uint32_t>(expected, 76, 13560000);
    expected[80] = 10;
    expected[81] = 20;
    place<float>(expected, 84, 2.0f);
    place<float>(expected, 88, 0.5f);
    place<float>(expected, 92, -3.5f);

    EXPECT_EQ(96, ds.getRawSize());
    // The slot has room for 300 points, 6056 bytes, while toRaw returns just the 96 in use.
    // fromRaw below is given the full slot length and likewise returns 96.
    Bytes image(static_cast<size_t>(TypeParam::calcSize(300)), 0xEE);
    ASSERT_EQ(96, ds.toRaw(image.data(), static_cast<int>(image.size())));
    EXPECT_EQ(hex(expected), hex(image.data(), 96));

    TypeParam back(300);
    ASSERT_EQ(96, back.fromRaw(image.data(), TypeParam::calcSize(300)));
    Bytes pktAgain(91, 0);
    ASSERT_EQ(91, back.serialize(pktAgain.data(), 91));
    EXPECT_EQ(hex(pkt), hex(pktAgain));
}

TYPED_TEST(DsDatasetTest, RefusedPacketsAndImagesChangeNothing)
{
    struct Case {
        const char* name;
        int length;
        int count;
    };
    // Two points need 91 bytes and three need 109, so the second and third cases fail on length.
    // The last has its full 5473 bytes, which leaves the limit of 300 points as the ground for
    // refusal.
    const Case packetCases[] = {
        {"39 bytes", 39, 2},
        {"one byte short", 90, 2},
        {"more points than bytes", 91, 3},
        {"301 points", 55 + 18 * 301, 301},
    };
    for (const Case& c : packetCases) {
        SCOPED_TRACE(c.name);
        Bytes pkt = bytes(SAMPLE);
        pkt.resize(static_cast<size_t>(c.length > 91 ? c.length : 91), 0);
        // The packet holds its count at offsets 26 and 27, high byte first: 301 becomes 01 2D.
        pkt[26] = static_cast<uint8_t>(c.count >> 8);
        pkt[27] = static_cast<uint8_t>(c.count);
        TypeParam ds(300);
        // One point and a status are set beforehand, because a refusal has to preserve existing
        // contents.
        const DsPoint pt = dstest::makePoint(1, 0.5f);
        ds.addPoint(&pt);
        ds.setStatus(0x31);
        EXPECT_EQ(0, ds.deserialize(pkt.data(), c.length));
        EXPECT_EQ(300, ds.getExpectedCount());
        EXPECT_EQ(1, ds.getCount());
        EXPECT_EQ(0x31u, ds.getStatus());
    }

    TypeParam src(4);
    for (uint32_t i = 0; i < 4; ++i) {
        const DsPoint pt = dstest::makePoint(i, 0.1f);
        src.addPoint(&pt);
    }
    Bytes image(static_cast<size_t>(TypeParam::calcSize(4)), 0);
    ASSERT_EQ(136, src.toRaw(image.data(), 136));
    // Four points make a 136-byte image, the most a dataset of capacity 4 takes, so 137 is
    // refused. In the third case the slot has 96 bytes but its count asks for 136.
    const Case imageCases[] = {
        {"slot larger than the dataset could fill", TypeParam::calcSize(4) + 1, 4},
        {"slot shorter than the header", 55, 4},
        {"points announced beyond the slot", TypeParam::calcSize(2), 4},
        {"more points than the capacity", TypeParam::calcSize(4), 5},
    };
    for (const Case& c : imageCases) {
        SCOPED_TRACE(c.name);
        Bytes slot = image;
        slot.resize(static_cast<size_t>(c.length), 0);
        const uint16_t n = static_cast<uint16_t>(c.count);
        // The image keeps the count in native byte order, so it is copied whole, unlike the two
        // packet bytes set above.
        std::memcpy(slot.data() + 26, &n, 2);
        TypeParam ds(4);
        ds.setStatus(0x31);
        EXPECT_EQ(0, ds.fromRaw(slot.data(), c.length));
        EXPECT_EQ(0, ds.getCount());
        EXPECT_EQ(0x31u, ds.getStatus());
    }
}

TYPED_TEST(DsDatasetTest, SerializeRefusalsWriteNothing)
{
    TypeParam ds(3);
    for (uint32_t i = 0; i < 3; ++i) {
        const DsPoint pt = dstest::makePoint(i, 0.0f);
        ds.addPoint(&pt);
    }
    ASSERT_EQ(55 + 3 * 18, ds.size());
    Bytes out(109, 0xEE);
    EXPECT_EQ(0, ds.serialize(nullptr, 109));
    EXPECT_EQ(0, ds.serialize(out.data(), 108));
    EXPECT_EQ(hex(Bytes(109, 0xEE)), hex(out));
    // More points held than expected: the buffer must hold the points really written.
    ASSERT_TRUE(ds.allocate(2));
    // allocate(2) lowers the expected count yet leaves room for three points, so size() says 91
    // while serialize needs 109. A buffer sized from size() is therefore refused with 0 and not
    // overrun.
    for (uint32_t i = 0; i < 3; ++i) {
        const DsPoint pt = dstest::makePoint(i, 0.0f);
        ds.addPoint(&pt);
    }
    ASSERT_EQ(91, ds.size());
    std::vector<uint8_t> exact(91);
    EXPECT_EQ(0, ds.serialize(exact.data(), 91));
    EXPECT_EQ(0, ds.toRaw(exact.data(), 91));  // a 96-byte image announced, 116 bytes held
    EXPECT_EQ(109, ds.serialize(out.data(), 109));
    TypeParam unallocated;
    EXPECT_EQ(0, unallocated.serialize(out.data(), 109));
    EXPECT_EQ(0, unallocated.toRaw(out.data(), 109));
    EXPECT_EQ(0, unallocated.fromRaw(out.data(), 56));
}

TYPED_TEST(DsDatasetTest, CapacityUnitsAndPointBounds)
{
    TypeParam ds;
    EXPECT_EQ(0, ds.getCapacity());
    // A request above 300 is cut to 300 and still succeeds: 55 + 300 * 18 gives 5455, and 56 + 300
    // * 20 gives 6056.
    ASSERT_TRUE(ds.allocate(400));
    EXPECT_EQ(300, ds.getCapacity());
    EXPECT_EQ(300, ds.getExpectedCount());
    EXPECT_EQ(5455, ds.size());
    EXPECT_EQ(6056, ds.getRawSize());
    EXPECT_FALSE(ds.isValid());

    ds.setUnits(1, 14);
    // Unit 15 is out of range and leaves the 14 in place. Index 3 is past the three units, where
    // pad0 lies, hence the check that pad0 stays 0.
    ds.setUnits(1, 15);
    ds.setUnits(3, 2);
    EXPECT_EQ(14, ds.getUnits(1));
    EXPECT_EQ(0, ds.getUnits(3));
    EXPECT_EQ(0, ds.header().pad0);

    const DsPoint pt = dstest::makePoint(1, 1.0f);
    ASSERT_TRUE(ds.addPoint(&pt));
    EXPECT_NE(nullptr, ds.getPoint(0));
    EXPECT_EQ(nullptr, ds.getPoint(1));  // the bound is the count
    EXPECT_EQ(nullptr, ds.getPoint(-1));
    EXPECT_FALSE(ds.addPoint(nullptr));

    // In image order these 20 bytes span the nine words (18 bytes), the end byte and the first
    // reserved byte, so index 18 holds 0x40 + 18 = 0x52.
    uint8_t words[20];
    for (int i = 0; i < 20; ++i) {
        words[i] = static_cast<uint8_t>(0x40 + i);
    }
    ds.setWords(words);
    EXPECT_EQ(0x52, ds.getEndByte());  // the 19th byte of the block
    uint8_t back[20] = {};
    ds.getWords(back);
    EXPECT_EQ(hex(words, 20), hex(back, 20));

    TypeParam small(2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(small.addPoint(&pt));
    }
    EXPECT_FALSE(small.addPoint(&pt));
    EXPECT_FALSE(small.copyFrom(ds));  // 300 expected into 2
    EXPECT_FALSE(ds.equals(small));
}

// getPoint on this class returns a converted copy with value3 in degrees, while the stored point,
// reached through getPointPtr, keeps its radians. The views of different points do not share
// storage, so a pointer from an earlier call keeps its values.
TEST(SweepDatasetPoint, HandsOutDegreesAndKeepsTheStoredRadians)
{
    SweepDataset ds(300);
    const DsPoint a = dstest::makePoint(1, 3.0f);
    const DsPoint b = dstest::makePoint(2, -3.5f);
    const DsPoint c = dstest::makePoint(3, 0.0f);
    ds.addPoint(&a);
    ds.addPoint(&b);
    ds.addPoint(&c);

    const DsPoint* p_a = ds.getPoint(0);
    const DsPoint* p_b = ds.getPoint(1);
    ASSERT_NE(nullptr, p_a);
    ASSERT_NE(nullptr, p_b);
    EXPECT_NEAR(171.887, p_a->value3, 1e-3);
    // -3.5 rad is -200.535 degrees, and adding 360 brings it to 159.465.
    EXPECT_NEAR(159.465, p_b->value3, 1e-3);  // -200.535 wrapped
    EXPECT_NEAR(171.887, p_a->value3, 1e-3);  // a later view leaves the earlier one alone
    EXPECT_EQ(0.0f, ds.getPoint(2)->value3);
    EXPECT_EQ(a.x, p_a->x);
    EXPECT_EQ(a.value1, p_a->value1);

    // A second read converts again from the stored radians.
    EXPECT_NEAR(171.887, ds.getPoint(0)->value3, 1e-3);
    EXPECT_EQ(3.0f, ds.getPointPtr()[0].value3);

    // Copies, images and packets keep radians.
    SweepDataset copy(300);
    ASSERT_TRUE(copy.copyFrom(ds));
    EXPECT_EQ(3.0f, copy.getPointPtr()[0].value3);
    EXPECT_NEAR(171.887, copy.getPoint(0)->value3, 1e-3);
    std::vector<uint8_t> image(static_cast<size_t>(SweepDataset::calcSize(300)));
    ASSERT_EQ(116, ds.toRaw(image.data(), static_cast<int>(image.size())));
    float stored = 0;
    // value3 lies 16 bytes into an image point because two padding bytes follow attnI. The packet
    // has no padding, so there it is 14 bytes in.
    std::memcpy(&stored, image.data() + 56 + 16, 4);
    EXPECT_EQ(3.0f, stored);
    std::vector<uint8_t> pkt(static_cast<size_t>(ds.size()));
    ASSERT_EQ(55 + 3 * 18, ds.serialize(pkt.data(), static_cast<int>(pkt.size())));
    EXPECT_EQ(hex(bytes("40 40 00 00")), hex(pkt.data() + 54 + 14, 4));
}

TEST(TdDatasetPoint, HandsOutTheStoredPoint)
{
    TdDataset ds(300);
    const DsPoint a = dstest::makePoint(1, 3.0f);
    ds.addPoint(&a);
    EXPECT_EQ(&ds.getPointPtr()[0], ds.getPoint(0));
    EXPECT_EQ(3.0f, ds.getPoint(0)->value3);
    EXPECT_EQ(3.0f, ds.getPoint(0)->value3);

    TdDataset copy(300);
    copy.copy(ds);
    EXPECT_EQ(1, copy.getCount());
    SweepDataset sweep(300);
    // Both classes share a layout, yet copyData refuses a source of the other class.
    EXPECT_FALSE(sweep.copyData(ds));  // another class
    EXPECT_TRUE(copy.copyData(ds));
}
