// The packet link: frames MarnComm packets over one comm resource. Whole assembled packets are
// written with retries under the link lock, so that heartbeats never interleave with a command on
// the wire; one packet is read by its big-endian length prefix.
//
// How failures arrive: sendPacket, write and read report 0 and never throw; receivePacket throws
// TimeoutIOExc or IOStreamClosedExc. Each failure also leaves its cause as text (lastFailure):
// errno's text of a failed write, the time-out, the host's close of the link, a reply that was
// cut short, so that the caller can show why and not only that. Which reply answers which command
// is the client's business (QTXClient::isReplyTo): the link frames packets, it does not match them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/sys/CriticalSection.h"

class CommRsc;
class MCDataIntegrity;
class MCPacket;

class QTXCInt {
public:
    static constexpr int RETRY_PAUSE_MS = 200;

    // rsc is not owned (the owner deletes it after the link).
    explicit QTXCInt(CommRsc* rsc);
    virtual ~QTXCInt();
    QTXCInt(const QTXCInt&) = delete;
    QTXCInt& operator=(const QTXCInt&) = delete;

    // True when already open; else opens the resource (starts its listener).
    virtual bool open();
    // Closes the resource; exceptions are swallowed.
    virtual void close();
    // Closes the resource as close does and keeps the cause: later failures on the closed link name it
    // in place of a plain "The link is closed." (an open starts without it).
    void closeForCause(const std::string& cause);
    virtual bool isOpen();
    // Writes the packet's wire bytes in one call, at most tries times, pausing RETRY_PAUSE_MS after
    // each failed try; stops at once when the resource is closed or tries <= 1. The bytes written
    // (length + 2), or 0. Never throws for a failed write.
    virtual int sendPacket(MCPacket& packet, int timeoutMs, int tries);
    // Reads one packet into the packet's buffer at its wire offsets: the 2-byte length L, then the L bytes
    // that follow it (header, payload, check word), all within timeoutMs (negative: no limit). Bytes that do
    // not fit the buffer (capacity - 2 after the length field) are read and dropped, so that the link stays
    // framed. Returns L, for MCPacket::setLength (which refuses an L that did not fit with 16
    // (`e_mcerrNoRoom`) (`e_mcerrNoRoom`) and one below 8 with 10 (`e_mcerrInvalidLength`)); 0 when fewer
    // than 2 length bytes came. Throws TimeoutIOExc or IOStreamClosedExc; a time-out or an L below 8 marks
    // the link as out of step (see needsResync).
    virtual int receivePacket(MCPacket& packet, int timeoutMs);
    // A heartbeat (type 4, the connection instance, no payload) with 3 tries.
    virtual int sendHeartbeat(uint8_t connInst, int timeoutMs);
    // Raw write under the link lock: up to 3 tries; count, or 0.
    virtual int write(const unsigned char* bytes, int count, int timeoutMs);
    // Raw read under the link lock: up to 3 tries of readNoThrow; the bytes read, or 0.
    virtual int read(unsigned char* buf, int count, int timeoutMs);
    // Acknowledges a packet: its header with type 1 and this connection instance, no payload.
    virtual int sendACK(const uint8_t header[6], uint8_t connInst, int timeoutMs);
    // A NAK (type 0) of the header with the error code as its payload; the third argument is not
    // read.
    virtual int sendNAK(const uint8_t header[6], uint8_t errorCode, int unused, int timeoutMs);
    virtual MCDataIntegrity* getDataIntegrity();
    // Discards the resource's buffered input; IOStreamClosedExc when it is closed.
    virtual void clearInput();

    // sendHeartbeat(connInst, 2000) while the resource is listening (its result is not used);
    // always true.
    bool heartbeatIfListening(uint8_t connInst);

    // Set after a time-out, a closed read or a packet that could not be framed: input that arrives
    // from now on may belong to an earlier command. Cleared by the client once a reply was taken
    // whole and verified.
    bool needsResync() const { return resync_.load(); }
    void setResync(bool resync) { resync_.store(resync); }

    CommRsc* getCommRsc() { return p_commRsc_; }

    // The cause of the last failure on this link as a sentence ("Write failed: Broken pipe
    // (WSA code=32)", "The host closed the connection.", "No reply within 300 ms."); empty when
    // nothing failed since clearFailure. Any thread.
    std::string lastFailure() const;
    // Replaces the cause (the client records the failures it detects itself).
    void noteFailure(const std::string& cause);
    void clearFailure();

private:
    // Reads and drops n bytes within the deadline's time.
    void skip(int n, int timeoutMs);
    // Why the resource is closed: the cause given to closeForCause, else the resource's own.
    std::string closeCause();

    CommRsc* p_commRsc_;
    CriticalSection lock_;
    std::atomic<bool> resync_{false};
    mutable CriticalSection failureLock_;
    std::string lastFailure_;
    std::string closeCause_;
};
