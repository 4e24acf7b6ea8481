/*
 * Answers requests for component information, features and the debug channel out of the shared
 * HostInstrument; the handlers keep no state themselves. Each getter checks the instance before
 * the attribute id, so a request wrong in both is refused for its instance. Answers are appended
 * to call.reply, while the returned code tells whether the request succeeded. Object copies,
 * instance lists and debug text go through the base class helpers, which hold them to the client's
 * buffer.
 */
#include "qtx2host/lib/InfoClasses.h"

#include <algorithm>
#include <bit>
#include <string>

#include "qtx/client/QTXCTypes.h"
#include "qtx2host/lib/HostInstrument.h"

// --- component information ---

ComponentInfoHostClass::ComponentInfoHostClass() : InstrumentHostClass(e_qtxclsComponentInfo) {}

uint8_t ComponentInfoHostClass::getAttrib(HostCall& call)
{
    // Instance 0 addresses the class itself, which has no attributes here, so the refusal names
    // the attribute and not the instance.
    if (call.command.instance() == 0) {
        return e_mcerrUnknownAttrib;
    }
    ComponentInfoObj* p_info = instrument(call).componentInfo(call.command.instance());
    if (p_info == nullptr) {
        return e_mcerrUnknownInstance;
    }
    const uint8_t id = call.command.id();
    // The range tests rely on the three text ids, and likewise the three value ids, being
    // consecutive.
    if (id >= e_qtxCompInfoName && id <= e_qtxCompInfoText3) {
        char text[ComponentInfoAttr::TEXT_SIZE] = {};
        p_info->getText(id, text, sizeof(text));
        return call.reply.putString(text) ? e_mcerrSuccess : e_mcerrNoRoom;
    }
    if (id >= e_qtxCompInfoValue1 && id <= e_qtxCompInfoValue3) {
        // getText takes the attribute id as it is, but getValue takes a position counted from 1:
        // attribute 4 less the last text id, 3, asks for value 1.
        call.reply.putU32(p_info->getValue(id - e_qtxCompInfoText3));
        return e_mcerrSuccess;
    }
    return e_mcerrUnknownAttrib;
}

uint8_t ComponentInfoHostClass::setAttrib(HostCall&)
{
    return e_mcerrNotAllowed;
}

uint8_t ComponentInfoHostClass::getObjCopy(HostCall& call)
{
    ComponentInfoObj* p_info = instrument(call).componentInfo(call.command.instance());
    if (p_info == nullptr) {
        return e_mcerrUnknownInstance;
    }
    return putObject(call, *p_info);
}

uint8_t ComponentInfoHostClass::setObjCopy(HostCall&)
{
    return e_mcerrNotAllowed;
}

uint8_t ComponentInfoHostClass::getInstList(HostCall& call)
{
    // The list is fixed, so a change to NUM_COMPONENTS needs a matching change here.
    const uint8_t insts[HostInstrument::NUM_COMPONENTS] = {1, 2, 3};
    return putInstances(call, insts, HostInstrument::NUM_COMPONENTS);
}

// --- features ---

FeatureHostClass::FeatureHostClass() : InstrumentHostClass(e_qtxclsFeature) {}

