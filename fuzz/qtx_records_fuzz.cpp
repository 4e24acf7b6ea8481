// Fuzzes the readers of the arc records, the trigger objects and the equation variables' names: the packet
// form of ArcFile, ThresholdTrigger, WaferTrigger and StepTrigger (deserialize of arbitrary bytes), the arc
// record's flat image (fromRaw) and FreqVariable::parse.
//
// Input: the first byte picks the reader (byte modulo the number of readers); the rest is its input.
// Whatever the bytes, a reader stays within them, and what it accepted writes a form that reads back to
// the same form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qtx/equation/FreqVariable.h"
#include "qtx/source/ArcFile.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/TriggerObj.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::vector<uint8_t> packetOf(MCSerializable& obj)
{
    std::vector<uint8_t> out(static_cast<size_t>(obj.size()));
    const int n = obj.serialize(out.data(), static_cast<int>(out.size()));
    check(n == static_cast<int>(out.size()));
    return out;
}

// Reads the bytes (in a buffer of exactly that size, so that a read past the end is caught), then checks
// that an accepted form writes bytes that read back to the same bytes.
template <typename T>
void fuzzPacket(T& first, T& second, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> in(data, data + size);
    const int len = static_cast<int>(size);
    const int consumed = first.deserialize(in.empty() ? nullptr : in.data(), len);
    check(consumed >= 0 && consumed <= len);
    if (consumed == 0) {
        return;
    }
    const std::vector<uint8_t> once = packetOf(first);
    check(second.deserialize(once.data(), static_cast<int>(once.size())) == static_cast<int>(once.size()));
    check(packetOf(second) == once);
}

void fuzzArcPacket(const uint8_t* data, size_t size)
{
    {
        ArcFile first(16);
        ArcFile second(16);
        fuzzPacket(first, second, data, size);
        check(first.getCount() <= first.getCapacity());
    }
    // A record over a caller's array never grows it.
    uint32_t samples[8] = {};
    ArcHeader h{};
    h.count = 8;
    ArcFile borrower(h, samples);
    ArcFile second(ArcFile::MAX_SAMPLES);
    fuzzPacket(borrower, second, data, size);
    check(borrower.getCapacity() == 8 && borrower.getSamplesPtr() == samples);
    check(borrower.getCount() <= 8);
}

void fuzzArcImage(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> in(data, data + size);
    ArcFile rec(8);
    const int n = rec.fromRaw(in.empty() ? nullptr : in.data(), static_cast<int>(size));
    check(n >= 0 && n <= static_cast<int>(size));
    check(rec.getCount() <= rec.getCapacity());
    check(std::strlen(rec.getDescription()) < ArcFile::DESCRIPTION_SIZE);
    if (n > 0) {
        std::vector<uint8_t> out(static_cast<size_t>(rec.getRawSize()));
        check(rec.toRaw(out.data(), static_cast<int>(out.size())) == n);
    }
}

void fuzzName(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    FreqVariable var(text.c_str());
    char name[FreqVariable::MAX_NAME_LENGTH + 1];
    for (int unit = -1; unit <= FreqVariable::e_vunitsLast; ++unit) {
        check(var.toText(name, sizeof name, unit, false) == name);
        check(std::strlen(name) < sizeof name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const uint8_t pick = data[0];
    ++data;
    --size;
    switch (pick % 6) {
    case 0:
        fuzzArcPacket(data, size);
        break;
    case 1:
        fuzzArcImage(data, size);
        break;
    case 2: {
        ThresholdTrigger first;
        ThresholdTrigger second;
        fuzzPacket(first, second, data, size);
        break;
    }
    case 3: {
        WaferTrigger first;
        WaferTrigger second;
        fuzzPacket(first, second, data, size);
        break;
    }
    case 4: {
        StepTrigger first;
        StepTrigger second;
        fuzzPacket(first, second, data, size);
        check(first.getNumSteps() >= 0 && first.getNumSteps() <= MAX_TRIG_STEPS);
        break;
    }
    default:
        fuzzName(data, size);
        break;
    }
    return 0;
}
