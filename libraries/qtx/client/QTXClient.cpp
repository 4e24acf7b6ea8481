/*
 * Logs in to the host, reads the host's identity, logs out, and carries single command and reply
 * pairs over the link. The protocol classes build a command, exchange sends it through transact,
 * and the same classes then decode the reply. transact completes the packet, discards old input,
 * sends, and waits for the matching reply, which verifyResponse checks. The connection instances
 * held in conn_ and identity_ record how far the log-in got, and every log-in or disconnect resets
 * them.
 */
#include "qtx/client/QTXClient.h"

#include <cstdio>

#include "common/io/IOExc.h"
#include "marncomm/source/MCDataIntegrity.h"
#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCPacketAsm.h"
#include "marncomm/source/MCTypes.h"
#include "qtx/io/LinkDeadline.h"
#include "qtx/io/QTXCInt.h"

namespace {

// Packet buffers of the log-in steps.
constexpr int kLoginCommandSize = 110;
constexpr int kLoginResponseSize = 20;
constexpr int kSmallPacketSize = 20;
// Room for the largest identity form (a 255-character name: 273 payload bytes) and its frame.
constexpr int kIdentityResponseSize = 300;

}  // namespace

QTXClient::QTXClient(QTXCInt* link) : p_qtx_(link), conn_(), identity_() {}

QTXClient::QTXClient(QTXCInt* link, const MCT_Identity& identity) : QTXClient(link)
{
    setIdentity(identity);
}

QTXClient::~QTXClient() = default;

void QTXClient::setIdentity(const MCT_Identity& identity)
{
    identity_.getIdentityObj().setAttr(identity);
}

void QTXClient::getIdentity(MCT_Identity& out)
{
    out = identity_.getIdentityObj().getAttr();
}

uint8_t QTXClient::connect(const MCT_Connection& params)
{
    conn_.getConnectionObj().setAttr(params);
    return logIn();
}

void QTXClient::getConnParams(MCT_Connection& out)
{
    out = conn_.getConnectionObj().getAttr();
}

uint8_t QTXClient::getConnInstance()
{
    return conn_.getConnInst();
}

bool QTXClient::isConnected()
{
    // conn_ gets its instance after the first log-in step and identity_ only after the last, so a
    // log-in that stopped halfway does not count as connected.
    return p_qtx_ != nullptr && p_qtx_->isOpen() && conn_.getConnInst() != 0 && identity_.getConnInst() != 0;
}

// Three exchanges in fixed order: create the connection instance, send the connection object, send
// the identity. A failure in the second leaves conn_ with its instance, so a later disconnect can
// still destroy it on the host.
uint8_t QTXClient::logIn()
{
    uint8_t cmdBuf[kLoginCommandSize] = {};
    uint8_t respBuf[kLoginResponseSize] = {};
    MCPacket cmd(cmdBuf, sizeof cmdBuf);
    MCPacket resp(respBuf, sizeof respBuf);
    uint8_t nak = 0;

    // A new log-in starts from no connection instance, so that finishPacket fills in the new one.
    conn_.setConnInst(0);
    identity_.setConnInst(0);

    // The command is built while the arguments are evaluated, before exchange runs; if building
    // fails, exchange returns that code and sends nothing.
    uint8_t result = exchange(cmd, resp, conn_.cmdCreateInst(cmd, 0, 0), &nak);
    if (result != e_mcerrSuccess)
        return result;
    uint8_t inst = 0;
    result = conn_.respCreateInst(resp, &inst);
    if (result != e_mcerrSuccess)
        return result;
    // Instance 0 stands for "not logged in": a host that hands it out has not logged us in.
    if (inst == 0)
        return e_mcerrInvalidData;
    conn_.setInstID(inst);
    // From here finishPacket has a non-zero connection instance to put into the commands that
    // follow.
    conn_.setConnInst(inst);

    result = exchange(cmd, resp, conn_.cmdSetObjCopy(cmd), &nak);
    if (result != e_mcerrSuccess)
        return result;
    result = conn_.respSetObjCopy(resp);
    if (result != e_mcerrSuccess)
        return result;

    identity_.setInstID(CLIENT_IDENTITY_INST);
    result = exchange(cmd, resp, identity_.cmdSetObjCopy(cmd), &nak);
    if (result != e_mcerrSuccess) {
        // nak is non-zero only when the host itself answered, so a local failure cannot be
        // mistaken for a rejection. After a rejection the instance is dropped, and disconnect will
        // send no destroy command for it.
        if (nak == e_mcerrConnRejected) {
            conn_.setConnInst(0);
            identity_.setConnInst(0);
        }
        return result;
    }
    result = identity_.respSetObjCopy(resp);
    if (result != e_mcerrSuccess)
        return result;
    // Set last, because this is what turns isConnected true.
    identity_.setConnInst(inst);
    return e_mcerrSuccess;
}

