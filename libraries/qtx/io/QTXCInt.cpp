/*
 * Sends and receives framed packets and raw bytes over one CommRsc, which has to be set before
 * use. Heartbeats, ACKs and NAKs are assembled in small stack buffers and go out through
 * sendPacket. Two locks split the work: lock_ is held for a whole sendPacket, write or read
 * including its retries, while failureLock_ covers just the two cause texts, so lastFailure can be
 * asked while a send is still waiting. receivePacket takes no lock_, so a long wait for a reply
 * does not hold up a send. Where a receive fails, it also sets resync_, which stays set until
 * setResync(false).
 */
#include "qtx/io/QTXCInt.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "common/io/IOExc.h"
#include "common/net/SocketIOExc.h"
#include "common/sys/Thread.h"
#include "marncomm/source/MCDataIntegrity.h"
#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCPacketAsm.h"
#include "marncomm/source/MCTypes.h"
#include "qtx/io/CommRsc.h"
#include "qtx/io/LinkDeadline.h"

namespace {

// Tries of the raw write and read; kControlTries is for heartbeats, ACKs and NAKs.
constexpr int kRawTries = 3;
constexpr int kControlTries = 3;
constexpr int kHeartbeatTimeoutMs = 2000;
// Size of the stack buffer in skip. A 16-bit length allows 65535 bytes, so the excess is dropped
// in pieces instead of needing a buffer of its full size.
constexpr int kSkipChunk = 512;

// The cause of a failed write: the exception's message, with errno's text where the exception
// carries only the number.
std::string writeFailure(const Exc& exc)
{
    std::string cause = "Write failed: ";
    if (const auto* socketExc = dynamic_cast<const SocketIOExc*>(&exc)) {
        // Code 0 stands for no error, and strerror(0) would put a success text into the cause.
        if (socketExc->getErrorCode() != 0) {
            cause += std::strerror(socketExc->getErrorCode());
        }
    }
    cause += exc.getMessage();
    return cause;
}

}  // namespace

QTXCInt::QTXCInt(CommRsc* rsc) : p_commRsc_(rsc) {}

QTXCInt::~QTXCInt() = default;

bool QTXCInt::open()
{
    assert(p_commRsc_ != nullptr);
    if (p_commRsc_->isOpen())
        return true;
    p_commRsc_->open();
    // Reached only when the resource's open did not throw, so a failed open keeps the earlier
    // close cause. lastFailure_ is left alone; clearFailure empties it.
    CriticalSectionGuard guard(failureLock_);
    closeCause_.clear();
    return true;
}

void QTXCInt::close()
{
    assert(p_commRsc_ != nullptr);
    try {
        p_commRsc_->close();
    } catch (...) {
        // Closing is best effort: the link is gone either way.
    }
}

void QTXCInt::closeForCause(const std::string& cause)
{
    {
        // The cause is stored before the close, so that a thread whose read or write fails because
        // of this close already finds it in closeCause. The guard's block ends before close(), so
        // failureLock_ is not held while the resource shuts down.
        CriticalSectionGuard guard(failureLock_);
        closeCause_ = cause;
        lastFailure_ = cause;
    }
    close();
}

std::string QTXCInt::closeCause()
{
    {
        // The lock is released before the resource is asked, and before a caller passes the result
        // on to noteFailure, which takes the same lock.
        CriticalSectionGuard guard(failureLock_);
        if (!closeCause_.empty())
            return closeCause_;
    }
    return p_commRsc_->getCloseCause();
}

bool QTXCInt::isOpen()
{
    assert(p_commRsc_ != nullptr);
    return p_commRsc_->isOpen();
}

// lock_ stays held through the pauses too, so no other sendPacket or write gets between two tries.
// With tries of 0 or less nothing is written and 0 is returned without a new cause.
int QTXCInt::sendPacket(MCPacket& packet, int timeoutMs, int tries)
{
    assert(p_commRsc_ != nullptr);
    CriticalSectionGuard guard(lock_);
    const int wireLength = packet.getWireLength();
    for (int attempt = 0; attempt < tries; ++attempt) {
        try {
            const int written = p_commRsc_->write(packet.getBuffer(), wireLength, timeoutMs);
            // Only a complete write counts. With a wire length of 10, a result of 6 is noted as "6
            // of 10 bytes written" and treated as a failed try.
            if (written == wireLength)
                return wireLength;
            char text[96];
            std::snprintf(text, sizeof text, "Write failed: %d of %d bytes written.", written, wireLength);
            noteFailure(text);
        } catch (const IOStreamClosedExc&) {
            noteFailure(closeCause());
        } catch (const Exc& exc) {
            noteFailure(writeFailure(exc));
        }
        // A single try ends here without the pause; a closed resource ends the loop because
        // further tries could not succeed.
        if (tries <= 1 || !p_commRsc_->isOpen())
            return 0;
        Thread::sleepMs(RETRY_PAUSE_MS);
    }
    return 0;
}

