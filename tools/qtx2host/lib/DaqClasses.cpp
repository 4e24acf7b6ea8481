/*
 * Answers attribute, function and instance-list commands for data-acquisition classes whose
 * datasets sit in a SimReceiver. Instance 0 goes to the class-level record, which belongs to the
 * instrument and not to this object, so DaqHostClass objects on the same instrument share it.
 * Other instances are looked up in instances_ to get the queue they serve. getAttrib and execute
 * pump the receiver first, then count, take or clear data for the link that sent the command.
 * getOne and getBatch rely on that pump and fit their replies to the room left.
 */
#include "qtx2host/lib/DaqClasses.h"

#include <algorithm>
#include <string>
#include <utility>

#include "qtx/client/QTXCTypes.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostSession.h"

namespace {

// The batch reply carries its count in a single byte, so a larger batch could not be described to
// the client.
constexpr int MAX_BATCH = 255;

// Values accepted for the active data instance: 0, or one of the instances that
// registerHostClasses gives the e_mcclsDAQ class. 1 and 4 are refused. The two lists have to be
// kept in step by hand.
bool isDataInstance(uint8_t inst)
{
    return inst == 0 || inst == 2 || inst == 3 || inst == 5;
}

}  // namespace

DaqHostClass::DaqHostClass(uint8_t classId, std::vector<Instance> instances)
    : InstrumentHostClass(classId), instances_(std::move(instances))
{}

// Linear search; with a duplicate number the first entry wins. The pointer refers into instances_,
// which stays unchanged after construction, so handlers may keep it for the length of a call.
const DaqHostClass::Instance* DaqHostClass::find(uint8_t inst) const
{
    for (const Instance& i : instances_) {
        if (i.inst == inst) {
            return &i;
        }
    }
    return nullptr;
}

uint8_t DaqHostClass::getAttrib(HostCall& call)
{
    SimReceiver& rx = instrument(call).receiver();
    // Pumped before the instance is even looked at, because the dataset count and the class-level
    // status below both come from the receiver.
    rx.pump();
    const uint8_t inst = call.command.instance();
    if (inst == 0) {
        return getClassAttrib(call);
    }
    const Instance* p_inst = find(inst);
    if (p_inst == nullptr) {
        return e_mcerrUnknownInstance;
    }
    switch (call.command.id()) {
    case e_mcidaqNumDatasets:
        // Clamped before the cast so that a large count saturates instead of wrapping: 70000 is
        // reported as 65535, where a bare cast would give 4464.
        call.reply.putU16(
            static_cast<uint16_t>(std::min(rx.countFor(p_inst->queue, call.session.link()), 0xFFFF)));
        return e_mcerrSuccess;
    case e_mcidaqInstAttr2:
        call.reply.putU16(static_cast<uint16_t>(SimReceiver::capacity(p_inst->queue)));
        return e_mcerrSuccess;
    default:
        // Known ids that have no readable value here are refused as not allowed; ids past the last
        // one are unknown.
        return call.command.id() <= e_mcidaqLast ? e_mcerrNotAllowed : e_mcerrUnknownAttrib;
    }
}

