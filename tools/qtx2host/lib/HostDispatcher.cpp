/*
 * Turns one received packet into at most one reply: framing and type are checked first, then
 * connection, service and class under the host's lock, and the class found runs the command.
 * Handlers share the session and may log the link in or out, so the connection instance is
 * compared before and after the call to notice a log-in that ended. A closing link goes through
 * endSession, which tells the classes too.
 */
#include "qtx2host/lib/HostDispatcher.h"

#include <algorithm>
#include <cstring>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCTypes.h"
#include "marncomm/source/MCWire.h"
#include "qtx2host/lib/HostCall.h"
#include "qtx2host/lib/HostClass.h"
#include "qtx2host/lib/HostSession.h"
#include "qtx2host/lib/HostState.h"

bool HostDispatcher::isCommand(const uint8_t* wire, int wireLen)
{
    const int typeAt = static_cast<int>(MC_LENGTH_SIZE) + static_cast<int>(e_mchdrType);
    return wireLen > typeAt && wire[typeAt] == e_mcpktCommand;
}

MCPacket* HostDispatcher::handle(HostSession& session, const uint8_t* wire, int wireLen, HostReply& reply)
{
    HostCommand cmd;
    const int length = wireLen >= MC_LENGTH_SIZE ? getBE16(wire) : 0;
    // The header is copied before any check, as far as it came, because the NAK for a short packet
    // is built from cmd as well.
    const int headerBytes = std::clamp(wireLen - MC_LENGTH_SIZE, 0, static_cast<int>(MC_HEADER_SIZE));
    std::memcpy(cmd.header, wire + MC_LENGTH_SIZE, static_cast<size_t>(headerBytes));
    if (length < MC_MIN_LENGTH || wireLen != length + MC_CHECKWORD_SIZE) {
        return &reply.assembleNAK(cmd, e_mcerrInvalidLength);
    }
    switch (cmd.type()) {
    case e_mcpktCommand:
        break;
    case e_mcpktNAK:
    case e_mcpktACK:
    case e_mcpktReply:
    case e_mcpktHeartbeat:
    case e_mcpktDataPush:
        return nullptr;
    default:
        return &reply.assembleNAK(cmd, e_mcerrUnknownMsgID);
    }
    // The length field counts itself but not the check word: with length 8 the check word is bytes
    // 8 and 9 of 10, and the payload is empty.
    if (getBE16(wire + length) != 0) {
        return &reply.assembleNAK(cmd, e_mcerrCorruptData);
    }
    cmd.payload = wire + MC_MIN_LENGTH;
    cmd.payloadLength = length - MC_MIN_LENGTH;

    CriticalSectionGuard guard(state_.lock());
    if (cmd.connInst() != 0 && cmd.connInst() != session.connInst()) {
        return &reply.assembleNAK(cmd, e_mcerrUnknownConnInst);
    }
    if (cmd.service() < e_mcsvcGetAttrib || cmd.service() > e_mcsvcGetInstList) {
        return &reply.assembleNAK(cmd, e_mcerrUnknownService);
    }
    HostClass* cls = classes_.find(cmd.classId());
    if (cls == nullptr) {
        return &reply.assembleNAK(cmd, e_mcerrUnknownClass);
    }
    // Kept by value, since the handler may change the session's instance.
    const uint8_t connBefore = session.connInst();
    reply.begin(cmd, connBefore);
    HostCall call{cmd, reply, session, state_};
    const uint8_t code = cls->dispatch(call);
    if (connBefore != 0 && session.connInst() != connBefore) {
        // The log-in ended (log-out, or a new log-in on the same link).
        for (HostClass* c : classes_.all()) {
            c->sessionEnded(session);
        }
    }
    if (code != e_mcerrSuccess) {
        return &reply.assembleNAK(cmd, code);
    }
    return &reply.assemble();
}

void HostDispatcher::endSession(HostSession& session)
{
    CriticalSectionGuard guard(state_.lock());
    // The instance is read from the session here, so logOut has to come last.
    if (session.connInst() != 0) {
        state_.releaseConnInst(session.connInst());
    }
    for (HostClass* c : classes_.all()) {
        c->sessionEnded(session);
    }
    session.logOut();
}
