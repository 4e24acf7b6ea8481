// One logged-in connection to the host: the connection and identity classes of the protocol, the
// log-in, the host's identity, and the one synchronous transaction (finish the command, send it,
// take its reply, verify it) that every class client runs.
//
// How failures arrive: result codes, never exceptions. Codes are the protocol's (MCResult):
// 1 (`e_mcerrSuccess`) success; 0 (`e_mcerrUnknown`) a local failure without a code of its own
// (time-out, closed link, a command that could not be sent); other values as the protocol decoders
// give them (10 `e_mcerrInvalidLength`, 12 `e_mcerrCorruptData`, 16 `e_mcerrNoRoom`). A refusal
// by the host is a transaction result 1 with a NAK code other than 1; the log-in steps and
// getHostIdentity return the host's refusal code itself. The cause of the last local failure, as
// a sentence, is getLastFailure().
//
// Which reply answers which command: the host answers every command with one reply (type ACK, Reply or NAK)
// whose header repeats the command's service, class id, instance and attribute or function id; its connection
// byte is the connection instance of the link. Two exceptions: the reply to create-instance carries the new
// instance in its instance byte, and a NAK repeats the command's header whole. A command sent before the
// log-in (connection byte 0) takes a reply of any connection byte: a host that still knows an earlier log-in
// of the link puts that one. A packet that does not answer the command in this way (a heartbeat, pushed data,
// a command, a late reply to an earlier command) is dropped and the wait goes on within the same deadline.
// The protocol numbers no command: only a late reply to an earlier command with the very same header (the
// same read repeated after a time-out) cannot be told from the awaited one; it answers the same question.
#pragma once

#include <cstdint>
#include <string>

#include "marncomm/client/MCCConnectionClass.h"
#include "marncomm/client/MCCIdentityClass.h"

class MCPacket;
class QTXCInt;

class QTXClient {
public:
    static constexpr int LOGIN_TIMEOUT_MS = 3000;
    static constexpr int SEND_TIMEOUT_MS = 2000;
    static constexpr int SEND_TRIES = 3;
    // Identity instances: the host's, and the one the client announces itself as.
    static constexpr uint8_t HOST_IDENTITY_INST = 1;
    static constexpr uint8_t CLIENT_IDENTITY_INST = 2;

    // link is not owned.
    explicit QTXClient(QTXCInt* link);
    QTXClient(QTXCInt* link, const MCT_Identity& identity);
    virtual ~QTXClient();
    QTXClient(const QTXClient&) = delete;
    QTXClient& operator=(const QTXClient&) = delete;

    virtual void setIdentity(const MCT_Identity& identity);
    virtual void getIdentity(MCT_Identity& out);
    // Takes the connection parameters, then logIn().
    virtual uint8_t connect(const MCT_Connection& params);
    // Create a connection instance, send the connection parameters, announce the identity
    // (instance 2); 3000 ms each.
    virtual uint8_t logIn();
    virtual void getConnParams(MCT_Connection& out);
    // The link is open and a log-in completed.
    virtual bool isConnected();
    // Logs out (destroy instance) when logged in; the connection instances are 0 afterwards.
    virtual uint8_t disconnect();
    // Reads identity instance 1 into out; 1 only for a reply that decodes into a valid identity
    // (11 for one that decodes but is not valid, the decoder's code when it does not decode).
    virtual uint8_t getHostIdentity(MCT_Identity& out);
    virtual uint8_t getConnInstance();
    // One transaction: the command is finished (connection instance and check word), input left
    // over from earlier traffic is discarded, the command is sent and its reply taken within
    // timeoutMs (negative: no limit). Packets that do not answer it (isReplyTo) are dropped while
    // waiting. *nakCode: 1 for an accepted reply, the host's code for a NAK. A failure other than a NAK
    // leaves its cause in getLastFailure().
    virtual uint8_t transact(MCPacket& command, MCPacket& response, int timeoutMs, uint8_t* nakCode);
    // Fills in the connection instance when the command carries 0 and assembles it again.
    virtual uint8_t finishPacket(MCPacket& command);
    // Accepts n bytes after the length field (MCPacket::setLength), checks the check word (12
    // (`e_mcerrCorruptData`)) and reads the NAK code.
    virtual uint8_t verifyResponse(int n, MCPacket& response, uint8_t* nakCode);

    QTXCInt* getCInt() { return p_qtx_; }

    // The cause of the last local failure of a transaction as a sentence ("No reply within 300
    // ms.", "The host closed the connection.", errno's text of a failed write); empty after a
    // transaction that got its reply. "No link to the host." without a link.
    std::string getLastFailure() const;

    // True when a packet with this header answers the command with that header (see the top of
    // this file).
    static bool isReplyTo(const uint8_t replyHeader[6], const uint8_t commandHeader[6]);

protected:
    // One step of the log-in and identity exchanges, with LOGIN_TIMEOUT_MS: built (the command
    // builder's result) when the command was not built, else transact's failure, else *nak, the
    // host's code for a NAK (1 when it accepted). *nak is 0 unless a reply came.
    uint8_t exchange(MCPacket& cmd, MCPacket& resp, uint8_t built, uint8_t* nak);

    // Records the cause of a failed transaction on the link.
    void noteFailure(const std::string& cause);

    QTXCInt* p_qtx_;
    MCCConnectionClass conn_;
    MCCIdentityClass identity_;
};