void QTXCInt::skip(int n, int timeoutMs)
{
    // One deadline covers all chunks, so many small reads cannot stretch the wait beyond
    // timeoutMs. Dropping 1300 bytes takes reads of at most 512, 512 and 276 when each is filled.
    const LinkDeadline deadline(timeoutMs);
    unsigned char scrap[kSkipChunk];
    while (n > 0) {
        const int chunk = std::min(n, kSkipChunk);
        const int got = p_commRsc_->read(scrap, chunk, deadline.left());
        // Thrown inside receivePacket's try block, whose time-out handler records the cause and
        // sets the resync mark.
        if (got <= 0)
            throw TimeoutIOExc("Communication timeout.", newDebugInfo(__FILE__, __LINE__));
        n -= got;
    }
}

int QTXCInt::receivePacket(MCPacket& packet, int timeoutMs)
{
    assert(p_commRsc_ != nullptr);
    packet.clear();
    // Started before the length is read, so the time spent on the length is taken off what remains
    // for the body.
    const LinkDeadline deadline(timeoutMs);
    try {
        uint8_t* buf = packet.getBuffer();
        if (p_commRsc_->read(buf, MC_LENGTH_SIZE, timeoutMs) < MC_LENGTH_SIZE) {
            noteFailure("The link gave no packet length.");
            resync_.store(true);
            return 0;
        }
        // Big-endian: the bytes 0x01 0x2C give 1 * 256 + 44 = 300.
        const int length = (buf[0] << 8) | buf[1];
        // The length field stays 0 in the buffer; MCPacket::setLength takes L from the result.
        buf[0] = 0;
        buf[1] = 0;
        // A length that is too small marks the link but is still read and returned, so that the
        // caller's setLength can refuse it.
        if (length < MC_MIN_LENGTH)
            resync_.store(true);
        // With a capacity of 20 and a length of 30, room is 18: 18 bytes go into the buffer and
        // skip drops the other 12. The max keeps room from going negative for a buffer smaller
        // than the length field.
        const int room = std::max(packet.getCapacity() - MC_LENGTH_SIZE, 0);
        const int fits = std::min(length, room);
        if (fits > 0 && p_commRsc_->read(buf + MC_LENGTH_SIZE, fits, deadline.left()) < fits) {
            noteFailure("The link gave a packet cut short.");
            resync_.store(true);
            return 0;
        }
        if (length > fits)
            skip(length - fits, deadline.left());
        return length;
    } catch (const TimeoutIOExc& exc) {
        char text[Exc::kMessageSize + 64];
        std::snprintf(text, sizeof text, "No whole packet within %d ms (%s).", timeoutMs, exc.getMessage());
        noteFailure(text);
        resync_.store(true);
        throw;
    } catch (const IOStreamClosedExc&) {
        // Records why the link was closed instead of the exception's own text, then passes the
        // exception on to the caller.
        noteFailure(closeCause());
        resync_.store(true);
        throw;
    } catch (const Exc& exc) {
        noteFailure(exc.getMessage());
        resync_.store(true);
        throw;
    } catch (...) {
        resync_.store(true);
        throw;
    }
}

int QTXCInt::sendHeartbeat(uint8_t connInst, int timeoutMs)
{
    uint8_t bytes[MC_MIN_PACKET_SIZE] = {};
    MCPacket heartbeat(bytes, sizeof bytes);
    const uint8_t result = MCPacketAsm::assembleHeartbeat(heartbeat, connInst, getDataIntegrity());
    // An assembly error would be a programming error here, not a link failure. The cast below
    // keeps result used when asserts are compiled out.
    assert(result == e_mcerrSuccess);
    (void)result;
    return sendPacket(heartbeat, timeoutMs, kControlTries);
}

