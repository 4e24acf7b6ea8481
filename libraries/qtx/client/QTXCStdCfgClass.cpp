/*
 * Carries the tracking configuration's attributes between caller values, packets and the local
 * StdCfgObj. Two attributes are whole blocks of records with their own set and read methods; the
 * others are single values whose width comes from valueWidth, which selects the codec and gives
 * the payload length. Every single value passes through a uint32_t into storeValue, so commands
 * and replies update the local object in the same way.
 */
#include "qtx/client/QTXCStdCfgClass.h"

#include <cstring>

#include "marncomm/source/MCPacket.h"

namespace {

// Sizes of the caller's in-memory arrays. The assertions tie them to the wire blocks, 3 x 48 = 144
// and 10 x 20 = 200 bytes, so a member or padding added to a record stops the build.
constexpr int FUNDS_VALUE_SIZE = static_cast<int>(sizeof(StdFundamental)) * StdCfgObj::MAX_FUNDAMENTALS;
constexpr int SEGS_VALUE_SIZE = static_cast<int>(sizeof(StdDeembedSeg)) * StdCfgObj::MAX_DEEMBED_SEGS;
static_assert(FUNDS_VALUE_SIZE == StdCfgObj::FUNDAMENTALS_BLOCK_SIZE,
              "three records make the 144-byte block");
static_assert(SEGS_VALUE_SIZE == StdCfgObj::DEEMBED_BLOCK_SIZE, "ten segments make the 200-byte block");

}  // namespace

QTXCStdCfgClass::QTXCStdCfgClass() : QTXCStdCfgClass(0, e_qtxclsStdCfg) {}

// The instance comes first here, while the base takes the class id first. Both parameters are
// uint8_t, so swapped arguments would still compile. The base gets the address of cfg_ before cfg_
// is constructed and must not use it yet.
QTXCStdCfgClass::QTXCStdCfgClass(uint8_t inst, uint8_t classId) : QTXCConfigClass(classId, &cfg_, inst) {}

QTXCStdCfgClass::~QTXCStdCfgClass() = default;

bool QTXCStdCfgClass::isOwnAttr(uint8_t attr)
{
    return attr >= e_qtxStdCfgNumFunds && attr <= e_qtxStdCfgNumStates;
}

// Gives the bytes of a single value on the wire. The 0 for the two blocks is a marker: callers
// must branch to the block methods first, because their final else would treat a width of 0 as 32
// bits.
int QTXCStdCfgClass::valueWidth(uint8_t attr)
{
    switch (attr) {
    case e_qtxStdCfgDataUpdateRate:
        return 4;
    case e_qtxStdCfgAvgChangePerc:
        return 2;
    case e_qtxStdCfgFunds:
    case e_qtxStdCfgDeembedSegs:
        return 0;
    default:
        return 1;
    }
}

// The narrowing casts lose nothing as long as v was read with the width from valueWidth: the
// two-byte percentage, for one, is at most 65535 and fits uint16_t.
void QTXCStdCfgClass::storeValue(uint8_t attr, uint32_t v)
{
    switch (attr) {
    case e_qtxStdCfgNumFunds:
        cfg_.setNumFundamentals(static_cast<int>(v));
        break;
    case e_qtxStdCfgDataUpdateRate:
        cfg_.setDataUpdateRate(static_cast<int32_t>(v));
        break;
    case e_qtxStdCfgAvgWindow:
        cfg_.setAvgWindow(static_cast<int>(v));
        break;
    case e_qtxStdCfgAvgChangePerc:
        cfg_.setAvgChangePerc(static_cast<uint16_t>(v));
        break;
    case e_qtxStdCfgDeembedOpts:
        cfg_.setDeembedOpts(static_cast<uint8_t>(v));
        break;
    case e_qtxStdCfgNumDeembedSegs:
        cfg_.setNumDeembedSegs(static_cast<int>(v));
        break;
    case e_qtxStdCfgNumStates:
        cfg_.setNumStates(static_cast<int>(v));
        break;
    default:  // attribute 40 is not kept locally
        break;
    }
}

uint8_t QTXCStdCfgClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    // Gets have their own upper limit, separate from the one in isOwnAttr that governs sets and
    // replies; a new attribute has to be considered in both.
    if (inst && attr >= e_qtxStdCfgNumFunds && attr <= e_qtxStdCfgLastGet)
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
    return MCCConfigClass::cmdGetAttrib(cmd, attr, inst);
}

uint8_t QTXCStdCfgClass::setFundamentals(MCPacket& cmd, const void* value, int len)
{
    // The full three records are required, even if fewer are in use. Testing the packet's room
    // here as well means that a packet too small for the block leaves cfg_ unchanged.
    if (value == nullptr || len < FUNDS_VALUE_SIZE ||
        cmd.getMaxPayloadSize() < StdCfgObj::FUNDAMENTALS_BLOCK_SIZE)
        return e_mcerrInvalidLength;
    StdFundamental funds[StdCfgObj::MAX_FUNDAMENTALS];
    std::memcpy(static_cast<void*>(funds), value, sizeof(funds));  // the caller's bytes need not be aligned
    cfg_.setFundamentals(funds, StdCfgObj::MAX_FUNDAMENTALS);
    // The payload is produced from cfg_, not from the caller's bytes, so the records must be
    // stored before this call.
    const int n = cfg_.writeFundamentals(cmd.getPayload(), cmd.getMaxPayloadSize());
    if (n < 1)
        return e_mcerrInvalidLength;
    return this->cmd(cmd, e_mcsvcSetAttrib, e_qtxStdCfgFunds, n, true);
}

