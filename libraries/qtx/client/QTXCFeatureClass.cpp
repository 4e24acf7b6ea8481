/*
 * Reads features one at a time into a local FeatureObj and refuses the commands that would change
 * them. A reply to a single attribute is merged: the current record is taken out, one field is
 * replaced, and a new FeatureObj is built from it, so the other fields keep their values. Decoding
 * is finished before the merge starts.
 */
#include "qtx/client/QTXCFeatureClass.h"

#include <bit>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCText.h"
#include "qtx/client/QTXCTypes.h"

QTXCFeatureClass::QTXCFeatureClass() : QTXCFeatureClass(0) {}

// The base is constructed before feature_, so its constructor may keep this address but must not
// use the object yet.
QTXCFeatureClass::QTXCFeatureClass(uint8_t inst) : MCCClass(e_qtxclsFeature, &feature_, inst) {}

QTXCFeatureClass::~QTXCFeatureClass() = default;

uint8_t QTXCFeatureClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (!inst || attr < e_qtxFeatureName || attr > e_qtxFeatureFloatValue)
        return e_mcerrUnknownAttrib;
    return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
}

uint8_t QTXCFeatureClass::cmdSetAttrib(MCPacket&, uint8_t, const void*, int, bool)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCFeatureClass::cmdExecute(MCPacket&, uint8_t, const void*, int, bool)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCFeatureClass::cmdReset(MCPacket&, bool)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCFeatureClass::cmdSetObjCopy(MCPacket&)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCFeatureClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    if (const uint8_t rc = checkInstanceResponse(resp, e_mcsvcGetAttrib); rc != e_mcerrSuccess)
        return rc;

    FeatureAttr rec;
    switch (attr) {
    case e_qtxFeatureName: {
        if (dst == nullptr || dstLen < 1)
            return e_mcerrInvalidParam;
        // The text is decoded into a local buffer first, so an unreadable one returns with
        // feature_ and dst untouched.
        char name[FeatureAttr::NAME_SIZE] = {};
        if (readString(resp.getPayload(), payloadLength(resp), name, FeatureAttr::NAME_SIZE) < 1)
            return e_mcerrNoRoom;
        // Loads the current fields into rec; without this the new object would lose the integer
        // and float values read earlier.
        feature_.getAttr(rec);
        qtxcCopyText(rec.name, FeatureAttr::NAME_SIZE, name);
        feature_ = FeatureObj(rec);
        qtxcCopyText(dst, dstLen, name);
        return e_mcerrSuccess;
    }
    case e_qtxFeatureIntValue:
    case e_qtxFeatureFloatValue: {
        uint32_t v = 0;
        // A short payload or dst ends here, before the merge below.
        const uint8_t code = getU32(resp, &v, dst, dstLen);
        if (code != e_mcerrSuccess)
            return code;
        feature_.getAttr(rec);
        // The float travels as its bit pattern, so it is reinterpreted, not converted: 0x3F800000
        // becomes 1.0, where a numeric conversion would give 1065353216.0.
        if (attr == e_qtxFeatureIntValue)
            rec.intValue = v;
        else
            rec.floatValue = std::bit_cast<float>(v);
        feature_ = FeatureObj(rec);
        return e_mcerrSuccess;
    }
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t QTXCFeatureClass::respSetAttrib(MCPacket& resp, uint8_t)
{
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t QTXCFeatureClass::respExecute(MCPacket&, uint8_t, void*, int)
{
    return e_mcerrNotImplemented;
}