uint8_t FeatureHostClass::getAttrib(HostCall& call)
{
    if (call.command.instance() == 0) {
        return e_mcerrUnknownAttrib;
    }
    FeatureObj feature;
    // The feature is filled into a local object, and a false result means that the instance does
    // not exist.
    if (!instrument(call).feature(call.command.instance(), feature)) {
        return e_mcerrUnknownInstance;
    }
    switch (call.command.id()) {
    case e_qtxFeatureName:
        return call.reply.putString(feature.getName()) ? e_mcerrSuccess : e_mcerrNoRoom;
    case e_qtxFeatureIntValue:
        call.reply.putU32(feature.getIntValue());
        return e_mcerrSuccess;
    case e_qtxFeatureFloatValue:
        // The float travels as its raw bits in a 32-bit field, not converted to an integer: 1.0 is
        // sent as 0x3F800000.
        call.reply.putU32(std::bit_cast<uint32_t>(feature.getFloatValue()));
        return e_mcerrSuccess;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t FeatureHostClass::setAttrib(HostCall&)
{
    return e_mcerrNotAllowed;
}

uint8_t FeatureHostClass::getObjCopy(HostCall& call)
{
    FeatureObj feature;
    if (!instrument(call).feature(call.command.instance(), feature)) {
        return e_mcerrUnknownInstance;
    }
    return putObject(call, feature);
}

uint8_t FeatureHostClass::setObjCopy(HostCall&)
{
    return e_mcerrNotAllowed;
}

uint8_t FeatureHostClass::getInstList(HostCall& call)
{
    uint8_t insts[255];
    // Both the count and the instance numbers are single bytes on the wire, so the list stops at
    // 255, which is also the size of the array.
    const int n = std::min(instrument(call).numFeatures(), 255);
    for (int i = 0; i < n; ++i) {
        insts[i] = static_cast<uint8_t>(i + 1);
    }
    return putInstances(call, insts, n);
}

// --- debug ---

DebugHostClass::DebugHostClass() : InstrumentHostClass(e_qtxclsDebug) {}

uint8_t DebugHostClass::getAttrib(HostCall& call)
{
    // The debug channel exists at class level only, the reverse of the two classes above, so here
    // instance 0 is the valid one.
    if (call.command.instance() != 0) {
        return e_mcerrUnknownInstance;
    }
    HostInstrument& ins = instrument(call);
    switch (call.command.id()) {
    case e_qtxDbgClsAttr1:
        call.reply.putU8(ins.debugAttr1());
        return e_mcerrSuccess;
    case e_qtxDbgClsLevel:
        call.reply.putU8(ins.debugLevel());
        return e_mcerrSuccess;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t DebugHostClass::setAttrib(HostCall& call)
{
    if (call.command.instance() != 0) {
        return e_mcerrUnknownInstance;
    }
    const uint8_t id = call.command.id();
    // The id is checked before the payload is read, so an unknown attribute is reported as such
    // even when the request carries no value.
    if (id != e_qtxDbgClsAttr1 && id != e_qtxDbgClsLevel) {
        return e_mcerrUnknownAttrib;
    }
    uint8_t v = 0;
    if (!readU8(call, v)) {
        return e_mcerrInvalidLength;
    }
    HostInstrument& ins = instrument(call);
    if (id == e_qtxDbgClsAttr1) {
        ins.setDebugAttr1(v);
    } else {
        ins.setDebugLevel(v);
        // The message is issued after the level is stored, so the new level is already in force
        // for it.
        ins.debug(1, "debug level " + std::to_string(v));
    }
    return e_mcerrSuccess;
}

uint8_t DebugHostClass::execute(HostCall& call)
{
    if (call.command.instance() != 0) {
        return e_mcerrUnknownInstance;
    }
    if (call.command.id() != e_qtxDbgClsFnGetData) {
        return e_mcerrUnknownAttrib;
    }
    uint16_t limit = 0;
    if (!readU16(call, limit)) {
        return e_mcerrInvalidParam;
    }
    // Whatever the reply already holds counts against the room.
    const int room = payloadRoom(call) - call.reply.payloadLength();
    // The smaller of the client's limit and the room is requested, so that the text fits the
    // reply: a limit of 500 with 200 bytes of room asks for 200.
    const std::string text = instrument(call).takeDebugText(limit < room ? limit : room);
    return putBytes(call, text.data(), static_cast<int>(text.size()));
}

uint8_t DebugHostClass::getInstList(HostCall& call)
{
    // With a count of 0 the null pointer is never read, and the reply is a single zero byte.
    return putInstances(call, nullptr, 0);
}