uint8_t QTXClient::getHostIdentity(MCT_Identity& out)
{
    // A separate object receives the host's identity, so the client's own in identity_ is not
    // overwritten. out is assigned only after the decoded identity passes isValid; on any failure
    // it keeps its old content.
    MCCIdentityClass host(HOST_IDENTITY_INST);
    host.setConnInst(getConnInstance());
    uint8_t cmdBuf[kSmallPacketSize] = {};
    uint8_t respBuf[kIdentityResponseSize] = {};
    MCPacket cmd(cmdBuf, sizeof cmdBuf);
    MCPacket resp(respBuf, sizeof respBuf);
    uint8_t nak = 0;

    uint8_t result = exchange(cmd, resp, host.cmdGetObjCopy(cmd), &nak);
    if (result != e_mcerrSuccess)
        return result;
    result = host.respGetObjCopy(resp);
    if (result != e_mcerrSuccess)
        return result;
    if (!host.getIdentityObj().isValid())
        return e_mcerrInvalidData;
    out = host.getIdentityObj().getAttr();
    return e_mcerrSuccess;
}

// Without a connection instance nothing is sent and the result is success. Whatever happens on the
// link, both local instances end at 0 and no exception from the exchange leaves this method.
uint8_t QTXClient::disconnect()
{
    uint8_t result = e_mcerrSuccess;
    try {
        const uint8_t inst = conn_.getConnInst();
        if (inst != 0) {
            uint8_t cmdBuf[kSmallPacketSize] = {};
            uint8_t respBuf[kSmallPacketSize] = {};
            MCPacket cmd(cmdBuf, sizeof cmdBuf);
            MCPacket resp(respBuf, sizeof respBuf);
            uint8_t nak = 0;
            if (conn_.cmdDestroyInst(cmd, inst) == e_mcerrSuccess)
                transact(cmd, resp, LOGIN_TIMEOUT_MS, &nak);
            // The result of transact is not used: the outcome is read from resp, which transact
            // clears before sending, so a failed exchange leaves no older reply to be decoded.
            result = conn_.respDestroyInst(resp);
        }
    } catch (...) {
        result = e_mcerrUnknownMsgID;
    }
    conn_.setConnInst(0);
    identity_.setConnInst(0);
    return result;
}

uint8_t QTXClient::finishPacket(MCPacket& command)
{
    uint8_t header[MC_HEADER_SIZE];
    command.getHeader(header);
    // A header that already names a connection instance is taken as finished: its check word is
    // not recalculated and assemble is not called.
    if (header[e_mchdrConnInst] != 0)
        return e_mcerrSuccess;
    // The instance must be written before the check word is calculated, since the body it covers
    // includes the header. While no instance exists, as in the first log-in step, the byte stays
    // 0.
    header[e_mchdrConnInst] = getConnInstance();
    command.writeHeader(header);
    MCDataIntegrity* integrity = p_qtx_ != nullptr ? p_qtx_->getDataIntegrity() : nullptr;
    command.setIntegrity(integrity != nullptr ? static_cast<uint16_t>(integrity->calculate(
                                                    command.getBody(), command.getBodyLength()))
                                              : 0);
    return command.assemble();
}

// The return value tells whether the reply is well formed, and nakCode what the host answered. An
// intact acknowledgement gives 1 and 1; an intact NAK with code 21 gives 1 and 21; a damaged reply
// gives an error code and 0.
uint8_t QTXClient::verifyResponse(int n, MCPacket& response, uint8_t* nakCode)
{
    uint8_t ignored = 0;
    if (nakCode == nullptr)
        nakCode = &ignored;
    *nakCode = 0;
    const uint8_t accepted = response.setLength(n);
    if (accepted != e_mcerrSuccess)
        return accepted;
    MCDataIntegrity* integrity = p_qtx_ != nullptr ? p_qtx_->getDataIntegrity() : nullptr;
    // Without an integrity object the expected check word is 0, the same value finishPacket writes
    // in that case.
    const uint16_t expected =
        integrity != nullptr
            ? static_cast<uint16_t>(integrity->calculate(response.getBody(), response.getBodyLength()))
            : 0;
    if (expected != response.getIntegrity())
        return e_mcerrCorruptData;
    if (response.getBody()[e_mchdrType] != e_mcpktNAK) {
        *nakCode = e_mcerrSuccess;
        return e_mcerrSuccess;
    }
    uint8_t code = 0;
    if (MCPacketAsm::getNAKCode(response, &code) != e_mcerrSuccess)
        return e_mcerrInvalidLength;
    *nakCode = code;
    return e_mcerrSuccess;
}

// Folds the two results of transact into one code. If building or transport fails, that code is
// returned and nak is 0; otherwise the host's answer is returned, so a refusal code reaches the
// caller both ways.
uint8_t QTXClient::exchange(MCPacket& cmd, MCPacket& resp, uint8_t built, uint8_t* nak)
{
    *nak = 0;
    if (built != e_mcerrSuccess)
        return built;
    const uint8_t result = transact(cmd, resp, LOGIN_TIMEOUT_MS, nak);
    if (result != e_mcerrSuccess) {
        *nak = 0;
        return result;
    }
    return *nak;
}

