/*
 * Holds one record, a header plus an array of sample words, and converts it to and from a packet,
 * a host-order flat image and a little-endian file. The array is either owned or lent by the
 * caller, and capacity_ is its length in both cases. deserialize and fromRaw decode into a
 * temporary header and check it before touching the record, whereas readFile clears the record
 * first. Wherever the array may grow, the new header must be stored after allocate, because
 * allocate clears header and samples. serialize, toRaw and writeTo check the count through
 * validCount, since getHeader lets callers change it directly.
 */
#include "qtx/source/ArcFile.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "common/io/IOExc.h"
#include "marncomm/source/MCWireCursor.h"

namespace {

// Little-endian stores and loads of the record file.
void putLE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint16_t getLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t getLE32(const uint8_t* p)
{
    // Each byte is widened to uint32_t before the shift; as a promoted int, a top byte of 0x80 or
    // more shifted by 24 would not fit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Requests above the limit are cut, not refused: 5000 gives 2048.
uint16_t limitCapacity(unsigned n)
{
    return static_cast<uint16_t>(std::min<unsigned>(n, ArcFile::MAX_SAMPLES));
}

void readChannelInfo(MCWireReader& r, ArcChannelInfo& info)
{
    r.u32(info.sign);
    r.u16(info.start);
    r.u16(info.stop);
}

void writeChannelInfo(MCWireWriter& w, const ArcChannelInfo& info)
{
    w.u32(info.sign);
    w.u16(info.start);
    w.u16(info.stop);
}

// Closes the file on every way out of readFile.
struct FileCloser {
    std::FILE* p_file;
    ~FileCloser()
    {
        if (p_file != nullptr) {
            std::fclose(p_file);
        }
    }
};

}  // namespace

ArcFile::ArcFile() = default;

ArcFile::ArcFile(uint16_t capacity)
{
    capacity_ = limitCapacity(capacity);
    // A capacity of 0 still gives a non-null array pointer, so such a record passes the null
    // checks that a default-constructed one fails.
    ownedSamples_ = std::make_unique<uint32_t[]>(capacity_);
    p_samples_ = ownedSamples_.get();
    ownsSamples_ = true;
    ArcFile::clear();
}

ArcFile::ArcFile(const ArcHeader& header, uint32_t* p_samples) : header_(header), p_samples_(p_samples)
{
    // The lent array must hold at least min(header.count, 2048) words. Its samples are kept as
    // they are: a header count of 3000 gives capacity and count 2048. ownsSamples_ stays false,
    // which stops deserialize from growing it.
    capacity_ = p_samples != nullptr ? limitCapacity(header.count) : 0;
    header_.count = std::min(header_.count, capacity_);
    terminateDescription();
}

ArcFile::~ArcFile() = default;

int ArcFile::validCount() const
{
    // The -1 also works as a range guard: in getSamplePtr and getSamples no index or start from 0
    // up can pass against it.
    return header_.count <= capacity_ ? header_.count : -1;
}

int ArcFile::descriptionLength() const
{
    // Looks at 99 bytes at most, so the length stays within the field even if a caller overwrote
    // the final NUL through getHeader.
    return static_cast<int>(strnlen(header_.description, DESCRIPTION_SIZE - 1));
}

void ArcFile::terminateDescription()
{
    header_.description[DESCRIPTION_SIZE - 1] = '\0';
}

int ArcFile::size()
{
    // A 3-character description and 2 samples give 44 + 3 + 1 + 16 + 8 = 72 bytes. The count is
    // used unchecked here, so serialize tests validCount first.
    return PACKET_FIXED_SIZE + descriptionLength() + 1 + 2 * CHANNEL_INFO_PACKET_SIZE +
           SAMPLE_SIZE * header_.count;
}

int ArcFile::serialize(uint8_t* buf, int max)
{
    const int n = validCount();
    if (buf == nullptr || p_samples_ == nullptr || n < 0 || max < size()) {
        return 0;
    }
    // Terminates a copy, because the header's own last byte may have been overwritten through
    // getHeader. The text written then has the same length that size() counted.
    char description[DESCRIPTION_SIZE];
    std::memcpy(description, header_.description, DESCRIPTION_SIZE);
    description[DESCRIPTION_SIZE - 1] = '\0';

    MCWireWriter w(buf, max);
    w.u32(header_.status);
    w.timestamp(header_.timestamp);
    w.u8(header_.aux16);
    w.u8(header_.pwrThreshold);
    w.u16(header_.minADCLevel);
    w.u32(header_.elapsedMs);
    w.u16(header_.arcId);
    w.u8(header_.reportV);
    w.u8(header_.reportI);
    w.u8(header_.aux28);
    w.u8(header_.aux29);
    w.u16(header_.count);
    w.u16(header_.step);
    w.u16(header_.samplePeriod);
    w.zeros(2);
    w.u16(header_.arcLength);
    w.zeros(2);
    w.u16(header_.trigDelay);
    w.string(description);
    writeChannelInfo(w, header_.voltageInfo);
    writeChannelInfo(w, header_.currentInfo);
    // The low half goes first, each half big-endian: 0x12345678 is sent as 56 78 12 34.
    for (int i = 0; i < n; ++i) {
        w.u16(static_cast<uint16_t>(p_samples_[i]));
        w.u16(static_cast<uint16_t>(p_samples_[i] >> 16));
    }
    return w.ok() ? w.written() : 0;
}

int ArcFile::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < PACKET_FIXED_SIZE) {
        return 0;
    }
    // Everything is checked before the record changes: a refused packet leaves it as it was.
    ArcHeader h = header_;
    MCWireReader r(buf, len);
    r.u32(h.status);
    r.timestamp(h.timestamp);
    r.u8(h.aux16);
    r.u8(h.pwrThreshold);
    r.u16(h.minADCLevel);
    r.u32(h.elapsedMs);
    r.u16(h.arcId);
    r.u8(h.reportV);
    r.u8(h.reportI);
    r.u8(h.aux28);
    r.u8(h.aux29);
    r.u16(h.count);
    r.u16(h.step);
    r.u16(h.samplePeriod);
    r.skip(2);
    r.u16(h.arcLength);
    r.skip(2);
    r.u16(h.trigDelay);
    // h still carries the old text, which must not remain behind a shorter new one.
    std::memset(h.description, 0, DESCRIPTION_SIZE);
    // A longer description is cut to the field's 99 characters; the reader goes on after its NUL.
    r.string(h.description, DESCRIPTION_SIZE);
    // The least a packet of that count can be: an empty description and both channel infos.
    const int samplesSize = SAMPLE_SIZE * h.count;
    if (!r.ok() || len < PACKET_FIXED_SIZE + 1 + 2 * CHANNEL_INFO_PACKET_SIZE + samplesSize) {
        return 0;
    }
    // Needed besides the length test above, which assumes an empty description; a long one may
    // have used up the bytes meant for the samples.
    if (r.remaining() < samplesSize) {
        return 0;
    }
    // The channel infos travel when the packet has room for them besides the samples; a sender that
    // leaves them out puts the samples right after the description, and the record keeps its infos.
    if (r.remaining() - samplesSize >= 2 * CHANNEL_INFO_PACKET_SIZE) {
        readChannelInfo(r, h.voltageInfo);
        readChannelInfo(r, h.currentInfo);
    }
    if (h.count > capacity_) {
        // A default-constructed record has capacity 0 and owns nothing, so it takes only packets
        // without samples.
        if (!ownsSamples_ || h.count > MAX_SAMPLES) {
            return 0;
        }
        // Wipes header_ and the old samples; the new header is safe in the local h.
        allocate(h.count);
    }

    header_ = h;
    // These reads cannot run short, as the remaining bytes were compared with samplesSize above.
    for (int i = 0; i < h.count; ++i) {
        uint16_t low = 0;
        uint16_t high = 0;
        r.u16(low);
        r.u16(high);
        p_samples_[i] = (static_cast<uint32_t>(high) << 16) | low;
    }
    // Bytes after the last sample are not counted, so the result can be smaller than len.
    return r.consumed();
}

