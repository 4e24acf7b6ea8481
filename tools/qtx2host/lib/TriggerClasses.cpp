/*
 * Answers the attribute, object copy, reset and instance list commands of one trigger class. The
 * class itself holds little more than an instance count: settings and trigger definitions live in
 * the HostInstrument and are fetched anew for each call. Instance 0 addresses the class settings,
 * other numbers address one trigger definition. Handlers that change something check first, write
 * second and call triggersChanged() last, so a refused command leaves the instrument as it was.
 */
#include "qtx2host/lib/TriggerClasses.h"

#include "qtx/client/QTXCTypes.h"
#include "qtx2host/lib/HostInstrument.h"

namespace {

// Reads a definition of the trigger's kind into a fresh object; 1 with the object stored into
// target, or the refusal (10 unreadable, 11 invalid).
template <class T>
uint8_t readDefinition(const HostCall& call, TriggerObj& target)
{
    // Decoding goes into a local object, so a payload that is cut short or fails isValid() never
    // touches the live trigger.
    T incoming;
    if (incoming.deserialize(call.command.payload, call.command.payloadLength) <= 0) {
        return e_mcerrInvalidLength;
    }
    if (!incoming.isValid()) {
        return e_mcerrInvalidData;
    }
    // The cast is unchecked: target must really be a T, which the caller ensures by choosing T
    // from the class id.
    static_cast<T&>(target) = incoming;
    return e_mcerrSuccess;
}

}  // namespace

TriggerHostClass::TriggerHostClass(uint8_t classId, uint8_t numInstances)
    : InstrumentHostClass(classId), numInstances_(numInstances)
{}

uint8_t TriggerHostClass::getAttrib(HostCall& call)
{
    if (call.command.instance() != 0) {
        return e_mcerrUnknownAttrib;
    }
    HostInstrument& ins = instrument(call);
    SimReceiver& rx = ins.receiver();
    // Pumped ahead of the switch, so the state and description below are read from the receiver
    // after this step, not before it.
    rx.pump();
    const HostTriggerSettings& s = *ins.triggerSettings(classId());
    switch (call.command.id()) {
    case e_qtxTrigClsEnabled:
        call.reply.putU8(s.enabled);
        return e_mcerrSuccess;
    case e_qtxTrigClsNumPreTrigDS:
        call.reply.putU32(static_cast<uint32_t>(s.numPreTrigDS));
        return e_mcerrSuccess;
    case e_qtxTrigClsPostTrigTime:
        call.reply.putU32(static_cast<uint32_t>(s.postTrigTimeMs));
        return e_mcerrSuccess;
    case e_qtxTrigClsState:
        call.reply.putU8(rx.triggerState());
        return e_mcerrSuccess;
    case e_qtxTrigClsDescription:
        // A text has no fixed length, so this put is checked and a failure is reported as no room.
        return call.reply.putString(rx.triggerDescription().c_str()) ? e_mcerrSuccess : e_mcerrNoRoom;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t TriggerHostClass::setAttrib(HostCall& call)
{
    if (call.command.instance() != 0) {
        return e_mcerrUnknownAttrib;
    }
    HostInstrument& ins = instrument(call);
    HostTriggerSettings& s = *ins.triggerSettings(classId());
    uint8_t u8 = 0;
    uint32_t u32 = 0;
    switch (call.command.id()) {
    case e_qtxTrigClsEnabled:
        if (!readU8(call, u8)) {
            return e_mcerrInvalidLength;
        }
        // Stored as exactly 0 or 1: a client that writes 5 reads back 1.
        s.enabled = u8 != 0 ? 1 : 0;
        break;
    case e_qtxTrigClsNumPreTrigDS:
    case e_qtxTrigClsPostTrigTime:
        if (!readU32(call, u32)) {
            return e_mcerrInvalidLength;
        }
        // The sign test works on the raw 32 bits: 0x7FFFFFFF is the largest value accepted, while
        // 0xFFFFFFFF becomes -1 and is refused.
        if (static_cast<int32_t>(u32) < 0) {
            return e_mcerrInvalidData;
        }
        (call.command.id() == e_qtxTrigClsNumPreTrigDS ? s.numPreTrigDS : s.postTrigTimeMs) =
            static_cast<int32_t>(u32);
        break;
    case e_qtxTrigClsState:
    case e_qtxTrigClsDescription:
        return e_mcerrNotAllowed;
    default:
        return e_mcerrUnknownAttrib;
    }
    // Reached only by the cases that stored a value, even if it equals the old one.
    ins.triggersChanged();
    return e_mcerrSuccess;
}

uint8_t TriggerHostClass::getObjCopy(HostCall& call)
{
    TriggerObj* p_trig = instrument(call).trigger(classId(), call.command.instance());
    if (p_trig == nullptr) {
        return e_mcerrUnknownInstance;
    }
    return putObject(call, *p_trig);
}

uint8_t TriggerHostClass::setObjCopy(HostCall& call)
{
    HostInstrument& ins = instrument(call);
    TriggerObj* p_trig = ins.trigger(classId(), call.command.instance());
    if (p_trig == nullptr) {
        return e_mcerrUnknownInstance;
    }
    uint8_t code = e_mcerrSuccess;
    // The type picked here must match the object that trigger() returned for this class id; any id
    // other than the first two is handled as a step trigger.
    switch (classId()) {
    case e_qtxclsThresholdTrigger:
        code = readDefinition<ThresholdTrigger>(call, *p_trig);
        break;
    case e_qtxclsWaferTrigger:
        code = readDefinition<WaferTrigger>(call, *p_trig);
        break;
    default:
        code = readDefinition<StepTrigger>(call, *p_trig);
        break;
    }
    if (code == e_mcerrSuccess) {
        ins.triggersChanged();
    }
    return code;
}

uint8_t TriggerHostClass::reset(HostCall& call)
{
    HostInstrument& ins = instrument(call);
    const uint8_t inst = call.command.instance();
    if (inst == 0) {
        *ins.triggerSettings(classId()) = HostTriggerSettings{};
    } else {
        TriggerObj* p_trig = ins.trigger(classId(), inst);
        if (p_trig == nullptr) {
            return e_mcerrUnknownInstance;
        }
        p_trig->setDefaults();
    }
    // Both kinds of reset end here; an unknown instance has already returned without a
    // notification.
    ins.triggersChanged();
    return e_mcerrSuccess;
}

uint8_t TriggerHostClass::getInstList(HostCall& call)
{
    // Numbering starts at 1 because 0 addresses the class. A count of 1 lists {1}, a count of 3
    // lists {1, 2, 3}. Loop and length share the cap of 3, so a larger count neither overruns the
    // array nor sends unfilled slots.
    uint8_t insts[3];
    for (uint8_t i = 0; i < numInstances_ && i < 3; ++i) {
        insts[i] = static_cast<uint8_t>(i + 1);
    }
    return putInstances(call, insts, numInstances_ < 3 ? numInstances_ : 3);
}
