/*
 * Answers requests to the supervisor class by turning them into calls on the host's shared
 * instrument and its simulated receiver. Attribute reads, writes and functions first refuse a
 * non-zero instance, then choose by id, and the returned code tells the outcome. A client sets a
 * run mode first and then starts, since start takes its setup from the stored mode. The caller's
 * link goes along where the receiver's answer or action depends on the client.
 */
#include "qtx2host/lib/SupervisorClass.h"

#include <string>

#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostSession.h"

namespace {

// Checked before a mode is stored, so start only has to rule out RUN_NONE.
bool isRunMode(uint8_t mode)
{
    return mode == SimReceiver::RUN_NONE || mode == SimReceiver::RUN_SWEEP ||
           mode == SimReceiver::RUN_TRACKING || mode == SimReceiver::RUN_TD;
}

}  // namespace

SupervisorHostClass::SupervisorHostClass() : InstrumentHostClass(e_mcclsSupervisor) {}

uint8_t SupervisorHostClass::getAttrib(HostCall& call)
{
    if (call.command.instance() != 0) {
        return e_mcerrNotImplemented;
    }
    HostInstrument& ins = instrument(call);
    SimReceiver& rx = ins.receiver();
    rx.pump();
    switch (call.command.id()) {
    case e_mccsupRunMode:
        call.reply.putU8(ins.runMode());
        return e_mcerrSuccess;
    case e_mccsupIsRunning:
        call.reply.putU8(rx.isRunning() ? 1 : 0);
        return e_mcerrSuccess;
    case e_mccsupStatus:
        call.reply.putU32(rx.status(call.session.link()));
        return e_mcerrSuccess;
    case e_mccsupWarning:
        call.reply.putU32(rx.readWarning(call.session.link()));
        return e_mcerrSuccess;
    case e_mccsupError:
        call.reply.putU32(rx.error());
        return e_mcerrSuccess;
    default:
        // A function's id is known but not readable: 6 gives e_mcerrNotAllowed, 10 gives
        // e_mcerrUnknownAttrib.
        return call.command.id() >= e_mccsupFnStart && call.command.id() <= e_mccsupLast
                   ? e_mcerrNotAllowed
                   : e_mcerrUnknownAttrib;
    }
}

uint8_t SupervisorHostClass::setAttrib(HostCall& call)
{
    if (call.command.instance() != 0) {
        return e_mcerrNotImplemented;
    }
    const uint8_t id = call.command.id();
    if (id != e_mccsupRunMode) {
        return id >= e_mccsupIsRunning && id <= e_mccsupLast ? e_mcerrNotAllowed : e_mcerrUnknownAttrib;
    }
    uint8_t mode = 0;
    // A missing byte and a bad value get different codes; either way the stored mode stays as it
    // was.
    if (!readU8(call, mode)) {
        return e_mcerrInvalidLength;
    }
    if (!isRunMode(mode)) {
        return e_mcerrInvalidData;
    }
    instrument(call).setRunMode(mode);
    return e_mcerrSuccess;
}

uint8_t SupervisorHostClass::execute(HostCall& call)
{
    if (call.command.instance() != 0) {
        return e_mcerrNotImplemented;
    }
    HostInstrument& ins = instrument(call);
    SimReceiver& rx = ins.receiver();
    uint8_t v = 0;
    switch (call.command.id()) {
    case e_mccsupFnStart:
        // A running receiver is no obstacle here: a second start reaches the receiver again with a
        // fresh setup.
        if (ins.runMode() == SimReceiver::RUN_NONE) {
            return e_mcerrNotAllowed;
        }
        rx.start(ins.runSetup(ins.runMode()), call.session.link());
        ins.debug(1, "supervisor: started in run mode " + std::to_string(ins.runMode()));
        return e_mcerrSuccess;
    case e_mccsupFnStop:
        rx.stop(call.session.link());
        ins.debug(1, "supervisor: stopped");
        return e_mcerrSuccess;
    case e_mccsupFn8:
        // Without the byte nothing is kept or cleared.
        if (!readU8(call, v)) {
            return e_mcerrInvalidParam;
        }
        ins.setSupervisorFn8(v);
        rx.pump();
        rx.clearWarning(v, call.session.link());
        return e_mcerrSuccess;
    case e_mccsupFnClearStatus:
        rx.pump();
        // Takes no link, unlike clearWarning, so the clearing is not limited to the caller.
        rx.clearStatus();
        return e_mcerrSuccess;
    default:
        return call.command.id() >= e_mccsupRunMode && call.command.id() <= e_mccsupError
                   ? e_mcerrNotAllowed
                   : e_mcerrUnknownAttrib;
    }
}

uint8_t SupervisorHostClass::reset(HostCall& call)
{
    HostInstrument& ins = instrument(call);
    ins.receiver().stop(call.session.link());
    ins.receiver().clearStatus();
    // After this, start is refused until a client sets a mode again.
    ins.setRunMode(SimReceiver::RUN_NONE);
    return e_mcerrSuccess;
}

uint8_t SupervisorHostClass::getInstList(HostCall& call)
{
    // No instances exist, hence the null list with count 0.
    return putInstances(call, nullptr, 0);
}