uint8_t DaqHostClass::getClassAttrib(HostCall& call)
{
    HostInstrument& ins = instrument(call);
    const HostDaqClassRecord& rec = ins.daqClass();
    switch (call.command.id()) {
    case e_mccdaqActiveDataInst:
        call.reply.putU8(rec.activeDataInst);
        return e_mcerrSuccess;
    case e_mccdaqClassAttr2:
        call.reply.putU16(rec.classAttr2);
        return e_mcerrSuccess;
    case e_mccdaqMethod:
        call.reply.putU8(rec.method);
        return e_mcerrSuccess;
    case e_mccdaqSamplePeriod:
        call.reply.putU32(rec.samplePeriodMs);
        return e_mcerrSuccess;
    case e_mccdaqStatus:
        // Status is asked for per link, so two clients can read different values at the same
        // moment, unlike the record's other attributes.
        call.reply.putU32(ins.receiver().daqStatus(call.session.link()));
        return e_mcerrSuccess;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t DaqHostClass::setAttrib(HostCall& call)
{
    const uint8_t inst = call.command.instance();
    if (inst == 0) {
        return setClassAttrib(call);
    }
    if (find(inst) == nullptr) {
        return e_mcerrUnknownInstance;
    }
    // An instance has nothing writable, so the choice is only between the two refusals: 1 to
    // e_mcidaqLast exist but are not allowed, while 0 and anything higher are unknown.
    return call.command.id() >= 1 && call.command.id() <= e_mcidaqLast ? e_mcerrNotAllowed
                                                                       : e_mcerrUnknownAttrib;
}

// Each value is read into a local and checked before the record is touched, so a refused command
// leaves the old setting in place.
uint8_t DaqHostClass::setClassAttrib(HostCall& call)
{
    HostDaqClassRecord& rec = instrument(call).daqClass();
    uint8_t u8 = 0;
    uint32_t u32 = 0;
    switch (call.command.id()) {
    case e_mccdaqActiveDataInst:
        if (!readU8(call, u8)) {
            return e_mcerrInvalidLength;
        }
        // Length is checked before content: a missing byte gives the length error, a present byte
        // such as 4 gives the data error.
        if (!isDataInstance(u8)) {
            return e_mcerrInvalidData;
        }
        rec.activeDataInst = u8;
        return e_mcerrSuccess;
    case e_mccdaqMethod:
        if (!readU8(call, u8)) {
            return e_mcerrInvalidLength;
        }
        rec.method = u8;
        return e_mcerrSuccess;
    case e_mccdaqSamplePeriod:
        if (!readU32(call, u32)) {
            return e_mcerrInvalidLength;
        }
        rec.samplePeriodMs = u32;
        return e_mcerrSuccess;
    case e_mccdaqClassAttr2:
    case e_mccdaqStatus:
        return e_mcerrNotAllowed;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t DaqHostClass::execute(HostCall& call)
{
    const uint8_t inst = call.command.instance();
    if (inst == 0) {
        return e_mcerrNotImplemented;
    }
    const Instance* p_inst = find(inst);
    if (p_inst == nullptr) {
        return e_mcerrUnknownInstance;
    }
    SimReceiver& rx = instrument(call).receiver();
    rx.pump();
    const SimQueue q = p_inst->queue;
    switch (call.command.id()) {
    case e_mcidaqFn3:
        // Only the length of the parameter is looked at; its bytes are not read.
        return call.command.payloadLength >= 3 ? e_mcerrSuccess : e_mcerrInvalidParam;
    case e_mcidaqFnGetNextDataset:
        return getOne(call, q, false);
    case e_mcidaqFnGetLastDataset:
        return getOne(call, q, true);
    case e_mcidaqFnGetDatasets:
        return getBatch(call, q);
    case e_mcidaqFn7:
        // Trigger datasets have a queue of their own, reached only through this function on a
        // tracking instance. For other queues this is the same as e_mcidaqFnGetDatasets.
        return getBatch(call, q == SimQueue::Tracking ? SimQueue::Triggered : q);
    case e_mcidaqFnClear:
        rx.clear(q, call.session.link());
        // The tracking instance fronts two queues, so both are emptied; otherwise old trigger
        // datasets would still come out through function 7 after a clear.
        if (q == SimQueue::Tracking) {
            rx.clear(SimQueue::Triggered, call.session.link());
        }
        return e_mcerrSuccess;
    case 1:
    case 2:
        return e_mcerrNotAllowed;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t DaqHostClass::getOne(HostCall& call, SimQueue q, bool newest)
{
    SimReceiver& rx = instrument(call).receiver();
    const int size = newest ? rx.backSize(q, call.session.link()) : rx.frontSize(q, call.session.link());
    // A negative size means there is no dataset, which keeps it apart from a size of zero.
    if (size < 0) {
        return e_mcerrNoData;
    }
    // Must come before takeNext, which removes the dataset: refusing afterwards would lose it,
    // while refusing here lets the client retry with more room.
    if (size > payloadRoom(call) - call.reply.payloadLength()) {
        return e_mcerrNoRoom;
    }
    std::vector<uint8_t> bytes;
    if (newest) {
        rx.peekLast(q, bytes, call.session.link());
    } else {
        rx.takeNext(q, bytes, call.session.link());
    }
    return putBytes(call, bytes.data(), static_cast<int>(bytes.size()));
}

uint8_t DaqHostClass::getBatch(HostCall& call, SimQueue q)
{
    uint16_t wanted = 0;
    if (!readU16(call, wanted)) {
        return e_mcerrInvalidParam;
    }
    // One byte is set aside for the count. With room for 100 bytes and an empty reply, 99 remain
    // for datasets.
    const int room = payloadRoom(call) - call.reply.payloadLength() - 1;
    if (room < 0) {
        return e_mcerrNoRoom;
    }
    SimReceiver& rx = instrument(call).receiver();
    std::vector<uint8_t> bytes;
    // Placeholder for the count, which is known only after takeBatch has added the datasets behind
    // it.
    bytes.push_back(0);
    // A request for 300 is cut to 255 here; the room may end the batch sooner. The count sent is
    // the number really taken.
    const int n = rx.takeBatch(q, std::min<int>(wanted, MAX_BATCH), room, bytes, call.session.link());
    bytes[0] = static_cast<uint8_t>(n);
    if (n > 0) {
        instrument(call).debug(2, "DAQ " + std::to_string(classId()) + ": " + std::to_string(n) +
                                      " datasets sent");
    }
    return putBytes(call, bytes.data(), static_cast<int>(bytes.size()));
}

uint8_t DaqHostClass::getInstList(HostCall& call)
{
    std::vector<uint8_t> insts;
    for (const Instance& i : instances_) {
        insts.push_back(i.inst);
    }
    return putInstances(call, insts.data(), static_cast<int>(insts.size()));
}