int QTXCInt::write(const unsigned char* bytes, int count, int timeoutMs)
{
    assert(p_commRsc_ != nullptr);
    CriticalSectionGuard guard(lock_);
    for (int attempt = 0; attempt < kRawTries; ++attempt) {
        try {
            const int written = p_commRsc_->writeNoThrow(bytes, count, timeoutMs);
            if (written == count)
                return count;
            char text[96];
            std::snprintf(text, sizeof text, "Write failed (code %d).", written);
            // -1 is taken as a closed link and gets the close cause; other results are reported by
            // their number, so -2 reads "Write failed (code -2)."
            noteFailure(written == -1 ? closeCause() : std::string(text));
        } catch (const Exc& exc) {
            noteFailure(writeFailure(exc));
        } catch (...) {
            noteFailure("Write failed.");
        }
        if (!p_commRsc_->isOpen())
            return 0;
        Thread::sleepMs(RETRY_PAUSE_MS);
    }
    return 0;
}

int QTXCInt::read(unsigned char* buf, int count, int timeoutMs)
{
    assert(p_commRsc_ != nullptr);
    CriticalSectionGuard guard(lock_);
    // A caller that treats the buffer as text finds an empty string when nothing arrives.
    if (buf != nullptr && count > 0)
        buf[0] = 0;
    for (int attempt = 0; attempt < kRawTries; ++attempt) {
        try {
            // The first try that yields bytes ends the loop, so fewer than count may be returned.
            // Each try gets the full timeoutMs, and lock_ is held meanwhile, so sends can wait for
            // up to three time-outs.
            const int n = p_commRsc_->readNoThrow(buf, count, timeoutMs);
            if (n > 0)
                return n;
        } catch (...) {
            // A failed try.
        }
        Thread::sleepMs(1);
    }
    return 0;
}

int QTXCInt::sendACK(const uint8_t header[6], uint8_t connInst, int timeoutMs)
{
    uint8_t bytes[MC_MIN_PACKET_SIZE] = {};
    MCPacket ack(bytes, sizeof bytes);
    uint8_t h[MC_HEADER_SIZE];
    // Works on a copy, since header belongs to the caller; fields other than type and connection
    // instance are echoed unchanged.
    std::memcpy(h, header, sizeof h);
    h[e_mchdrType] = e_mcpktACK;
    h[e_mchdrConnInst] = connInst;
    ack.writeHeader(h);
    ack.setPayloadLength(0);
    MCDataIntegrity* integrity = getDataIntegrity();
    // The check word is calculated from the packet's body, so the header and payload length must
    // be set before it. Without an integrity object it is 0.
    ack.setIntegrity(integrity != nullptr
                         ? static_cast<uint16_t>(integrity->calculate(ack.getBody(), ack.getBodyLength()))
                         : 0);
    const uint8_t result = ack.assemble();
    assert(result == e_mcerrSuccess);
    (void)result;
    return sendPacket(ack, timeoutMs, kControlTries);
}

int QTXCInt::sendNAK(const uint8_t header[6], uint8_t errorCode, int, int timeoutMs)
{
    uint8_t bytes[20] = {};
    MCPacket nak(bytes, sizeof bytes);
    const uint8_t result = MCPacketAsm::assembleNAK(nak, header, errorCode, getDataIntegrity());
    assert(result == e_mcerrSuccess);
    (void)result;
    return sendPacket(nak, timeoutMs, kControlTries);
}

MCDataIntegrity* QTXCInt::getDataIntegrity()
{
    assert(p_commRsc_ != nullptr);
    return p_commRsc_->getDataIntegrity();
}

void QTXCInt::clearInput()
{
    // Unlike the other calls, a missing resource is accepted here and nothing happens.
    if (p_commRsc_ == nullptr)
        return;
    try {
        p_commRsc_->clearInput();
    } catch (const IOStreamClosedExc&) {
        noteFailure(closeCause());
        throw;
    }
}

bool QTXCInt::heartbeatIfListening(uint8_t connInst)
{
    // A failed heartbeat does not show in the return value, but sendPacket leaves its cause in
    // lastFailure.
    if (p_commRsc_ != nullptr && p_commRsc_->isListening())
        sendHeartbeat(connInst, kHeartbeatTimeoutMs);
    return true;
}

std::string QTXCInt::lastFailure() const
{
    CriticalSectionGuard guard(failureLock_);
    return lastFailure_;
}

void QTXCInt::noteFailure(const std::string& cause)
{
    CriticalSectionGuard guard(failureLock_);
    lastFailure_ = cause;
}

void QTXCInt::clearFailure()
{
    CriticalSectionGuard guard(failureLock_);
    lastFailure_.clear();
}
