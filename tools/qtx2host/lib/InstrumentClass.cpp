/*
 * Gives the instrument classes their shared means of reading command values and of adding bytes to
 * a reply within the client's receive buffer. Objects and instance lists are first built in a
 * temporary vector and then pass through putBytes, so one that is too long is refused before any
 * part of it reaches the reply.
 */
#include "qtx2host/lib/InstrumentClass.h"

#include <algorithm>
#include <vector>

#include "marncomm/source/MCSerializable.h"
#include "marncomm/source/MCWire.h"
#include "qtx2host/lib/HostSession.h"
#include "qtx2host/lib/HostState.h"

namespace {

constexpr int FRAME_BYTES = MC_MIN_LENGTH + MC_CHECKWORD_SIZE;

}  // namespace

int InstrumentHostClass::payloadRoom(const HostCall& call)
{
    const int buffer = call.session.connParams().getAttr().attr1;
    // Zero means that the client gave no buffer size.
    if (buffer == 0) {
        return HostReply::MAX_PAYLOAD;
    }
    // A buffer smaller than the frame gives room 0 instead of a negative number.
    return std::clamp(buffer - FRAME_BYTES, 0, HostReply::MAX_PAYLOAD);
}

HostInstrument& InstrumentHostClass::instrument(HostCall& call)
{
    return call.host.instrument();
}

uint8_t InstrumentHostClass::putObject(HostCall& call, MCSerializable& obj)
{
    const int room = payloadRoom(call) - call.reply.payloadLength();
    const int n = obj.size();
    if (n > room) {
        return e_mcerrNoRoom;
    }
    // At least one byte is allocated so that serialize() gets a real address even for an object of
    // size 0.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(n, 1)));
    const int written = obj.serialize(bytes.data(), n);
    if (written <= 0) {
        return e_mcerrNoRoom;
    }
    return putBytes(call, bytes.data(), written);
}

uint8_t InstrumentHostClass::putBytes(HostCall& call, const void* p_bytes, int n)
{
    if (n > payloadRoom(call) - call.reply.payloadLength() || !call.reply.putBytes(p_bytes, n)) {
        return e_mcerrNoRoom;
    }
    return e_mcerrSuccess;
}

uint8_t InstrumentHostClass::putInstances(HostCall& call, const uint8_t* p_insts, int n) const
{
    std::vector<uint8_t> list;
    // The count is one byte, so n must not exceed 255. Instances 1 and 2 of class 52 become the
    // bytes 2, 52, 1, 52, 2.
    list.push_back(static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i) {
        list.push_back(classId());
        list.push_back(p_insts[i]);
    }
    return putBytes(call, list.data(), static_cast<int>(list.size()));
}

bool InstrumentHostClass::readU8(const HostCall& call, uint8_t& out)
{
    // The readers leave out untouched when they fail and ignore surplus bytes.
    if (call.command.payloadLength < 1) {
        return false;
    }
    out = call.command.payload[0];
    return true;
}

bool InstrumentHostClass::readU16(const HostCall& call, uint16_t& out)
{
    if (call.command.payloadLength < 2) {
        return false;
    }
    // The high byte comes first: 0x01 0x02 reads as 258.
    out = getBE16(call.command.payload);
    return true;
}

bool InstrumentHostClass::readU32(const HostCall& call, uint32_t& out)
{
    if (call.command.payloadLength < 4) {
        return false;
    }
    out = getBE32(call.command.payload);
    return true;
}
