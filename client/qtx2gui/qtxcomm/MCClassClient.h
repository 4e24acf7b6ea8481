// The base of every GUI-side class client. A class client stands for one object of the receiver's
// object model: a protocol class (class id and instance) with that class's data object. Each
// operation is one command/response transaction on the connection's QTXClient, or a fixed short
// series of them, run under the lock that every class client of the connection shares, so that
// one transaction at a time is on the wire.
//
// How failures arrive: as exceptions, one per failed operation (the families name the few
// operations that return a code instead):
//  - LocalNAKExc: a failure on this side, carrying the local code: 0 (`e_mcerrUnknown`) closed
//    link or reply time-out, 12 (`e_mcerrCorruptData`) check-word mismatch, 10
//    (`e_mcerrInvalidLength`) a NAK without its code; also the protocol class's code when a
//    command cannot be built (nothing is sent then) or a reply does not decode. A failed
//    transaction's LocalNAKExc carries the link's cause in its message (QTXClient::getLastFailure:
//    the time-out, the host's close, errno's text);
//  - NAKExc: the host refused the command, carrying the host's code.
// Nothing is retried; the client stays usable after any failure.
//
// Building and decoding run outside the shared lock on the client's own buffers: a class client is
// used by one thread at a time. A client built without a QTXClient sends nothing and raises nothing
// (its operations return their initial results); one built without a lock runs unlocked. A
// QTXClient without a link under a class client is a programming error (a debug assertion).
#pragma once

#include <cstdint>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCTypes.h"
#include "qtx2gui/qtxcomm/NAKExc.h"

class CriticalSection;
class MCCClass;
class MCSerializable;
class QTXClient;

// One of the two buffers of a class client.
struct MCBuffer {
    uint8_t* p_data = nullptr;
    int32_t size = 0;
};

class MCClassClient {
public:
    // What a class-client transaction waits for its reply, in milliseconds.
    static constexpr int REPLY_TIMEOUT_MS = 100000;

    // p_client, p_cls and p_lock are not owned (the derived families say who frees the protocol
    // class); each may be null. Both buffer sizes must be at least 10 bytes (a packet's frame).
    MCClassClient(QTXClient* p_client, MCCClass* p_cls, int cmdBufSize, int respBufSize,
                  CriticalSection* p_lock);
    // Frees the two buffers.
    virtual ~MCClassClient();
    MCClassClient(const MCClassClient&) = delete;
    MCClassClient& operator=(const MCClassClient&) = delete;

    // Reads the receiver object (each family says what it reads).
    virtual void refresh() = 0;
    // One transaction under the shared lock: sends the command and takes the reply into resp within
    // the reply time-out. Throws LocalNAKExc (with the link's cause), NAKExc, or what the lock
    // throws; the lock is free again on every way out. Without a client nothing is sent and
    // nothing is thrown.
    virtual void transact(MCPacket& cmd, MCPacket& resp);

    MCCClass* getCls() const { return p_cls_; }
    void setCls(MCCClass* p_cls) { p_cls_ = p_cls; }
    // The protocol class's data object; null without a protocol class.
    MCSerializable* getDataObj() const;
    QTXClient* getClient() const { return p_client_; }
    const MCBuffer& getCmdBuf() const { return cmdBuf_; }
    const MCBuffer& getRespBuf() const { return respBuf_; }
    // The response buffer's size: the largest reply the client can take.
    int getRxBufSize() const { return respBuf_.size; }

    // The reply time-out of the class clients' transactions: REPLY_TIMEOUT_MS. Defined in a file of its own
    // (MCClassClientTimeout.cpp): a program that links a definition of its own waits for replies as long as that
    // one says (a negative value: without limit).
    static int replyTimeoutMs();

protected:
    // Packets over the two buffers (they do not own them).
    MCPacket cmdPacket() { return MCPacket(cmdBuf_.p_data, cmdBuf_.size); }
    MCPacket respPacket() { return MCPacket(respBuf_.p_data, respBuf_.size); }

    // The protocol class that an operation cannot do without; LocalNAKExc(18, `e_mcerrFatal`) when
    // there is none.
    MCCClass& requireCls() const;

    // Builds the command (build(cmd) returns the protocol class's code; LocalNAKExc with that code
    // and nothing sent when it is not 1) and runs the transaction. True when a reply was taken
    // into resp, false without a client.
    template <class Build>
    bool request(MCPacket& cmd, MCPacket& resp, Build&& build)
    {
        failUnless(build(cmd));
        transact(cmd, resp);
        return p_client_ != nullptr;
    }

    // request, then decode(resp) (the protocol class's code; LocalNAKExc with that code when it is
    // not 1). True when a reply was taken and decoded, false without a client.
    template <class Build, class Decode>
    bool exchange(Build&& build, Decode&& decode)
    {
        MCPacket cmd = cmdPacket();
        MCPacket resp = respPacket();
        if (!request(cmd, resp, build)) {
            return false;
        }
        failUnless(decode(resp));
        return true;
    }

    // LocalNAKExc(code) unless code is e_mcerrSuccess.
    static void failUnless(uint8_t code);

private:
    static MCBuffer allocate(int size);

    QTXClient* p_client_;
    MCCClass* p_cls_;
    CriticalSection* p_lock_;
    MCBuffer cmdBuf_;
    MCBuffer respBuf_;
};
