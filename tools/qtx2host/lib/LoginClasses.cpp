/*
 * Handles log-in and log-out, the connection parameters and the exchange of identities. createInst
 * takes an instance from HostState and stores it in the session; later connection requests must
 * address that same instance. The client's identity can be set only after log-in, either as a
 * whole or attribute by attribute, and counts as given once it is valid. Two places record a
 * log-in, the host's table of instances and the session, and both must change together. Logging
 * out clears the parameters and the client's identity as well.
 */
#include "qtx2host/lib/LoginClasses.h"

#include <cstring>
#include <iterator>

#include "marncomm/source/MCWire.h"
#include "qtx2host/lib/HostSession.h"
#include "qtx2host/lib/HostState.h"

namespace {

// The field of each connection attribute 1 to 8: a 16-bit or a one-byte member of MCT_Connection.
struct ConnField {
    // Exactly one of the two member pointers is set in each table entry, and the non-null one
    // decides the width.
    uint16_t MCT_Connection::*f16;
    uint8_t MCT_Connection::*f8;

    int width() const { return f16 != nullptr ? 2 : 1; }
};

// The position in the table is the attribute number less 1, so the order matters: attribute 5 is
// entry 4, a 16-bit field.
constexpr ConnField CONN_FIELDS[] = {
    {&MCT_Connection::attr1, nullptr}, {&MCT_Connection::attr2, nullptr}, {nullptr, &MCT_Connection::attr3},
    {nullptr, &MCT_Connection::attr4}, {&MCT_Connection::attr5, nullptr}, {nullptr, &MCT_Connection::attr6},
    {&MCT_Connection::attr7, nullptr}, {nullptr, &MCT_Connection::attr8},
};

// Null for an attribute outside 1 to 8.
const ConnField* connField(uint8_t attr)
{
    // Attribute 0 has to be excluded explicitly, since it would index the entry before the first.
    return attr >= 1 && std::size_t{attr} <= std::size(CONN_FIELDS) ? &CONN_FIELDS[attr - 1] : nullptr;
}

}  // namespace

ConnectionHostClass::ConnectionHostClass() : HostClass(e_mcclsConnection) {}

uint8_t ConnectionHostClass::checkOwnInstance(const HostCall& call)
{
    // A link without a log-in is told so before its instance is looked at. An instance that
    // belongs to another link gets the same answer as one that does not exist, so a link can reach
    // only its own connection.
    if (call.session.connInst() == 0) {
        return e_mcerrNotConnected;
    }
    return call.command.instance() == call.session.connInst() ? e_mcerrSuccess : e_mcerrUnknownInstance;
}

uint8_t ConnectionHostClass::createInst(HostCall& call)
{
    // A new log-in on a link that is logged in already replaces the old one.
    if (call.session.connInst() != 0) {
        // The release comes first because logOut() sets the session's instance to 0, after which
        // the table entry could no longer be found. It also comes before the allocation, so a link
        // can log in again even when all 255 instances are taken: it then gets its own one back.
        call.host.releaseConnInst(call.session.connInst());
        call.session.logOut();
    }
    const uint8_t inst = call.host.allocateConnInst();
    // The session is still logged out at this point, so a refusal leaves nothing to undo.
    if (inst == 0) {
        return e_mcerrConnRejected;
    }
    call.session.setConnInst(inst);
    // The client learns its instance from this reply and has to address it in its later connection
    // requests.
    call.reply.setConnInst(inst);
    call.reply.setInstance(inst);
    return e_mcerrSuccess;
}

uint8_t ConnectionHostClass::destroyInst(HostCall& call)
{
    const uint8_t check = checkOwnInstance(call);
    if (check != e_mcerrSuccess) {
        return check;
    }
    // As in createInst, the table entry is freed while the session still knows its instance.
    call.host.releaseConnInst(call.session.connInst());
    call.session.logOut();
    call.reply.ack();
    return e_mcerrSuccess;
}

uint8_t ConnectionHostClass::setObjCopy(HostCall& call)
{
    const uint8_t check = checkOwnInstance(call);
    if (check != e_mcerrSuccess) {
        return check;
    }
    // Parsing into a temporary keeps the session's present parameters intact when the payload is
    // malformed.
    MCConnectionObj params;
    if (params.deserialize(call.command.payload, call.command.payloadLength) <= 0) {
        return e_mcerrInvalidLength;
    }
    call.session.connParams().copy(params);
    call.session.setHasConnParams(true);
    return e_mcerrSuccess;
}