void ArcFile::setDefaults()
{
    clear();
}

bool ArcFile::isValid()
{
    return header_.count != 0;
}

void ArcFile::copy(const MCObject& other)
{
    // An object of another type is ignored, and a refusal by copyFrom is not reported; copyData
    // returns that result.
    if (const auto* p_other = dynamic_cast<const ArcFile*>(&other)) {
        copyFrom(*p_other);
    }
}

bool ArcFile::equals(const MCObject& other)
{
    const auto* p_other = dynamic_cast<const ArcFile*>(&other);
    return p_other != nullptr && isEqualTo(*p_other);
}

int ArcFile::getRawSize() const
{
    return HEADER_SIZE + SAMPLE_SIZE * header_.count;
}

int ArcFile::toRaw(uint8_t* buf, int len) const
{
    const int n = validCount();
    if (buf == nullptr || p_samples_ == nullptr || n < 0 || len < getRawSize()) {
        return 0;
    }
    std::memcpy(buf, &header_, HEADER_SIZE);
    std::memcpy(buf + HEADER_SIZE, p_samples_, static_cast<size_t>(SAMPLE_SIZE) * n);
    return getRawSize();
}

int ArcFile::fromRaw(const uint8_t* buf, int slotLen)
{
    // The slot may not be longer than this record's largest image: with capacity 100 that is 156 +
    // 400 = 556 bytes.
    if (buf == nullptr || p_samples_ == nullptr || slotLen < HEADER_SIZE ||
        slotLen > HEADER_SIZE + SAMPLE_SIZE * capacity_) {
        return 0;
    }
    ArcHeader h;
    std::memcpy(&h, buf, HEADER_SIZE);
    // Cutting the count comes before the length test, so only the samples that will be taken must
    // be present. With capacity 100, an image announcing 300 needs 556 bytes.
    h.count = std::min(h.count, capacity_);
    if (HEADER_SIZE + SAMPLE_SIZE * h.count > slotLen) {
        return 0;
    }
    header_ = h;
    terminateDescription();
    // Array entries past the new count keep their old values. aux29 comes from the image here,
    // unlike in copyFrom.
    std::memcpy(p_samples_, buf + HEADER_SIZE, static_cast<size_t>(SAMPLE_SIZE) * h.count);
    return HEADER_SIZE + SAMPLE_SIZE * h.count;
}