bool QTXClient::isReplyTo(const uint8_t replyHeader[6], const uint8_t commandHeader[6])
{
    const uint8_t type = replyHeader[e_mchdrType];
    if (type != e_mcpktNAK && type != e_mcpktACK && type != e_mcpktReply)
        return false;
    // A command sent with connection instance 0 accepts a reply from any instance, because the
    // reply to a create command may already carry the new one.
    const uint8_t conn = commandHeader[e_mchdrConnInst];
    if (conn != 0 && replyHeader[e_mchdrConnInst] != conn)
        return false;
    const uint8_t service = commandHeader[e_mchdrService];
    if (replyHeader[e_mchdrService] != service || replyHeader[e_mchdrClass] != commandHeader[e_mchdrClass] ||
        replyHeader[e_mchdrId] != commandHeader[e_mchdrId])
        return false;
    // A created instance is new: only a refusal repeats the command's instance byte.
    if (service == e_mcsvcCreateInst && type != e_mcpktNAK)
        return true;
    // If a create command carries instance 0, an acknowledgement with instance 5 has already been
    // accepted above, while a NAK must repeat the 0 here.
    return replyHeader[e_mchdrInstance] == commandHeader[e_mchdrInstance];
}

std::string QTXClient::getLastFailure() const
{
    return p_qtx_ != nullptr ? p_qtx_->lastFailure() : std::string("No link to the host.");
}

void QTXClient::noteFailure(const std::string& cause)
{
    if (p_qtx_ != nullptr)
        p_qtx_->noteFailure(cause);
}

namespace {

// Why verifyResponse refused a reply, as a sentence.
std::string refusedReply(uint8_t result, int n, const MCPacket& response)
{
    char text[128];
    switch (result) {
    case e_mcerrNoRoom:
        // The length n leaves out two bytes of the packet, so n = 30 is reported as 32 bytes.
        std::snprintf(text, sizeof text, "A reply of %d bytes does not fit the %d-byte response buffer.",
                      n + 2, response.getCapacity());
        break;
    case e_mcerrCorruptData:
        std::snprintf(text, sizeof text, "The reply's check word %04X does not match its bytes.",
                      static_cast<unsigned>(response.getIntegrity()));
        break;
    case e_mcerrInvalidLength:
        std::snprintf(text, sizeof text, "A reply of length %d is too short to be a packet or a NAK.", n);
        break;
    default:
        std::snprintf(text, sizeof text, "The reply was refused with code %d.", static_cast<int>(result));
        break;
    }
    return text;
}

}  // namespace

uint8_t QTXClient::transact(MCPacket& command, MCPacket& response, int timeoutMs, uint8_t* nakCode)
{
    uint8_t ignored = 0;
    if (nakCode == nullptr)
        nakCode = &ignored;
    *nakCode = 0;
    if (p_qtx_ == nullptr)
        return e_mcerrUnknown;
    // Clearing first makes getLastFailure describe this transaction and not an earlier one.
    p_qtx_->clearFailure();
    try {
        response.clear();
        const uint8_t finished = finishPacket(command);
        if (finished != e_mcerrSuccess) {
            noteFailure("The command could not be assembled.");
            return finished;
        }
        uint8_t commandHeader[MC_HEADER_SIZE];
        // Copied after finishPacket, so that isReplyTo compares against the connection instance
        // actually sent.
        command.getHeader(commandHeader);
        // Nothing that came before the command can be its reply; a closed link throws here.
        p_qtx_->clearInput();
        if (p_qtx_->sendPacket(command, SEND_TIMEOUT_MS, SEND_TRIES) < 1) {
            p_qtx_->setResync(true);
            return e_mcerrUnknown;
        }
        // One deadline covers the whole loop, so packets passed over use up the same time: with
        // 1000 ms allowed, a stray packet after 400 ms leaves about 600 ms for the real reply.
        const LinkDeadline deadline(timeoutMs);
        for (;;) {
            const int n = p_qtx_->receivePacket(response, deadline.left());
            // A whole packet was read (its excess dropped): one that does not answer the command
            // is passed over, whatever its size or check word.
            if (n >= MC_MIN_LENGTH) {
                uint8_t header[MC_HEADER_SIZE];
                response.getHeader(header);
                if (!isReplyTo(header, commandHeader))
                    continue;
            }
            // Packets shorter than MC_MIN_LENGTH reach this check without a header comparison and
            // end the wait.
            const uint8_t result = verifyResponse(n, response, nakCode);
            if (result != e_mcerrSuccess && n > 0)
                noteFailure(refusedReply(result, n, response));
            // A refused reply requests a resync and an intact one cancels it. A NAK counts as
            // intact, because verifyResponse returns success for it.
            p_qtx_->setResync(result != e_mcerrSuccess);
            return result;
        }
    } catch (const TimeoutIOExc&) {
        char text[64];
        std::snprintf(text, sizeof text, "No reply within %d ms.", timeoutMs);
        noteFailure(text);
    } catch (const Exc&) {
        // The link has recorded the cause (the host's close, a failed read).
        if (p_qtx_->lastFailure().empty())
            noteFailure("The link failed.");
    } catch (...) {
        noteFailure("An unexpected failure ended the transaction.");
    }
    *nakCode = 0;
    return e_mcerrUnknown;
}