uint8_t ConnectionHostClass::getObjCopy(HostCall& call)
{
    const uint8_t check = checkOwnInstance(call);
    if (check != e_mcerrSuccess) {
        return check;
    }
    return call.reply.putObject(call.session.connParams());
}

uint8_t ConnectionHostClass::getAttrib(HostCall& call)
{
    const ConnField* field = connField(call.command.id());
    // These checks come before the log-in check, so a class-level request or an unknown attribute
    // gets the same refusal on any link.
    if (call.command.instance() == 0 || field == nullptr) {
        return e_mcerrUnknownAttrib;
    }
    const uint8_t check = checkOwnInstance(call);
    if (check != e_mcerrSuccess) {
        return check;
    }
    MCT_Connection& c = call.session.connParams().record();
    if (field->f16 != nullptr) {
        call.reply.putU16(c.*field->f16);
    } else {
        call.reply.putU8(c.*field->f8);
    }
    return e_mcerrSuccess;
}

uint8_t ConnectionHostClass::setAttrib(HostCall& call)
{
    const ConnField* field = connField(call.command.id());
    if (call.command.instance() == 0 || field == nullptr) {
        return e_mcerrUnknownAttrib;
    }
    const uint8_t check = checkOwnInstance(call);
    if (check != e_mcerrSuccess) {
        return check;
    }
    // A payload longer than the field is accepted and its surplus ignored; a shorter one changes
    // nothing.
    if (call.command.payloadLength < field->width()) {
        return e_mcerrInvalidLength;
    }
    // record() gives the session's own record, so the write takes effect at once. Attribute 1 is
    // the buffer size that InstrumentHostClass::payloadRoom reads, so changing it changes the room
    // of later replies.
    MCT_Connection& c = call.session.connParams().record();
    if (field->f16 != nullptr) {
        c.*field->f16 = getBE16(call.command.payload);
    } else {
        c.*field->f8 = call.command.payload[0];
    }
    // Setting a single attribute is enough to count as having sent parameters; the other fields
    // keep their present values.
    call.session.setHasConnParams(true);
    return e_mcerrSuccess;
}

uint8_t ConnectionHostClass::getInstList(HostCall& call)
{
    // The list covers the instances of all links, not just the caller's. At most 255 can be in
    // use, so the count fits its byte.
    const std::vector<uint8_t> insts = call.host.connInstsInUse();
    call.reply.putU8(static_cast<uint8_t>(insts.size()));
    for (const uint8_t inst : insts) {
        call.reply.putU8(e_mcclsConnection);
        call.reply.putU8(inst);
    }
    return e_mcerrSuccess;
}

IdentityHostClass::IdentityHostClass() : HostClass(e_mcclsIdentity) {}

// Finds the identity that the command addresses, or returns null and puts the reason in refusal.
// The client's identity is this link's own and stays hidden until it has been accepted.
MCIdentityObj* IdentityHostClass::addressed(HostCall& call, uint8_t* refusal)
{
    switch (call.command.instance()) {
    case e_instHost:
        return &call.host.hostIdentity();
    case e_instClient:
        if (!call.session.isIdentified()) {
            *refusal = e_mcerrNotIdentified;
            return nullptr;
        }
        return &call.session.clientIdentity();
    case 0:
        *refusal = e_mcerrUnknownAttrib;
        return nullptr;
    default:
        *refusal = e_mcerrUnknownInstance;
        return nullptr;
    }
}

uint8_t IdentityHostClass::setObjCopy(HostCall& call)
{
    // The host's identity is read-only, and this is answered before the log-in is checked.
    if (call.command.instance() == e_instHost) {
        return e_mcerrNotAllowed;
    }
    if (call.command.instance() != e_instClient) {
        return e_mcerrUnknownInstance;
    }
    if (call.session.connInst() == 0) {
        return e_mcerrNotConnected;
    }
    MCIdentityObj identity;
    if (identity.deserialize(call.command.payload, call.command.payloadLength) <= 0) {
        return e_mcerrInvalidLength;
    }
    // An identity that parses but is not valid is refused here, and one accepted earlier stays in
    // place.
    if (!identity.isValid()) {
        return e_mcerrConnRejected;
    }
    call.session.clientIdentity().copy(identity);
    call.session.setIdentified(true);
    return e_mcerrSuccess;
}

uint8_t IdentityHostClass::getObjCopy(HostCall& call)
{
    uint8_t refusal = e_mcerrUnknownInstance;
    MCIdentityObj* identity = addressed(call, &refusal);
    if (identity == nullptr) {
        // For instance 0 addressed() reports an unknown attribute, which does not suit an object
        // copy, so that code is replaced; other refusals pass through.
        return refusal == e_mcerrUnknownAttrib ? static_cast<uint8_t>(e_mcerrNotAllowed) : refusal;
    }
    return call.reply.putObject(*identity);
}

