/*
 * Tests ArcFile, a header plus an array of 32-bit samples, in its three byte forms: the big-endian
 * packet, the raw image and the little-endian file. fillRecord builds a record with known fields
 * and FULL_PACKET spells out the same record as packet bytes, so the two must change together.
 * headerText turns a whole header into hex, so one check compares two records. fileImage builds
 * record files by hand, which tests reading apart from writing. Refusals are checked together with
 * what the record holds afterwards: a refused packet keeps the old contents, a failed file read
 * clears them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cfgobj_test_support.h"
#include "common/io/IOExc.h"
#include "qtx/source/ArcFile.h"

using namespace cfgtest;

namespace {

// Voltage ADC 291 at attenuation step 2, current ADC 1110 at step 1.
constexpr uint32_t SAMPLE_A = 0x21231456;

// A record of one sample with every header field set to a distinct value.
void fillRecord(ArcFile& rec)
{
    // Four different bytes, so a wrong byte order would show up in the dumps.
    rec.setStatus(0x01020304);
    rec.setTimestamp(MCT_Timestamp{20210420, 134507, 123456});
    // The reference reaches into the record itself; with a copy the next three values would be
    // lost.
    ArcHeader& h = rec.getHeader();
    h.aux16 = 0x11;
    h.minADCLevel = 50;
    h.trigDelay = 5000;
    rec.setPwrThreshold(2);
    rec.setElapsedMs(1000);
    rec.setArcId(7);
    // The two flags differ so that swapping them in a reader or writer is noticed.
    rec.setReportV(true);
    rec.setReportI(false);
    rec.setAux28(0x28);
    rec.setAux29(0x29);
    rec.setStep(5);
    rec.setSamplePeriod(10);
    rec.setArcLength(400);
    rec.setDescription("ab");
    rec.setVoltageInfo(ArcChannelInfo{1, 2, 3});
    rec.setCurrentInfo(ArcChannelInfo{0, 0x10, 0x20});
    const uint32_t sample = SAMPLE_A;
    // The result is not checked, so the caller must pass a record with room for at least one
    // sample; without room the count would stay 0.
    rec.addSample(&sample);
}

// Fixed fields fill bytes 0 to 43, with the count at 30 and reserved pairs at 36 and 40. The
// description with its NUL starts at 44, two channel infos of 8 bytes follow, then the samples: 44
// + 3 + 16 + 4 = 67 bytes. A sample goes out low half first, so 0x21231456 becomes 14 56 21 23.
// Tests below patch this packet by offset, so moving a field breaks them.
const char FULL_PACKET[] =
    "01 02 03 04 | 01 34 62 F4 00 02 0D 6B 00 01 E2 40 | 11 | 02 | 00 32 | 00 00 03 E8 | 00 07 | 01 | 00 | 28 | "
    "29 | 00 01 | 00 05 | 00 0A | 00 00 | 01 90 | 00 00 | 13 88 | 61 62 00 | 00 00 00 01 00 02 00 03 | "
    "00 00 00 00 00 10 00 20 | 14 56 21 23";

// Dumps the struct as it lies in memory, so a field that no test names still takes part in the
// comparison.
std::string headerText(const ArcHeader& h)
{
    return hex(reinterpret_cast<const uint8_t*>(&h), sizeof h);
}

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array; path_
        // keeps a copy because the buffer ends with the constructor.
        char pattern[] = "/tmp/arcfile_test_XXXXXX";
        const char* p = ::mkdtemp(pattern);
        path_ = p != nullptr ? p : "";
    }
    ~TempDir()
    {
        // With an error code remove_all reports a failure here instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The stream closes on return, so the data is on file before a test opens the path again.
void writeBytes(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file that cannot be opened gives an empty result, so callers check the size before they index
// into it.
Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record file of a header announcing `announced` samples, followed by `present` samples and `extra`
// further bytes.
Bytes fileImage(uint16_t announced, int present, int extra = 0)
{
    ArcHeader h{};
    h.status = 0xA1B2C3D4;
    // The announced count is stored whatever the number of samples that follow; the short-file
    // cases rely on that mismatch.
    h.count = announced;
    h.step = 12;
    std::strcpy(h.description, "file");
    Bytes out(ArcFile::FILE_HEADER_SIZE);
    ArcFile::encodeFileHeader(h, out.data());
    for (int i = 0; i < present; ++i) {
        // Sample i carries i in both halves, so sample 3 is 0x00030003 and a shifted read is easy
        // to spot.
        const uint32_t s = 0x10000u * static_cast<uint32_t>(i) + static_cast<uint32_t>(i);
        for (int b = 0; b < 4; ++b) {
            // Low byte first by shifting, which gives the file's byte order on any host.
            out.push_back(static_cast<uint8_t>(s >> (8 * b)));
        }
    }
    out.insert(out.end(), static_cast<size_t>(extra), 0x5A);
    return out;
}

TEST(ArcFileStorage, CapacityAllocationAndSamples)
{
    // A request for 5000 samples is cut to 2048, the largest capacity a record takes.
    ArcFile big(5000);
    EXPECT_EQ(2048, big.getCapacity());
    EXPECT_TRUE(big.ownsSamples());
    uint32_t* p_array = big.getSamplesPtr();
    fillRecord(big);
    // A smaller request keeps the existing array and its capacity but resets the record: count and
    // status drop to 0.
    EXPECT_TRUE(big.allocate(10));
    EXPECT_EQ(p_array, big.getSamplesPtr());
    EXPECT_EQ(2048, big.getCapacity());
    EXPECT_EQ(0, big.getCount());
    EXPECT_EQ(0u, big.getStatus());

    ArcFile empty;
    EXPECT_EQ(0, empty.getCapacity());
    EXPECT_EQ(nullptr, empty.getSamplesPtr());
    const uint32_t one = 1;
    EXPECT_FALSE(empty.addSample(&one));
    EXPECT_TRUE(empty.allocate(3));
    EXPECT_EQ(3, empty.getCapacity());

    const uint32_t five[5] = {1, 2, 3, 4, 5};
    // Only what fits is taken: 3 of the 5 go in and the return value says so. The next call finds
    // the array full and adds nothing.
    EXPECT_EQ(3, empty.addSamples(five, 5));
    EXPECT_EQ(0, empty.addSamples(five, 5));
    EXPECT_FALSE(empty.addSample(&one));
    EXPECT_FALSE(empty.addSample(nullptr));

    uint32_t out[10] = {};
    // The arguments are destination, its room and the first index. Starting at 1 of 3 samples
    // leaves two to copy; a start at or past the count copies none.
    EXPECT_EQ(2, empty.getSamples(out, 10, 1));
    EXPECT_EQ(2u, out[0]);
    EXPECT_EQ(3u, out[1]);
    EXPECT_EQ(0, empty.getSamples(out, 10, 3));
    EXPECT_EQ(0, empty.getSamples(out, 10, 4));
    EXPECT_EQ(0, empty.getSamples(nullptr, 10, 0));
    EXPECT_EQ(nullptr, empty.getSamplePtr(3));
    EXPECT_EQ(nullptr, empty.getSamplePtr(-1));
    ASSERT_NE(nullptr, empty.getSamplePtr(2));
    EXPECT_EQ(3u, *empty.getSamplePtr(2));
}

TEST(ArcFileStorage, CallersArrayIsKeptUntilMoreRoomIsNeeded)
{
    uint32_t samples[4] = {7, 8, 9, 10};
    ArcHeader h{};
    h.count = 4;
    // The record takes its capacity from the header's count and uses the caller's array without
    // copying it, so the array has to outlive the record.
    ArcFile rec(h, samples);
    EXPECT_EQ(4, rec.getCapacity());
    EXPECT_FALSE(rec.ownsSamples());
    EXPECT_EQ(9u, *rec.getSamplePtr(2));

    EXPECT_TRUE(rec.allocate(4));
    EXPECT_EQ(samples, rec.getSamplesPtr());
    EXPECT_EQ(0u, samples[0]);  // cleared in place

    // Six samples do not fit in the borrowed four, so the record switches to an array of its own
    // and leaves the caller's alone.
    EXPECT_TRUE(rec.allocate(6));
    EXPECT_NE(samples, rec.getSamplesPtr());
    EXPECT_TRUE(rec.ownsSamples());
    EXPECT_EQ(6, rec.getCapacity());
}

TEST(ArcFileHeader, SetHeaderKeepsCountAndAux29)
{
    ArcFile rec(100);
    const uint32_t s[3] = {1, 2, 3};
    rec.addSamples(s, 3);
    rec.setAux29(1);

    ArcHeader other{};
    other.count = 50;
    other.aux29 = 7;
    other.arcId = 99;
    // With no NUL in the source field, the record has to end the text itself: 99 characters stay
    // and the last byte becomes the NUL.
    std::memset(other.description, 'x', sizeof other.description);  // no NUL
    // Count and aux29 belong to the record and survive the call; taking the 50 from the other
    // header would announce samples that are not there.
    rec.setHeader(other);
    EXPECT_EQ(3, rec.getCount());
    EXPECT_EQ(1, rec.getAux29());
    EXPECT_EQ(99, rec.getArcId());
    EXPECT_EQ(99u, std::strlen(rec.getDescription()));

    ArcHeader out{};
    rec.getHeader(out);
    EXPECT_EQ(headerText(rec.getHeader()), headerText(out));
}

TEST(ArcFileHeader, DescriptionIsCutAndTerminated)
{
    ArcFile rec(1);
    const std::string longText(150, 'd');
    rec.setDescription(longText.c_str());
    EXPECT_EQ(std::string(99, 'd'), rec.getDescription());

    // Room for 5 means four characters and the NUL. A null buffer or a size of 0 gives a null
    // result.
    char small[5];
    EXPECT_EQ(small, rec.getDescription(small, 5));
    EXPECT_EQ("dddd", std::string(small));
    EXPECT_EQ(nullptr, rec.getDescription(nullptr, 5));
    EXPECT_EQ(nullptr, rec.getDescription(small, 0));

    // A null text clears the description, just like an empty one.
    rec.setDescription(nullptr);
    EXPECT_EQ("", std::string(rec.getDescription()));
}

TEST(ArcFileSample, WordLayout)
{
    // The high half holds the voltage and the low half the current, each with its step in the top
    // digit: 0x2123 is step 2 and 0x123 = 291, 0x1456 is step 1 and 0x456 = 1110.
    EXPECT_EQ(SAMPLE_A, makeArcSample(291, 2, 1110, 1));
    EXPECT_EQ(291u, arcSampleVoltageADC(SAMPLE_A));
    EXPECT_EQ(1110u, arcSampleCurrentADC(SAMPLE_A));
    EXPECT_EQ(12u, 6 * arcSampleVoltageAttn(SAMPLE_A));
    EXPECT_EQ(6u, 6 * arcSampleCurrentAttn(SAMPLE_A));
}

TEST(ArcFilePacket, WritesAndReadsEveryField)
{
    ArcFile rec(2048);
    fillRecord(rec);
    EXPECT_EQ(67, rec.size());
    EXPECT_EQ(hex(bytes(FULL_PACKET)), packetOf(rec));

    Bytes in = bytes(FULL_PACKET);
    // Offsets 36, 37, 40 and 41 of the packet. The header comparison below would reveal these
    // bytes if they reached a field.
    in[36] = in[37] = in[40] = in[41] = 0xFF;  // the reserved pairs have no effect
    ArcFile back(2048);
    EXPECT_EQ(67, back.deserialize(in.data(), static_cast<int>(in.size())));
    EXPECT_EQ(headerText(rec.getHeader()), headerText(back.getHeader()));
    EXPECT_EQ(SAMPLE_A, *back.getSamplePtr(0));
    EXPECT_TRUE(back.isValid());
}

TEST(ArcFilePacket, SerializeNeedsTheWholeForm)
{
    ArcFile rec(10);
    const uint32_t s[3] = {1, 2, 3};
    rec.addSamples(s, 3);
    rec.setDescription("ab");
    EXPECT_EQ(75, rec.size());
    // One byte short of 44 + 3 + 16 + 12 = 75. The 0xEE filler proves that a refused write leaves
    // the buffer untouched, not half filled.
    Bytes out(74, 0xEE);
    EXPECT_EQ(0, rec.serialize(out.data(), 74));
    EXPECT_EQ(Bytes(74, 0xEE), out);
    out.resize(75);
    EXPECT_EQ(75, rec.serialize(out.data(), 75));
    EXPECT_EQ(0, rec.serialize(nullptr, 75));

    ArcFile noArray;
    EXPECT_EQ(0, noArray.serialize(out.data(), 75));
}

TEST(ArcFilePacket, RefusedPacketsLeaveTheRecordUnchanged)
{
    const Bytes full = bytes(FULL_PACKET);
    Bytes tenSamples = full;
    tenSamples[31] = 10;  // count 10: 101 bytes with an empty description, 103 with "ab"
    Bytes noNul = full;
    noNul.resize(44);
    // 74 bytes are enough for the announced single sample, so the missing NUL is what gets this
    // packet refused.
    noNul.insert(noNul.end(), 30, 'z');
    Bytes huge = full;
    huge[30] = 0x08;
    huge[31] = 0x01;  // 2049 samples
    // The packet is long enough for all 2049 samples, which leaves the count itself as the reason
    // for refusal.
    huge.resize(61 + 2 + 4 * 2049 + 16);

    const struct {
        const char* name;
        Bytes in;
        int len;
        uint16_t capacity;
    } cases[] = {
        {"43 bytes", full, 43, 2048},
        {"count 10 in 100 bytes", tenSamples, 100, 2048},
        {"description without its NUL", noNul, static_cast<int>(noNul.size()), 2048},
        {"more than 2048 samples", huge, static_cast<int>(huge.size()), 2048},
    };
    for (const auto& c : cases) {
        ArcFile rec(c.capacity);
        // Gives the record contents of its own; an empty one could not show whether a refusal
        // changed anything.
        rec.setDescription("keep");
        rec.setArcId(42);
        const uint32_t s = 5;
        rec.addSample(&s);
        const std::string before = headerText(rec.getHeader());
        Bytes in = c.in;
        if (in.size() < static_cast<size_t>(c.len)) {
            // Pads the copy with zeros so that the length passed on never exceeds the buffer, as
            // for the 67-byte packet announced as 100 bytes.
            in.resize(static_cast<size_t>(c.len));
        }
        EXPECT_EQ(0, rec.deserialize(in.data(), c.len)) << c.name;
        EXPECT_EQ(before, headerText(rec.getHeader())) << c.name;
        EXPECT_EQ(5u, *rec.getSamplePtr(0)) << c.name;
    }
    ArcFile rec(1);
    EXPECT_EQ(0, rec.deserialize(nullptr, 100));
}

TEST(ArcFilePacket, CountAboveTheArray)
{
    Bytes in = bytes(FULL_PACKET);
    // The count goes from 1 to 3, and the 8 bytes added below bring the packet to 75, the exact
    // size of that form.
    in[31] = 3;  // three samples
    const Bytes more = bytes("00 00 00 01 00 00 00 02");
    in.insert(in.end(), more.begin(), more.end());

    // A record that owns its array grows from 2 to 3 samples to take the packet.
    ArcFile owner(2);
    EXPECT_EQ(75, owner.deserialize(in.data(), static_cast<int>(in.size())));
    EXPECT_EQ(3, owner.getCapacity());
    EXPECT_EQ(3, owner.getCount());
    EXPECT_EQ(0x00020000u, *owner.getSamplePtr(2));

    uint32_t samples[2] = {};
    ArcHeader h{};
    h.count = 2;
    // A borrowed array cannot be replaced by a packet, so the same input is refused and both count
    // and capacity stay at 2.
    ArcFile borrower(h, samples);
    EXPECT_EQ(0, borrower.deserialize(in.data(), static_cast<int>(in.size())));
    EXPECT_EQ(2, borrower.getCount());
    EXPECT_EQ(2, borrower.getCapacity());
}

TEST(ArcFilePacket, LongDescriptionIsCutAndSkipped)
{
    Bytes in = bytes(FULL_PACKET);
    const std::string text(150, 'q');
    in.erase(in.begin() + 44, in.begin() + 46);  // "ab"
    // The packet grows to 67 - 2 + 150 = 215 bytes. The reader keeps 99 characters but must step
    // over all 150 and the NUL; otherwise the channel infos and the sample would be read from
    // inside the text.
    in.insert(in.begin() + 44, text.begin(), text.end());
    ArcFile rec(16);
    EXPECT_EQ(static_cast<int>(in.size()), rec.deserialize(in.data(), static_cast<int>(in.size())));
    EXPECT_EQ(std::string(99, 'q'), rec.getDescription());
    EXPECT_EQ(SAMPLE_A, *rec.getSamplePtr(0));
    EXPECT_EQ(3u, rec.getHeader().voltageInfo.stop);
}

TEST(ArcFilePacket, ChannelInfosMayBeLeftOut)
{
    // A description of 20 characters, then the sample: fewer than 16 bytes besides the samples.
    Bytes in = bytes(FULL_PACKET);
    // Removes "ab", its NUL and both channel infos, 19 bytes in all. With the new text the packet
    // has 44 + 20 + 1 + 4 = 69 bytes, still above the 65 that one sample needs with an empty
    // description.
    in.erase(in.begin() + 44, in.begin() + 63);
    const std::string text(20, 't');
    in.insert(in.begin() + 44, text.begin(), text.end());
    in.insert(in.begin() + 64, 0);
    ArcFile rec(4);
    // Values that must survive: a packet without channel infos leaves the record's own in place.
    rec.setVoltageInfo(ArcChannelInfo{9, 9, 9});
    EXPECT_EQ(69, rec.deserialize(in.data(), static_cast<int>(in.size())));
    EXPECT_EQ(text, rec.getDescription());
    EXPECT_EQ(9u, rec.getHeader().voltageInfo.sign);
    EXPECT_EQ(SAMPLE_A, *rec.getSamplePtr(0));
}

TEST(ArcFileGuards, CountRaisedAboveTheCapacityIsNeverRead)
{
    ArcFile rec(4);
    const uint32_t s[4] = {1, 2, 3, 4};
    rec.addSamples(s, 4);
    // The count now promises 2000 samples where the array has room for 4, so each reader has to
    // check it against the capacity.
    rec.getHeader().count = 2000;  // the header is handed out in place

    // Larger than the 8061 bytes such a packet would take and the 8156 of the raw image, so a lack
    // of room cannot be the reason for the refusals.
    Bytes out(10000);
    EXPECT_EQ(0, rec.serialize(out.data(), static_cast<int>(out.size())));
    EXPECT_EQ(0, rec.toRaw(out.data(), static_cast<int>(out.size())));
    EXPECT_EQ(nullptr, rec.getSamplePtr(10));
    uint32_t dest[8];
    EXPECT_EQ(0, rec.getSamples(dest, 8, 0));
    EXPECT_FALSE(rec.writeTo(stdout));

    ArcFile target(2048);
    EXPECT_FALSE(target.copyFrom(rec));
}

TEST(ArcFileCopy, NeedsRoomForTheOthersCapacity)
{
    ArcFile source(2048);
    fillRecord(source);
    std::vector<uint32_t> samples(299, 0x01000100);
    source.addSamples(samples.data(), 299);

    ArcFile small(100);
    small.setArcId(5);
    // A record for 100 samples cannot take one with a capacity of 2048, and the refusal comes
    // before any change: arc id 5 and count 0 remain.
    EXPECT_FALSE(small.copyFrom(source));
    EXPECT_EQ(5, small.getArcId());
    EXPECT_EQ(0, small.getCount());

    ArcFile same(2048);
    same.copy(source);
    EXPECT_EQ(300, same.getCount());
    // aux29 is not copied, although the source has 0x29; the arc id is.
    EXPECT_EQ(0, same.getAux29());
    EXPECT_EQ(7, same.getArcId());
    EXPECT_EQ(SAMPLE_A, *same.getSamplePtr(0));
    EXPECT_EQ(0x01000100u, *same.getSamplePtr(299));
    EXPECT_TRUE(same.copyData(source));
}

TEST(ArcFileImage, RoundTripAndBounds)
{
    ArcFile rec(2048);
    fillRecord(rec);
    const uint32_t more[2] = {0xAAAA5555, 0x12345678};
    rec.addSamples(more, 2);
    // 156 bytes of header and three samples of 4 bytes. One byte less is refused and nothing is
    // written short.
    EXPECT_EQ(156 + 12, rec.getRawSize());
    Bytes image(200, 0);
    EXPECT_EQ(0, rec.toRaw(image.data(), 167));
    EXPECT_EQ(168, rec.toRaw(image.data(), 200));

    ArcFile back(10);
    // The length given is the slot, not the image. A record for 10 samples takes slots up to 196
    // bytes, and the return value is the 168 really used.
    EXPECT_EQ(0, back.fromRaw(image.data(), 200));  // slot longer than 156 + 4 x 10
    EXPECT_EQ(168, back.fromRaw(image.data(), 196));
    EXPECT_EQ(headerText(rec.getHeader()), headerText(back.getHeader()));
    EXPECT_EQ(0x12345678u, *back.getSamplePtr(2));

    ArcFile two(2);  // the image's three samples are cut to the capacity
    EXPECT_EQ(164, two.fromRaw(image.data(), 164));
    EXPECT_EQ(2, two.getCount());

    ArcFile ten(10);
    ten.setArcId(3);
    // 160 bytes would hold one sample, yet the image announces three. The record fits them, so
    // this counts as a damaged image and is refused instead of cut.
    EXPECT_EQ(0, ten.fromRaw(image.data(), 160));  // shorter than its three samples
    EXPECT_EQ(3, ten.getArcId());
    EXPECT_EQ(0, ten.fromRaw(image.data(), 100));
    ArcFile none;
    EXPECT_EQ(0, none.fromRaw(image.data(), 156));
}

// GoogleTest builds a new fixture for each test, so no test sees files left by another.
class ArcFileFiles : public ::testing::Test {
protected:
    TempDir dir_;
};

TEST_F(ArcFileFiles, WriteThenReadGivesHeaderAndSamplesBack)
{
    ArcFile rec(2048);
    fillRecord(rec);
    std::vector<uint32_t> samples(500);
    for (size_t i = 0; i < samples.size(); ++i) {
        // An odd multiplier modulo 2^32 gives each index a different word, so a sample out of
        // place cannot go unnoticed.
        samples[i] = static_cast<uint32_t>(i * 2654435761u);
    }
    rec.addSamples(samples.data(), 500);
    const std::string path = dir_.file("arc.bin");
    rec.writeFile(path.c_str());

    const Bytes file = readBytes(path);
    // The file header takes 140 bytes: 40 of fields and 100 of description.
    ASSERT_EQ(static_cast<size_t>(140 + 4 * 501), file.size());
    EXPECT_EQ("04 03 02 01 F4 62 34 01", hex(file.data(), 8));  // status, timestamp date, little-endian
    EXPECT_EQ("F5 01 05 00", hex(file.data() + 30, 4));  // count 501, step 5
    EXPECT_EQ("56 14 23 21", hex(file.data() + 140, 4));

    // Starts with room for only 10 samples, so reading must enlarge the array to hold 501.
    ArcFile back(10);
    back.setAux28(1);
    back.readFile(path.c_str());
    ArcHeader expected = rec.getHeader();
    // The file form has no channel infos, so they come back as zero while the other header fields
    // match.
    expected.voltageInfo = ArcChannelInfo{};
    expected.currentInfo = ArcChannelInfo{};
    EXPECT_EQ(headerText(expected), headerText(back.getHeader()));
    ASSERT_EQ(501, back.getCount());
    for (int i = 0; i < 501; ++i) {
        ASSERT_EQ(*rec.getSamplePtr(i), *back.getSamplePtr(i)) << "sample " << i;
    }
}

TEST_F(ArcFileFiles, ShortAndTruncatedFiles)
{
    const struct {
        const char* name;
        Bytes image;
        int count;
    } cases[] = {
        {"ten announced, four present", fileImage(10, 4), 4},
        {"ten announced, four and a half present", fileImage(10, 4, 2), 4},
        {"none announced, trailing bytes ignored", fileImage(0, 0, 8), 0},
        {"3000 announced and present: at most 2048 read", fileImage(3000, 3000), 2048},
    };
    for (const auto& c : cases) {
        const std::string path = dir_.file("short.bin");
        writeBytes(path, c.image);
        // Four samples of room: enough for the short files, while the last case forces the array
        // to grow to 2048.
        ArcFile rec(4);
        rec.readFile(path.c_str());
        // The count follows the samples really read. In the second case 18 bytes follow the
        // header, which makes four whole samples, and the odd two bytes are dropped.
        EXPECT_EQ(c.count, rec.getCount()) << c.name;
        EXPECT_LE(rec.getCount(), rec.getCapacity()) << c.name;
        EXPECT_EQ(0xA1B2C3D4u, rec.getStatus()) << c.name;
        EXPECT_EQ("file", std::string(rec.getDescription())) << c.name;
        if (c.count > 3) {
            EXPECT_EQ(0x00030003u, *rec.getSamplePtr(3)) << c.name;
        }
    }
}

TEST_F(ArcFileFiles, ReadFailuresClearTheRecord)
{
    const std::string hundred = dir_.file("hundred.bin");
    // Shorter than the 140-byte header, so there is no record to read at all.
    writeBytes(hundred, Bytes(100, 0x33));
    const std::string missing = dir_.file("missing.bin");

    ArcFile rec(4);
    rec.setArcId(9);
    try {
        rec.readFile(hundred.c_str());
        ADD_FAILURE() << "a file of 100 bytes was read";
    } catch (const EOFIOExc& e) {
        EXPECT_EQ(hundred, e.getMessage());
    }
    // The 9 set before is gone: a failed read leaves a cleared record, not the previous one.
    EXPECT_EQ(0, rec.getArcId());

    try {
        rec.readFile(missing.c_str());
        ADD_FAILURE() << "a missing file was read";
    } catch (const EOFIOExc&) {
        ADD_FAILURE() << "wrong exception";
    } catch (const IOExc& e) {
        EXPECT_EQ(missing, e.getMessage());
    }
    try {
        rec.readFile("");
        ADD_FAILURE() << "an empty name was read";
    } catch (const InvalidFilenameIOExc& e) {
        EXPECT_STREQ("Empty filename", e.getMessage());
    }
}

TEST_F(ArcFileFiles, DescriptionOfAFileIsAlwaysTerminated)
{
    Bytes image = fileImage(1, 1);
    // Fills the whole 100-byte description field at offset 40 and leaves no NUL in it.
    std::memset(image.data() + 40, 'w', 100);
    const std::string path = dir_.file("desc.bin");
    writeBytes(path, image);
    ArcFile rec(1);
    rec.readFile(path.c_str());
    EXPECT_EQ(std::string(99, 'w'), rec.getDescription());
}

TEST_F(ArcFileFiles, FailedWritesAreReported)
{
    ArcFile rec(4);
    fillRecord(rec);

    try {
        rec.writeFile(dir_.file("no/such/folder.bin").c_str());
        ADD_FAILURE() << "a file in a missing folder was written";
    } catch (const IOExc& e) {
        EXPECT_EQ(dir_.file("no/such/folder.bin"), e.getMessage());
    }
    EXPECT_THROW(rec.writeFile(""), InvalidFilenameIOExc);
    EXPECT_THROW(rec.writeFile(nullptr), InvalidFilenameIOExc);

    // A device that is always full: every write falls short.
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    std::FILE* p_full = std::fopen("/dev/full", "wb");
    ASSERT_NE(nullptr, p_full);
    // The record is only 144 bytes and can sit in the stdio buffer, so the failure shows up only
    // if the data is pushed to the device before writeTo returns.
    EXPECT_FALSE(rec.writeTo(p_full));
    std::fclose(p_full);
    try {
        rec.writeFile("/dev/full");
        ADD_FAILURE() << "a write to a full device was reported as success";
    } catch (const IOExc& e) {
        // Looks for the path inside the message, which may hold further text.
        EXPECT_NE(nullptr, std::strstr(e.getMessage(), "/dev/full")) << e.getMessage();
    }
    // Cleaning up after a failed write must not delete the target.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));

    ArcFile noArray;
    EXPECT_FALSE(noArray.writeTo(stdout));
    EXPECT_FALSE(rec.writeTo(nullptr));
}

}  // namespace