bool ArcFile::copyData(const QTXDataset& other)
{
    const auto* p_other = dynamic_cast<const ArcFile*>(&other);
    return p_other != nullptr && copyFrom(*p_other);
}

bool ArcFile::copyFrom(const ArcFile& other)
{
    // Must come before clear, which would wipe the source of a self-copy.
    if (&other == this) {
        return true;
    }
    const int n = other.validCount();
    // Capacities are compared, not counts: a record of capacity 100 refuses one of capacity 2048
    // even if that holds 5 samples.
    if (p_samples_ == nullptr || other.p_samples_ == nullptr || capacity_ < other.capacity_ || n < 0) {
        return false;
    }
    // Sets count and aux29 to 0; setHeader then keeps those zeros, and addSamples counts the
    // samples up from there.
    clear();
    setHeader(other.header_);
    // An empty source succeeds too: addSamples returns 0, which equals n.
    return addSamples(other.p_samples_, n) == n;
}

bool ArcFile::isEqualTo(const ArcFile& /*other*/) const
{
    // Stops the program where asserts are enabled; with NDEBUG the result is false, even for a
    // record compared with itself.
    assert(0);
    return false;
}

bool ArcFile::operator==(const ArcFile& other) const
{
    return isEqualTo(other);
}

bool ArcFile::allocate(uint16_t n)
{
    const uint16_t m = limitCapacity(n);
    if (capacity_ < m) {
        // Replacing an owned array frees the old one, so pointers obtained earlier from
        // getSamplePtr or getSamplesPtr become invalid. An array already large enough is kept and
        // not shrunk.
        ownedSamples_ = std::make_unique<uint32_t[]>(m);
        p_samples_ = ownedSamples_.get();
        capacity_ = m;
        ownsSamples_ = true;
    }
    clear();
    return true;
}

void ArcFile::clear()
{
    std::memset(&header_, 0, sizeof header_);
    if (p_samples_ != nullptr) {
        // Fills by capacity rather than count, so it stays in bounds whatever the header's count
        // says.
        std::fill_n(p_samples_, capacity_, 0u);
    }
}

bool ArcFile::addSample(const uint32_t* p_sample)
{
    if (p_sample == nullptr || p_samples_ == nullptr || header_.count >= capacity_) {
        return false;
    }
    p_samples_[header_.count++] = *p_sample;
    return true;
}

int ArcFile::addSamples(const uint32_t* p_samples, int n)
{
    if (p_samples == nullptr || p_samples_ == nullptr || n <= 0 || header_.count >= capacity_) {
        return 0;
    }
    // With capacity 2048 and 2040 samples held, 20 offered samples give 8 taken; the caller learns
    // of the cut from the return value.
    const int taken = std::min(n, capacity_ - header_.count);
    std::copy_n(p_samples, taken, p_samples_ + header_.count);
    header_.count = static_cast<uint16_t>(header_.count + taken);
    return taken;
}