uint8_t IdentityHostClass::getAttrib(HostCall& call)
{
    const uint8_t attr = call.command.id();
    if (attr < e_mcidentIdWord1 || attr > e_mcidentLast) {
        return e_mcerrUnknownAttrib;
    }
    uint8_t refusal = e_mcerrUnknownInstance;
    MCIdentityObj* identity = addressed(call, &refusal);
    if (identity == nullptr) {
        return refusal;
    }
    // The id was range-checked above, so the default branch below gets just what the named cases
    // leave over, the one-byte field.
    const MCT_Identity& id = identity->getAttr();
    switch (attr) {
    case e_mcidentIdWord1:
        call.reply.putU16(id.idWord1);
        break;
    case e_mcidentIdWord2:
        call.reply.putU16(id.idWord2);
        break;
    case e_mcidentName:
        call.reply.putString(id.name);
        break;
    case e_mcidentVersion:
        call.reply.putU16(id.versionMajor);
        call.reply.putU16(id.versionMinor);
        break;
    case e_mcidentBuild:
        call.reply.putU32(id.build);
        break;
    case e_mcidentIdPair:
        call.reply.putU16(id.idPair1);
        call.reply.putU16(id.idPair2);
        break;
    default:
        call.reply.putU8(id.idByte7);
        break;
    }
    return e_mcerrSuccess;
}

uint8_t IdentityHostClass::setAttrib(HostCall& call)
{
    const uint8_t attr = call.command.id();
    if (call.command.instance() == 0 || attr < e_mcidentIdWord1 || attr > e_mcidentLast) {
        return e_mcerrUnknownAttrib;
    }
    if (call.command.instance() == e_instHost) {
        return e_mcerrNotAllowed;
    }
    if (call.command.instance() != e_instClient) {
        return e_mcerrUnknownInstance;
    }
    if (call.session.connInst() == 0) {
        return e_mcerrNotConnected;
    }
    const uint8_t* p = call.command.payload;
    const int n = call.command.payloadLength;
    // The change is made on a copy of the record, so each early return below leaves the session's
    // identity as it was.
    MCT_Identity id = call.session.clientIdentity().getAttr();
    switch (attr) {
    case e_mcidentIdWord1:
    case e_mcidentIdWord2:
        if (n < 2) {
            return e_mcerrInvalidLength;
        }
        (attr == e_mcidentIdWord1 ? id.idWord1 : id.idWord2) = getBE16(p);
        break;
    case e_mcidentName: {
        // The buffer starts zeroed and is copied whole, so a short name leaves no tail of a longer
        // earlier one.
        char name[MC_IDENTITY_NAME_SIZE] = {};
        if (readString(p, n, name, sizeof(name)) <= 0) {
            return e_mcerrInvalidLength;
        }
        std::memcpy(id.name, name, sizeof(name));
        break;
    }
    case e_mcidentVersion:
    case e_mcidentIdPair:
        // Both attributes are two 16-bit values in a row: the version bytes 0, 2, 0, 5 set major 2
        // and minor 5.
        if (n < 4) {
            return e_mcerrInvalidLength;
        }
        (attr == e_mcidentVersion ? id.versionMajor : id.idPair1) = getBE16(p);
        (attr == e_mcidentVersion ? id.versionMinor : id.idPair2) = getBE16(p + 2);
        break;
    case e_mcidentBuild:
        if (n < 4) {
            return e_mcerrInvalidLength;
        }
        id.build = getBE32(p);
        break;
    default:
        if (n < 1) {
            return e_mcerrInvalidLength;
        }
        id.idByte7 = p[0];
        break;
    }
    call.session.clientIdentity().setAttr(id);
    // Validity is judged afresh after each attribute. A client can thus build up its identity step
    // by step, and a change that makes it invalid withdraws the identified state again.
    call.session.setIdentified(call.session.clientIdentity().isValid());
    return e_mcerrSuccess;
}

uint8_t IdentityHostClass::getInstList(HostCall& call)
{
    // The client's entry is listed under the same condition by which addressed() serves it, so a
    // listed instance can also be read.
    const bool client = call.session.isIdentified();
    call.reply.putU8(static_cast<uint8_t>(client ? 2 : 1));
    call.reply.putU8(e_mcclsIdentity);
    call.reply.putU8(e_instHost);
    if (client) {
        call.reply.putU8(e_mcclsIdentity);
        call.reply.putU8(e_instClient);
    }
    return e_mcerrSuccess;
}