uint8_t QTXCStdCfgClass::setDeembedSegs(MCPacket& cmd, const void* value, int len)
{
    // Same rule as for the fundamentals: all ten segments, 200 bytes, and room for them before
    // cfg_ is touched.
    if (value == nullptr || len < SEGS_VALUE_SIZE || cmd.getMaxPayloadSize() < StdCfgObj::DEEMBED_BLOCK_SIZE)
        return e_mcerrInvalidLength;
    StdDeembedSeg segs[StdCfgObj::MAX_DEEMBED_SEGS];
    std::memcpy(static_cast<void*>(segs), value, sizeof(segs));
    cfg_.setDeembedSegs(segs, StdCfgObj::MAX_DEEMBED_SEGS);
    const int n = cfg_.writeDeembedSegs(cmd.getPayload(), cmd.getMaxPayloadSize());
    if (n < 1)
        return e_mcerrInvalidLength;
    return this->cmd(cmd, e_mcsvcSetAttrib, e_qtxStdCfgDeembedSegs, n, true);
}

uint8_t QTXCStdCfgClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (!inst || !isOwnAttr(attr))
        return QTXCConfigClass::cmdSetAttrib(cmd, attr, value, len, inst);
    // Both blocks leave here, so valueWidth below yields only 1, 2 or 4.
    if (attr == e_qtxStdCfgFunds)
        return setFundamentals(cmd, value, len);
    if (attr == e_qtxStdCfgDeembedSegs)
        return setDeembedSegs(cmd, value, len);

    const int width = valueWidth(attr);
    uint32_t v = 0;
    uint8_t code = e_mcerrInvalidLength;
    // Each codec checks the value and the room, writes the payload and hands back the number. For
    // the two-byte percentage, putU16 fills w, v takes it over, and the command is sent with a
    // length of 2.
    if (width == 1) {
        uint8_t b = 0;
        code = putU8(cmd, &b, value, len);
        v = b;
    } else if (width == 2) {
        uint16_t w = 0;
        code = putU16(cmd, &w, value, len);
        v = w;
    } else {
        code = putU32(cmd, &v, value, len);
    }
    if (code != e_mcerrSuccess)
        return code;
    storeValue(attr, v);
    return this->cmd(cmd, e_mcsvcSetAttrib, attr, width, true);
}

uint8_t QTXCStdCfgClass::readFundamentals(MCPacket& resp, void* dst, int dstLen)
{
    // A block needs a dst with room for all records, whereas single values can be read without
    // one. The test comes before cfg_ reads the payload, so a short buffer changes nothing.
    if (dst == nullptr || dstLen < FUNDS_VALUE_SIZE ||
        payloadLength(resp) < StdCfgObj::FUNDAMENTALS_BLOCK_SIZE)
        return e_mcerrNoRoom;
    if (cfg_.readFundamentals(resp.getPayload(), payloadLength(resp)) < 1)
        return e_mcerrNoRoom;
    StdFundamental funds[StdCfgObj::MAX_FUNDAMENTALS];
    const int n = cfg_.getFundamentals(funds, StdCfgObj::MAX_FUNDAMENTALS);
    // Copies only the n records that cfg_ returned: with n = 2 that is 96 bytes, and the rest of
    // dst keeps its contents.
    std::memcpy(dst, static_cast<const void*>(funds), sizeof(StdFundamental) * static_cast<size_t>(n));
    return e_mcerrSuccess;
}

uint8_t QTXCStdCfgClass::readDeembedSegs(MCPacket& resp, void* dst, int dstLen)
{
    if (dst == nullptr || dstLen < SEGS_VALUE_SIZE || payloadLength(resp) < StdCfgObj::DEEMBED_BLOCK_SIZE)
        return e_mcerrNoRoom;
    // cfg_ decodes the payload first; the caller's copy is then taken from cfg_, so both hold the
    // same segments.
    if (cfg_.readDeembedSegs(resp.getPayload(), payloadLength(resp)) < 1)
        return e_mcerrNoRoom;
    StdDeembedSeg segs[StdCfgObj::MAX_DEEMBED_SEGS];
    const int n = cfg_.getDeembedSegs(segs, StdCfgObj::MAX_DEEMBED_SEGS);
    // With n = 4 this copies 80 bytes, although dst had to offer 200.
    std::memcpy(dst, static_cast<const void*>(segs), sizeof(StdDeembedSeg) * static_cast<size_t>(n));
    return e_mcerrSuccess;
}

uint8_t QTXCStdCfgClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    if (!isOwnAttr(attr))
        return QTXCConfigClass::respGetAttrib(resp, attr, dst, dstLen);
    // The reply's header is checked before the payload is read by any of the branches below.
    uint8_t code = checkGetAttribReply(resp);
    if (code != e_mcerrSuccess)
        return code;
    if (attr == e_qtxStdCfgFunds)
        return readFundamentals(resp, dst, dstLen);
    if (attr == e_qtxStdCfgDeembedSegs)
        return readDeembedSegs(resp, dst, dstLen);

    // The same width as in cmdSetAttrib, so a value is read back with the size it was sent with.
    const int width = valueWidth(attr);
    uint32_t v = 0;
    if (width == 1) {
        uint8_t b = 0;
        code = getU8(resp, &b, dst, dstLen);
        v = b;
    } else if (width == 2) {
        uint16_t w = 0;
        code = getU16(resp, &w, dst, dstLen);
        v = w;
    } else {
        code = getU32(resp, &v, dst, dstLen);
    }
    // A short payload or dst leaves the local value as it was.
    if (code == e_mcerrSuccess)
        storeValue(attr, v);
    return code;
}