uint32_t* ArcFile::getSamplePtr(int i)
{
    const int n = validCount();
    if (p_samples_ == nullptr || i < 0 || i >= n) {
        return nullptr;
    }
    return p_samples_ + i;
}

int ArcFile::getSamples(uint32_t* p_dest, int n, int start) const
{
    const int count = validCount();
    if (p_dest == nullptr || p_samples_ == nullptr || start < 0 || start > count || n <= 0) {
        return 0;
    }
    // A start equal to the count is accepted and copies 0 samples.
    const int taken = std::min(n, count - start);
    std::copy_n(p_samples_ + start, taken, p_dest);
    return taken;
}

ArcHeader& ArcFile::getHeader()
{
    return header_;
}

const ArcHeader& ArcFile::getHeader() const
{
    return header_;
}

void ArcFile::getHeader(ArcHeader& out) const
{
    out = header_;
}

void ArcFile::setHeader(const ArcHeader& header)
{
    // The count describes this record's own array, so taking it from another header could announce
    // samples that are not there.
    const uint16_t count = header_.count;
    const uint8_t aux29 = header_.aux29;
    header_ = header;
    header_.count = count;
    header_.aux29 = aux29;
    terminateDescription();
}

void ArcFile::setDescription(const char* text)
{
    // Zeroing the whole field supplies the NUL for the copy below. text must not point into this
    // record's own description, which is wiped before text is read.
    std::memset(header_.description, 0, DESCRIPTION_SIZE);
    if (text != nullptr) {
        std::memcpy(header_.description, text, strnlen(text, DESCRIPTION_SIZE - 1));
    }
}

const char* ArcFile::getDescription() const
{
    return header_.description;
}

char* ArcFile::getDescription(char* buf, int size) const
{
    if (buf == nullptr || size < 1) {
        return nullptr;
    }
    // A size of 10 leaves room for 9 characters and the NUL.
    const int n = std::min(descriptionLength(), size - 1);
    std::memcpy(buf, header_.description, static_cast<size_t>(n));
    buf[n] = '\0';
    return buf;
}

const MCT_Timestamp& ArcFile::setTimestamp(const MCT_Timestamp& ts)
{
    header_.timestamp = ts;
    return header_.timestamp;
}

MCT_Timestamp& ArcFile::getTimestamp(MCT_Timestamp& out) const
{
    out = header_.timestamp;
    return out;
}

void ArcFile::encodeFileHeader(const ArcHeader& h, uint8_t* p)
{
    // Storing field by field keeps the file independent of the host's byte order. p must have room
    // for 140 bytes.
    putLE32(p + 0, h.status);
    putLE32(p + 4, h.timestamp.date);
    putLE32(p + 8, h.timestamp.time);
    putLE32(p + 12, h.timestamp.subsecond);
    p[16] = h.aux16;
    p[17] = h.pwrThreshold;
    putLE16(p + 18, h.minADCLevel);
    putLE32(p + 20, h.elapsedMs);
    putLE16(p + 24, h.arcId);
    p[26] = h.reportV;
    p[27] = h.reportI;
    p[28] = h.aux28;
    p[29] = h.aux29;
    putLE16(p + 30, h.count);
    putLE16(p + 32, h.step);
    putLE16(p + 34, h.samplePeriod);
    putLE16(p + 36, h.arcLength);
    putLE16(p + 38, h.trigDelay);
    std::memcpy(p + 40, h.description, DESCRIPTION_SIZE);
    p[40 + DESCRIPTION_SIZE - 1] = 0;
}

void ArcFile::decodeFileHeader(const uint8_t* p, ArcHeader& h)
{
    h.status = getLE32(p + 0);
    h.timestamp.date = getLE32(p + 4);
    h.timestamp.time = getLE32(p + 8);
    h.timestamp.subsecond = getLE32(p + 12);
    h.aux16 = p[16];
    h.pwrThreshold = p[17];
    h.minADCLevel = getLE16(p + 18);
    h.elapsedMs = getLE32(p + 20);
    h.arcId = getLE16(p + 24);
    h.reportV = p[26];
    h.reportI = p[27];
    h.aux28 = p[28];
    h.aux29 = p[29];
    // Taken as stored, without a range check; readFileBody limits it to the array.
    h.count = getLE16(p + 30);
    h.step = getLE16(p + 32);
    h.samplePeriod = getLE16(p + 34);
    h.arcLength = getLE16(p + 36);
    h.trigDelay = getLE16(p + 38);
    std::memcpy(h.description, p + 40, DESCRIPTION_SIZE);
    h.description[DESCRIPTION_SIZE - 1] = '\0';
}

