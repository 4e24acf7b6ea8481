// Fuzzes the readers of the I/O point lists: the packet form of IOPointListObj (deserialize of
// arbitrary bytes), the point line parser (parsePointLine) and the reading of a point's name into its
// parameters (IOPtListFmt::parseName and fromPoint).
//
// Input: the first byte picks the reader (byte modulo 3); the rest is its input. Whatever the bytes, a
// reader stays within them; an accepted packet form writes a form that reads back to itself, and a
// parsed line writes a line that reads back to the same line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "libpnp/source/IOPointListObj.h"
#include "libpnp/source/IOPtListFmt.h"
#include "libpnp/source/QTXPoint.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::vector<uint8_t> packetOf(IOPointListObj& obj)
{
    std::vector<uint8_t> out(static_cast<size_t>(obj.size()));
    const int n = obj.serialize(out.data(), static_cast<int>(out.size()));
    check(n == static_cast<int>(out.size()));
    return out;
}

void fuzzPacket(const uint8_t* data, size_t size)
{
    // A buffer of exactly the input's size, so that a read past its end is caught.
    std::vector<uint8_t> in(data, data + size);
    const int len = static_cast<int>(size);
    IOPointListObj first;
    const int consumed = first.deserialize(in.empty() ? nullptr : in.data(), len);
    check(consumed >= 0 && consumed <= len);
    if (consumed == 0) {
        check(first.getCount() == 0 && first.size() == 2);
        return;
    }
    check(first.getCount() <= IOPointListObj::MAX_LINES);
    const std::vector<uint8_t> once = packetOf(first);
    IOPointListObj second;
    check(second.deserialize(once.data(), static_cast<int>(once.size())) == static_cast<int>(once.size()));
    check(packetOf(second) == once);
}

std::string lineOf(const QTXPoint& point)
{
    char buf[QTXPoint::LINE_BUF_SIZE];
    check(point.writeLine(buf, sizeof(buf)) == buf);
    return buf;
}

void fuzzLine(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<QTXPoint> point(parsePointLine(text.c_str()));
    if (!point) {
        return;
    }
    const std::string once = lineOf(*point);
    std::unique_ptr<QTXPoint> again(parsePointLine(once.c_str()));
    check(again != nullptr && again->getKind() == point->getKind());
    check(lineOf(*again) == once);
    std::unique_ptr<QTXPoint> copy(clonePoint(point.get()));
    check(copy != nullptr && lineOf(*copy) == once);
}

void fuzzName(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    for (int kind = 0; kind < e_ptkCount; ++kind) {
        std::unique_ptr<QTXPoint> point(createQTXPoint(name.c_str(), "", kind));
        IOPtParams params;
        IOPtListFmt::parseName(point.get(), params);
        check(params.harmonic >= 0 && params.harmonic <= 5);
        check(params.spare == 0);
        IOPtListFmt::fromPoint(params, point.get());
        char built[100];
        check(IOPtListFmt::buildName(built, sizeof(built), params) == built);
        IOPtListFmt::toPoint(point.get(), params);
        lineOf(*point);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    switch (data[0] % 3) {
    case 0:
        fuzzPacket(data + 1, size - 1);
        break;
    case 1:
        fuzzLine(data + 1, size - 1);
        break;
    default:
        fuzzName(data + 1, size - 1);
        break;
    }
    return 0;
}
