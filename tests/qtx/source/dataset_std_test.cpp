/*
 * Pins down the plain tracking dataset in its two byte forms and as a container. The packet form
 * is big-endian, with a 58-byte header and 26 bytes per record, or 25 in the short form; the raw
 * image has a 68-byte header and 32 bytes per record. One sample packet is decoded, written back
 * and turned into an image and back, so that an error in either direction shows. Much of the rest
 * turns on three numbers that must be kept apart: the capacity, the expected count and the count
 * of records held. Refused calls are checked for leaving the dataset or the output buffer
 * untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dataset_test_support.h"
#include "qtx/source/StdDataset.h"

using dstest::Bytes;
using dstest::bytes;
using dstest::hex;
using dstest::place;

namespace {

// Header of the sample packet: status 0x00400001 (transient), count 2, timestamp 2021-04-20 13:45:07.123456,
// elapsed 1500 ms, reserved A1 A2 A3, header bytes 01 08 02, step 7, words 1 to 9, time value
// {0x11223344, 0x55555}, tail word 0xBEEF.
const char* const SAMPLE_HEADER =
    "00 40 00 01 | 00 02 | 01 34 62 F4 00 02 0D 6B 00 01 E2 40 | 00 00 05 DC | A1 A2 A3 | 01 08 02 | 00 07 |"
    "00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 | 11 22 33 44 | 00 05 55 55 | BE EF";
// Record 1: key 1/1/0, attenuations 12 and 6 dB, 13.56 MHz, 1.5 V, 0.25 A, phase -0.5, relPhase 0, state 1.
const char* const SAMPLE_REC1 =
    "01 01 00 0C 06 | 00 CE E8 C0 | 3F C0 00 00 | 3E 80 00 00 | BF 00 00 00 | 00 00 00 00";
// Record 2: key 1/1/-1, attenuations 10 and 20 dB, 27.12 MHz, 2 V, 0.5 A, phase 3, relPhase -2, state 2.
const char* const SAMPLE_REC2 =
    "01 01 FF 0A 14 | 01 9D D1 80 | 40 00 00 00 | 3F 00 00 00 | 40 40 00 00 | C0 00 00 00";

// Joins the header and both records. The state byte comes last in a record, behind the 25 bytes
// the two forms share, so leaving it out gives the short form: 58 + 2 * 25 = 108 bytes instead of
// 110.
Bytes samplePacket(bool withState = true)
{
    Bytes out = bytes(SAMPLE_HEADER);
    const Bytes r1 = bytes(SAMPLE_REC1);
    const Bytes r2 = bytes(SAMPLE_REC2);
    out.insert(out.end(), r1.begin(), r1.end());
    if (withState) {
        out.push_back(0x01);
    }
    out.insert(out.end(), r2.begin(), r2.end());
    if (withState) {
        out.push_back(0x02);
    }
    return out;
}

}  // namespace

TEST(StdDatasetPacket, DecodesEveryFieldOfTheSample)
{
    const Bytes pkt = samplePacket();
    ASSERT_EQ(110u, pkt.size());
    StdDataset ds(255);

    ASSERT_EQ(110, ds.deserialize(pkt.data(), static_cast<int>(pkt.size())));

    EXPECT_EQ(0x00400001u, ds.getStatus());
    EXPECT_EQ(2, ds.getCount());
    // The packet's count replaces the expected count of 255 that came from the capacity; without
    // that, two records would not make the dataset complete.
    EXPECT_EQ(2, ds.getExpectedCount());
    EXPECT_TRUE(ds.isComplete());
    EXPECT_EQ(20210420u, ds.getTimestamp().date);
    EXPECT_EQ(134507u, ds.getTimestamp().time);
    EXPECT_EQ(123456u, ds.getTimestamp().subsecond);
    EXPECT_EQ(1500u, ds.getElapsedMs());
    // Seconds are rounded to the nearest, not cut off: 1500 ms gives 2.
    EXPECT_EQ(2, ds.getElapsedSec());
    EXPECT_EQ(hex(bytes("A1 A2 A3")), hex(ds.header().reserved, 3));
    // The index counts from 0 in the header bytes 01 08 02, so 1 picks the 08.
    EXPECT_EQ(8, ds.getNumAvg(1));
    EXPECT_EQ(7, ds.getStep());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(i + 1, ds.header().words[i]) << "word " << i;
    }
    EXPECT_EQ(0x11223344, ds.getTimeVal().tv_sec);
    EXPECT_EQ(0x55555, ds.getTimeVal().tv_usec);
    EXPECT_EQ(0xBEEF, ds.getTailWord());

    const StdRecord* p_r2 = ds.getRecord(1);
    ASSERT_NE(nullptr, p_r2);
    EXPECT_EQ(1, p_r2->fundamental);
    EXPECT_EQ(1, p_r2->harmonic);
    // The wire byte FF has to be read as signed; taken as 255 it would match no intermod key.
    EXPECT_EQ(-1, p_r2->intermod);
    EXPECT_EQ(2, p_r2->state);
    EXPECT_EQ(10, p_r2->attnV);
    EXPECT_EQ(20, p_r2->attnI);
    EXPECT_EQ(27120000u, p_r2->frequency);
    EXPECT_EQ(2.0f, p_r2->voltage);
    EXPECT_EQ(0.5f, p_r2->current);
    EXPECT_EQ(3.0f, p_r2->phase);
    EXPECT_EQ(-2.0f, p_r2->relPhase);
    // The lookup hands out a pointer to the dataset's own slot, not to a copy, which is why the
    // addresses can be compared.
    EXPECT_EQ(p_r2, ds.findRecord(1, 1, -1, 2));
    EXPECT_EQ(ds.getRecord(0), ds.findRecord(1, 1, 0, 1));
}

TEST(StdDatasetPacket, RoundTripsByteForByteInBothRecordForms)
{
    struct Case {
        uint8_t type;
        bool withState;
        int size;
    };
    for (const Case c :
         {Case{StdDataset::TYPE_STD, true, 110}, Case{StdDataset::TYPE_SHORT_RECORDS, false, 108}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const Bytes pkt = samplePacket(c.withState);
        StdDataset ds(255);
        // The type must be set before reading. Both forms have the same header, so nothing in it
        // tells the reader whether a state byte follows each record.
        ds.setDatasetType(c.type);
        ASSERT_EQ(c.size, ds.deserialize(pkt.data(), static_cast<int>(pkt.size())));
        EXPECT_EQ(c.size, ds.size());

        Bytes out(static_cast<size_t>(c.size), 0xEE);
        ASSERT_EQ(c.size, ds.serialize(out.data(), c.size));
        EXPECT_EQ(hex(pkt), hex(out));
        // The short form carries no state, and the reader fills in 1. Record 2, which has state 2
        // in the full form, therefore comes back with 1.
        EXPECT_EQ(c.withState ? 2 : 1, ds.getRecord(1)->state);
    }
}

TEST(StdDatasetPacket, EmptyPacketGivesACompleteEmptyDataset)
{
    Bytes pkt = bytes(SAMPLE_HEADER);
    // Byte 5 is the low byte of the big-endian count; the high byte is already 0.
    pkt[5] = 0;
    StdDataset ds(255);
    EXPECT_EQ(58, ds.deserialize(pkt.data(), 58));
    EXPECT_EQ(0, ds.getCount());
    EXPECT_TRUE(ds.isComplete());
    EXPECT_TRUE(ds.isValid());
}

TEST(StdDatasetPacket, RefusedPacketsChangeNothing)
{
    struct Case {
        const char* name;
        int length;  // bytes offered
        int count;  // count written into the packet
        int capacity;  // of the reading dataset
    };
    // Each case fails on a length or a count. Three records need 58 + 3 * 26 = 136 bytes, more
    // than the 110 offered. The 256 records do get all their 6714 bytes, so there only the
    // capacity of 255 can refuse.
    const Case cases[] = {
        {"below the 40-byte minimum", 39, 2, 255},         {"one byte short of an empty packet", 57, 0, 255},
        {"one byte short of its records", 109, 2, 255},    {"more records than bytes", 110, 3, 255},
        {"256 records into 255", 58 + 26 * 256, 256, 255}, {"more records than capacity", 110, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pkt = samplePacket();
        // The buffer keeps at least 110 bytes even when fewer are offered, so the refusal has to
        // come from the length argument. The large case is padded with zeros.
        pkt.resize(static_cast<size_t>(c.length > 110 ? c.length : 110), 0);
        pkt[4] = static_cast<uint8_t>(c.count >> 8);
        pkt[5] = static_cast<uint8_t>(c.count);
        StdDataset ds(static_cast<uint16_t>(c.capacity));
        dstest::fillStd(ds, 1, 0x77);
        // No case announces one record, so an expected count taken over from a refused packet
        // would be noticed.
        ds.setExpectedCount(1);
        const StdHeader before = ds.getHeader();

        EXPECT_EQ(0, ds.deserialize(pkt.data(), c.length));
        // The header alone is held to the same checks: with 109 bytes all 58 header bytes are
        // there, but the announced records are not, and it is refused.
        EXPECT_EQ(0, ds.readHeader(pkt.data(), c.length));
        EXPECT_EQ(1, ds.getExpectedCount());
        EXPECT_EQ(1, ds.getCount());
        EXPECT_EQ(0, std::memcmp(&before, ds.getHeaderPtr(), sizeof before));
        EXPECT_EQ(0x77u + 0, ds.getRecord(0)->frequency - 1000000u);
    }
}

TEST(StdDatasetPacket, SerializeRefusesWithoutWritingAByte)
{
    StdDataset ds(4);
    dstest::fillStd(ds, 4, 5);
    const int size = ds.size();
    ASSERT_EQ(58 + 4 * 26, size);
    Bytes out(static_cast<size_t>(size), 0xEE);
    EXPECT_EQ(0, ds.serialize(nullptr, size));
    EXPECT_EQ(0, ds.serialize(out.data(), size - 1));
    // The fill pattern shows that the size was checked before the first write, not when the buffer
    // ran out.
    EXPECT_EQ(hex(Bytes(static_cast<size_t>(size), 0xEE)), hex(out));

    // A dataset without record storage writes nothing, not even a header, although the buffer has
    // ample room.
    StdDataset empty;
    EXPECT_EQ(0, empty.serialize(out.data(), size));
    EXPECT_EQ(0, empty.writeHeader(out.data(), size));
}

// A dataset may hold more records than it expects (addRecord fills up to the capacity); serialize writes
// the held records and so must not trust a buffer sized for the expected count.
TEST(StdDatasetPacket, SerializeChecksTheRecordsItReallyWrites)
{
    StdDataset ds(4);
    dstest::fillStd(ds, 4, 5);
    // Now size() reports 58 + 26 = 84 bytes while four records are held, which need 58 + 4 * 26 =
    // 162. The first buffer below has the former size and must be refused, the second has the
    // latter.
    ds.setExpectedCount(1);
    std::vector<uint8_t> exact(static_cast<size_t>(ds.size()));
    EXPECT_EQ(0, ds.serialize(exact.data(), static_cast<int>(exact.size())));
    std::vector<uint8_t> room(58 + 4 * 26);
    EXPECT_EQ(58 + 4 * 26, ds.serialize(room.data(), static_cast<int>(room.size())));
}

// The packet header is 58 bytes: a shorter buffer is refused even when it passes the 40-byte minimum
// that the reader applies; the word helpers check the 18 bytes at their position.
TEST(StdDatasetPacket, HeaderAndWordHelpersStayWithinTheBuffer)
{
    StdDataset ds(2);
    dstest::fillStd(ds, 2, 9);
    for (int len : {40, 57}) {
        std::vector<uint8_t> buf(static_cast<size_t>(len), 0xEE);
        EXPECT_EQ(0, ds.writeHeader(buf.data(), len)) << len;
        EXPECT_EQ(hex(Bytes(static_cast<size_t>(len), 0xEE)), hex(buf)) << len;
    }
    std::vector<uint8_t> buf58(58);
    EXPECT_EQ(58, ds.writeHeader(buf58.data(), 58));

    struct Case {
        int len;
        int pos;
        int written;  // writeWords result
        int read;  // readWords result
    };
    // The nine words take 18 bytes, so position 30 needs a length of 48. On refusal writeWords
    // returns the position it was given, while readWords returns 0; a caller therefore has to
    // compare the result of writeWords with its position. At position 0 the two look the same.
    const Case cases[] = {{48, 30, 48, 48}, {47, 30, 30, 0}, {18, 0, 18, 18},
                          {40, 30, 30, 0},  {40, -1, -1, 0}, {17, 0, 0, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(static_cast<size_t>(c.len), 0);
        EXPECT_EQ(c.written, ds.writeWords(buf.data(), c.len, c.pos)) << c.len << "/" << c.pos;
        EXPECT_EQ(c.read, ds.readWords(buf.data(), c.len, c.pos)) << c.len << "/" << c.pos;
    }
    EXPECT_EQ(0, ds.readWords(nullptr, 48, 30));
}

TEST(StdDatasetImage, LayoutIsTheHeaderThenThe32ByteRecords)
{
    const Bytes pkt = samplePacket();
    StdDataset ds(255);
    ASSERT_EQ(110, ds.deserialize(pkt.data(), 110));
    // The local word exists only in the image, at offset 60. The packet has no place for it, so it
    // is set here by hand.
    ds.setLocalWord(0xCAFEF00D);

    // The zero fill also covers the gaps between fields, such as bytes 6 and 7 of the header and
    // the last four bytes of a record, so the image must hold zeros there.
    Bytes expected(68 + 2 * 32, 0);
    place<uint32_t>(expected, 0, 0x00400001);
    place<uint16_t>(expected, 4, 2);
    place<uint32_t>(expected, 8, 20210420);
    place<uint32_t>(expected, 12, 134507);
    place<uint32_t>(expected, 16, 123456);
    place<uint32_t>(expected, 20, 1500);
    for (int i = 0; i < 3; ++i) {
        expected[24 + i] = static_cast<uint8_t>(0xA1 + i);
    }
    expected[27] = 1;
    expected[28] = 8;
    expected[29] = 2;
    place<uint16_t>(expected, 30, 7);
    for (int i = 0; i < 9; ++i) {
        place<uint16_t>(expected, 32 + 2 * i, static_cast<uint16_t>(i + 1));
    }
    place<int32_t>(expected, 52, 0x11223344);
    place<int32_t>(expected, 56, 0x55555);
    place<uint32_t>(expected, 60, 0xCAFEF00D);
    place<uint16_t>(expected, 64, 0xBEEF);
    const size_t r2 = 68 + 32;
    expected[68 + 0] = 1;
    expected[68 + 1] = 1;
    // The state moves from the end of the wire record to the fourth byte of the image record,
    // ahead of the attenuations.
    expected[68 + 3] = 1;
    expected[68 + 4] = 12;
    expected[68 + 5] = 6;
    place<uint32_t>(expected, 68 + 8, 13560000);
    place<float>(expected, 68 + 12, 1.5f);
    place<float>(expected, 68 + 16, 0.25f);
    place<float>(expected, 68 + 20, -0.5f);
    expected[r2 + 0] = 1;
    expected[r2 + 1] = 1;
    expected[r2 + 2] = 0xFF;
    expected[r2 + 3] = 2;
    expected[r2 + 4] = 10;
    expected[r2 + 5] = 20;
    place<uint32_t>(expected, r2 + 8, 27120000);
    place<float>(expected, r2 + 12, 2.0f);
    place<float>(expected, r2 + 16, 0.5f);
    place<float>(expected, r2 + 20, 3.0f);
    place<float>(expected, r2 + 24, -2.0f);

    // The image size follows the expected count of 2, not the capacity of 255: 68 + 2 * 32 = 132.
    EXPECT_EQ(132, ds.getRawSize());
    Bytes image(1668, 0xEE);
    ASSERT_EQ(132, ds.toRaw(image.data(), static_cast<int>(image.size())));
    EXPECT_EQ(hex(expected), hex(image.data(), 132));

    StdDataset back(50);
    // The length passed is that of the whole slot, 68 + 50 * 32 = 1668 bytes, while the result is
    // the 132 bytes in use. The count in the image header decides how many records are read.
    ASSERT_EQ(132, back.fromRaw(image.data(), StdDataset::calcSize(50)));
    EXPECT_EQ(2, back.getExpectedCount());
    EXPECT_TRUE(back.isComplete());
    Bytes again(132, 0);
    ASSERT_EQ(132, back.toRaw(again.data(), 132));
    EXPECT_EQ(hex(expected), hex(again));
    Bytes pktAgain(110, 0);
    ASSERT_EQ(110, back.serialize(pktAgain.data(), 110));
    EXPECT_EQ(hex(pkt), hex(pktAgain));
}

TEST(StdDatasetImage, OnlyACompleteDatasetWritesItsImage)
{
    StdDataset ds(5);
    dstest::fillStd(ds, 3, 1);
    Bytes image(228, 0xEE);
    // Three of five expected records are held, so the dataset is refused although 228 = 68 + 5 *
    // 32 bytes would hold a full image.
    EXPECT_EQ(0, ds.toRaw(image.data(), 228));
    EXPECT_EQ(hex(Bytes(228, 0xEE)), hex(image));
    StdRecord more = dstest::makeRecord(2, 1, 0, 1, 40);
    EXPECT_TRUE(ds.addRecord(&more));
    // The same record twice is accepted, as a plain dataset does not look for duplicate keys. It
    // brings the count to five and completes the dataset.
    EXPECT_TRUE(ds.addRecord(&more));
    EXPECT_EQ(0, ds.toRaw(image.data(), 227));
    EXPECT_EQ(228, ds.toRaw(image.data(), 228));
    EXPECT_EQ(0, ds.toRaw(nullptr, 228));
}

// fromRaw takes only images that lie whole within the slot: the header and every record it announces.
TEST(StdDatasetImage, RefusedImagesChangeNothing)
{
    StdDataset src(5);
    dstest::fillStd(src, 5, 3);
    Bytes image(static_cast<size_t>(StdDataset::calcSize(5)), 0);
    ASSERT_EQ(228, src.toRaw(image.data(), 228));

    struct Case {
        const char* name;
        int slotLen;
        int announced;  // header count written into the image
    };
    // The slot length is checked from both sides. Five announced records need 228 bytes but a slot
    // for two has 132, and even one byte above 228 is refused for a capacity of five.
    const Case cases[] = {
        {"slot larger than the dataset could fill", StdDataset::calcSize(5) + 1, 5},
        {"slot shorter than the header", 67, 5},
        {"records announced beyond the slot", StdDataset::calcSize(2), 5},
        {"more records than the capacity", StdDataset::calcSize(5), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes slot = image;
        slot.resize(static_cast<size_t>(c.slotLen), 0);
        const uint16_t announced = static_cast<uint16_t>(c.announced);
        // The count sits at offset 4 of the image in the machine's own byte order, unlike the
        // big-endian count of a packet.
        std::memcpy(slot.data() + 4, &announced, 2);
        StdDataset ds(5);
        dstest::fillStd(ds, 1, 0x99);
        ds.setExpectedCount(1);
        EXPECT_EQ(0, ds.fromRaw(slot.data(), c.slotLen));
        EXPECT_EQ(1, ds.getCount());
        EXPECT_EQ(1, ds.getExpectedCount());
        EXPECT_EQ(0x99u, ds.getStatus());
    }
    StdDataset unallocated;
    EXPECT_EQ(0, unallocated.fromRaw(image.data(), 68));
    StdDataset ds(5);
    EXPECT_EQ(0, ds.fromRaw(nullptr, 228));
    // The unchanged image is accepted at its full length, which shows that the refusals above came
    // from the altered values.
    EXPECT_EQ(228, ds.fromRaw(image.data(), 228));
}

// copyFrom takes the records the other dataset holds: slots past its count (stale or never filled) stay out.
TEST(StdDatasetCopy, CopiesTheHeldRecordsAndTheExpectedCount)
{
    StdDataset src(8);
    dstest::fillStd(src, 3, 0x42);
    // The source now has capacity 8, expects 5 and holds 3. setRecord fills slots 3 and 4 without
    // raising the count, so these two must not travel.
    src.setExpectedCount(5);
    const StdRecord stale = dstest::makeRecord(3, 2, 0, 1, 77);
    ASSERT_TRUE(src.setRecord(3, stale));
    ASSERT_TRUE(src.setRecord(4, stale));

    // Five slots are just enough for the expected count. They are filled beforehand so that
    // leftovers in slots 3 and 4 would show.
    StdDataset dst(5);
    dstest::fillStd(dst, 5, 0x11);
    ASSERT_TRUE(dst.copyFrom(src));
    EXPECT_EQ(3, dst.getCount());
    EXPECT_EQ(5, dst.getExpectedCount());
    EXPECT_EQ(0x42u, dst.getStatus());
    EXPECT_EQ(0x42u ^ 0xA5A5A5A5u, dst.getLocalWord());
    EXPECT_EQ(src.getRecord(2)->frequency, dst.getRecord(2)->frequency);
    EXPECT_EQ(0, dst.getRecord(3)->fundamental);
    EXPECT_EQ(nullptr, dst.findRecord(3, 2, 0, 1));

    StdDataset small(4);
    // Four slots would take the three held records, but the copy also takes over the expected
    // count of 5, which has to fit.
    EXPECT_FALSE(small.copyFrom(src));  // capacity below the expected count
    StdDataset unallocated;
    EXPECT_FALSE(unallocated.copyFrom(src));
    EXPECT_FALSE(dst.copyFrom(unallocated));
    // Copying onto itself must not clear the records before they are read.
    EXPECT_TRUE(dst.copyFrom(dst));
    EXPECT_EQ(3, dst.getCount());

    StdDataset viaBase(5);
    viaBase.copy(src);
    EXPECT_EQ(3, viaBase.getCount());
    EXPECT_TRUE(viaBase.copyData(src));
    // Equality is refused even between datasets with the same content, so it cannot serve to check
    // a copy.
    EXPECT_FALSE(viaBase.equals(src));
    EXPECT_FALSE(viaBase == src);
}

TEST(StdDatasetRecords, AddFindCountAndSlots)
{
    StdDataset ds(6);
    const StdRecord records[] = {
        dstest::makeRecord(1, 1, 0, 1, 0),  dstest::makeRecord(1, 2, 0, 1, 1),
        dstest::makeRecord(1, 1, -2, 1, 2), dstest::makeRecord(2, 1, 0, 1, 3),
        dstest::makeRecord(1, 1, 0, 1, 4),
    };
    for (const StdRecord& r : records) {
        ASSERT_TRUE(ds.addRecord(&r));
    }
    const StdRecord empty = dstest::makeRecord(0, 1, 0, 1, 9);
    EXPECT_FALSE(ds.addRecord(&empty));
    EXPECT_FALSE(ds.addRecord(nullptr));
    EXPECT_EQ(5, ds.getCount());

    EXPECT_EQ(ds.getRecord(0), ds.findRecord(1, 1, 0, 1));  // the first of two with that key
    EXPECT_EQ(ds.getRecord(2), ds.findRecord(1, 1, -2, 1));
    // The sign of the intermod is part of the key: -2 is stored, +2 is not found.
    EXPECT_EQ(nullptr, ds.findRecord(1, 1, 2, 1));
    EXPECT_EQ(nullptr, ds.findRecord(0, 1, 0, 1));
    // Records 0, 1, 2 and 4 have fundamental 1. Three of them have intermod 0 and count as
    // harmonics, the first harmonic included; record 2 is the one intermod.
    EXPECT_EQ(4, ds.countByKey(1));
    EXPECT_EQ(3, ds.countHarmonics(1));
    EXPECT_EQ(1, ds.countIntermods(1));
    // Fundamental 0 marks an empty slot, so it is never counted, although the sixth slot holds
    // zeros.
    EXPECT_EQ(0, ds.countByKey(0));

    ASSERT_NE(nullptr, ds.getRecord(5));  // within the capacity, past the count: a zeroed slot
    EXPECT_EQ(0, ds.getRecord(5)->fundamental);
    EXPECT_EQ(nullptr, ds.getRecord(6));
    EXPECT_EQ(nullptr, ds.getRecord(-1));
    ASSERT_TRUE(ds.addRecord(&records[0]));
    EXPECT_FALSE(ds.addRecord(&records[0]));  // full
    EXPECT_FALSE(ds.setRecord(6, records[0]));

    ds.clear();
    EXPECT_EQ(0, ds.getCount());
    // Clearing drops the records and zeroes the slots but keeps the expected count, so the dataset
    // can be filled again at once.
    EXPECT_EQ(6, ds.getExpectedCount());
    EXPECT_EQ(0, ds.getRecord(0)->fundamental);
}

TEST(StdDatasetRecords, AllocateGrowsButNeverShrinks)
{
    StdDataset ds;
    EXPECT_EQ(0, ds.getCapacity());
    EXPECT_EQ(nullptr, ds.getRecord(0));
    ASSERT_TRUE(ds.allocate(255, false));
    EXPECT_EQ(255, ds.getCapacity());
    EXPECT_EQ(255, ds.getExpectedCount());
    dstest::fillStd(ds, 4, 2);
    // A smaller request keeps the larger storage and its records and lowers only the expected
    // count. With the clear flag, as below, the records go too.
    ASSERT_TRUE(ds.allocate(10, false));
    EXPECT_EQ(255, ds.getCapacity());
    EXPECT_EQ(10, ds.getExpectedCount());
    EXPECT_EQ(4, ds.getCount());  // no clear asked for
    ASSERT_TRUE(ds.allocate(10, true));
    EXPECT_EQ(0, ds.getCount());
    EXPECT_FALSE(ds.allocate(-1, true));
    // 65536 is one more than a 16-bit count can hold.
    EXPECT_FALSE(ds.allocate(65536, true));
    EXPECT_EQ(StdDataset::TYPE_STD, ds.getDatasetType());
}

TEST(StdDatasetHeader, AccessorsAndTheirBounds)
{
    StdDataset ds(1);
    struct ElapsedCase {
        uint32_t ms;
        int sec;
    };
    for (const ElapsedCase c :
         {ElapsedCase{1499, 1}, ElapsedCase{1500, 2}, ElapsedCase{0, 0}, ElapsedCase{0xFFFFFFFFu, 4294967}}) {
        ds.setElapsedMs(c.ms);
        EXPECT_EQ(c.sec, ds.getElapsedSec()) << c.ms;
    }
    ds.setElapsedSec(3);
    EXPECT_EQ(3000u, ds.getElapsedMs());

    ds.setHdrByte(2, 9);
    // Indexes outside 0 to 2 are ignored. Index 3 would land in the step field right behind the
    // header bytes, which is why five bytes are compared below.
    ds.setHdrByte(3, 7);
    ds.setHdrByte(-1, 7);
    EXPECT_EQ(9, ds.getHdrByte(2));
    EXPECT_EQ(0, ds.getHdrByte(3));
    EXPECT_EQ(hex(bytes("00 00 09 | 00 00")), hex(&ds.header().hdrBytes[0], 5));  // nothing past the bytes

    // The block is 20 bytes long, though the nine words fill only 18. The other two are the gap in
    // front of the time value at offset 52, and they are carried along.
    uint8_t words[20];
    for (int i = 0; i < 20; ++i) {
        words[i] = static_cast<uint8_t>(i + 1);
    }
    ds.setWords(words);
    uint8_t back[20] = {};
    ds.getWords(back);
    EXPECT_EQ(hex(words, 20), hex(back, 20));
    EXPECT_EQ(hex(words, 20), hex(reinterpret_cast<const uint8_t*>(ds.getHeaderPtr()) + 32, 20));

    StdHeader h{};
    h.count = 1;
    h.status = 0x8;
    ds.setHeader(h);
    // The count is part of the header, so setting a header changes it without any record being
    // added.
    EXPECT_EQ(1, ds.getCount());
    EXPECT_EQ(0x8u, ds.getSeqNum());
    // The sequence number and the status are the same header word; setting one overwrites the
    // other.
    ds.setSeqNum(0x10);
    EXPECT_EQ(0x10u, ds.getStatus());
    ds.setStep(12);
    EXPECT_EQ(12, ds.getStepNum());
}