bool ArcFile::writeTo(std::FILE* p_file) const
{
    const int n = validCount();
    if (p_file == nullptr || p_samples_ == nullptr || n < 0) {
        return false;
    }
    uint8_t head[FILE_HEADER_SIZE];
    encodeFileHeader(header_, head);
    if (std::fwrite(head, 1, sizeof head, p_file) != sizeof head) {
        return false;
    }
    // Samples are converted in batches of 256: 600 samples go out as 256, 256 and 88.
    uint8_t block[SAMPLE_SIZE * 256];
    for (int done = 0; done < n;) {
        const int chunk = std::min(n - done, 256);
        for (int i = 0; i < chunk; ++i) {
            putLE32(block + SAMPLE_SIZE * i, p_samples_[done + i]);
        }
        const size_t bytes = static_cast<size_t>(SAMPLE_SIZE) * chunk;
        if (std::fwrite(block, 1, bytes, p_file) != bytes) {
            return false;
        }
        done += chunk;
    }
    // Flushing brings out errors that buffered writes have not yet reported, such as a full disk.
    return std::fflush(p_file) == 0;
}

void ArcFile::writeFile(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        throw InvalidFilenameIOExc(fileName);
    }
    // Opening with "wb" empties an existing file, so its earlier content is gone even if the write
    // then fails.
    std::FILE* p_file = std::fopen(fileName, "wb");
    if (p_file == nullptr) {
        throw IOExc(fileName);
    }
    // Only a regular file is removed when the write fails (never a device such as /dev/full).
    struct stat st {};
    const bool regular = ::fstat(::fileno(p_file), &st) == 0 && S_ISREG(st.st_mode);
    // Cleared so that a value left by an earlier call is not reported as the cause. When writeTo
    // fails without setting errno, as for a record without array, EIO stands in.
    errno = 0;
    const bool written = writeTo(p_file);
    // Saved before fclose, which may change errno; the first failure is the one reported.
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    errno = 0;
    const bool closed = std::fclose(p_file) == 0;
    if (!closed && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (!written || !closed) {
        if (regular) {
            std::remove(fileName);
        }
        throw IOExc(fileName, error);
    }
}

void ArcFile::readFile(const char* fileName)
{
    // Comes before the name check, so a refused name also leaves the record cleared.
    clear();
    if (fileName == nullptr || fileName[0] == '\0') {
        throw InvalidFilenameIOExc(fileName);
    }
    std::FILE* p_file = std::fopen(fileName, "rb");
    if (p_file == nullptr) {
        throw IOExc(fileName);
    }
    FileCloser closer{p_file};
    try {
        readFileBody(p_file, fileName);
    } catch (...) {
        // Covers whatever readFileBody had already stored, and exceptions from growing the array
        // as well.
        clear();
        throw;
    }
}

void ArcFile::readFileBody(std::FILE* p_file, const char* fileName)
{
    uint8_t head[FILE_HEADER_SIZE];
    if (std::fread(head, 1, sizeof head, p_file) != sizeof head) {
        throw EOFIOExc(fileName);
    }
    ArcHeader h{};
    decodeFileHeader(head, h);
    const uint16_t announced = h.count;
    if (announced > capacity_) {
        // Unlike deserialize, this also replaces a lent array that is too small with an owned one.
        // An announced 5000 gives 2048.
        allocate(announced);
    }
    // At most what the array holds, however many samples the header announces.
    const int wanted = std::min<int>(announced, capacity_);
    header_ = h;
    // Stays 0 until the samples are in, so the header does not announce words not yet read.
    header_.count = 0;

    uint8_t block[SAMPLE_SIZE * 256];
    int got = 0;
    while (got < wanted) {
        const int chunk = std::min(wanted - got, 256);
        const size_t bytes = std::fread(block, 1, static_cast<size_t>(SAMPLE_SIZE) * chunk, p_file);
        // A sample cut off by the end of the file is dropped: 10 bytes left give 2 samples, and
        // the loop ends.
        const int whole = static_cast<int>(bytes / SAMPLE_SIZE);
        for (int i = 0; i < whole; ++i) {
            p_samples_[got + i] = getLE32(block + SAMPLE_SIZE * i);
        }
        got += whole;
        if (whole < chunk) {
            break;
        }
    }
    header_.count = static_cast<uint16_t>(got);
}
