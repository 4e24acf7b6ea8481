/*
 * Pairs a transaction on one thread with a reply delivered by another. transact registers the
 * response packet, sends the command and sleeps on an event; onResponse copies the matching reply
 * into that packet and signals. The pending pointer, the received count and the command header are
 * shared under lock_, which is never held during the send or the wait. There is one pending slot,
 * so one transaction can wait at a time.
 */
#include "qtx/client/QTXAsyncClient.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCTypes.h"
#include "qtx/io/QTXCInt.h"

QTXAsyncClient::QTXAsyncClient(QTXCInt* link) : QTXClient(link) {}

QTXAsyncClient::QTXAsyncClient(QTXCInt* link, const MCT_Identity& identity) : QTXClient(link, identity) {}

QTXAsyncClient::~QTXAsyncClient() = default;

void QTXAsyncClient::expectResponse(MCPacket* packet)
{
    CriticalSectionGuard guard(lock_);
    if (packet == nullptr) {
        p_pending_ = nullptr;
        return;
    }
    // The old signal and count are cleared before the packet is registered; otherwise a leftover
    // signal would end the new wait at once. This also discards a cancelWait made before this
    // point.
    responseEvent_.reset();
    received_ = 0;
    p_pending_ = packet;
    hasCommand_ = false;
}

void QTXAsyncClient::onResponse(int count, MCPacket& packet)
{
    CriticalSectionGuard guard(lock_);
    if (p_pending_ == nullptr)
        return;
    // Only a packet long enough to hold a header can be matched. A shorter one is handed over as
    // it is and left to verifyResponse.
    if (hasCommand_ && count >= MC_MIN_LENGTH && packet.getCapacity() >= MC_MIN_PACKET_SIZE) {
        uint8_t header[MC_HEADER_SIZE];
        packet.getHeader(header);
        // The slot stays registered after a mismatch, so the transaction goes on waiting for its
        // own reply.
        if (!isReplyTo(header, command_))
            return;
    }
    assert(p_pending_->getBuffer() != nullptr);
    assert(packet.getBuffer() != nullptr);
    // The count does not include the length field in front of it.
    const int wanted = std::max(count, 0) + MC_LENGTH_SIZE;
    // The smallest of the three sizes bounds the copy: if 300 bytes are wanted and the waiting
    // packet holds 256, 256 are copied.
    const int n = std::min({wanted, p_pending_->getCapacity(), packet.getCapacity()});
    std::memcpy(p_pending_->getBuffer(), packet.getBuffer(), static_cast<size_t>(n));
    received_ = count;
    responseEvent_.set();
    // Emptying the slot makes the next packet find nobody waiting, so it cannot overwrite this
    // reply.
    p_pending_ = nullptr;
}

void QTXAsyncClient::cancelWait()
{
    // No count is stored, so the woken transaction finds received_ still 0 and reports a cancelled
    // wait.
    responseEvent_.set();
}

uint8_t QTXAsyncClient::transact(MCPacket& command, MCPacket& response, int timeoutMs, uint8_t* nakCode)
{
    uint8_t ignored = 0;
    if (nakCode == nullptr)
        nakCode = &ignored;
    *nakCode = 0;
    assert(p_qtx_ != nullptr);
    if (p_qtx_ == nullptr)
        return e_mcerrUnknown;
    p_qtx_->clearFailure();
    // Cleared before it is handed to the reader, so that a reply that comes at once is kept.
    response.clear();
    uint8_t result = finishPacket(command);
    // Registered before the send, since the reply may arrive before this thread reaches the wait.
    expectResponse(&response);
    if (result == e_mcerrSuccess) {
        {
            CriticalSectionGuard guard(lock_);
            command.getHeader(command_);
            hasCommand_ = true;
        }
        if (p_qtx_->sendPacket(command, SEND_TIMEOUT_MS, SEND_TRIES) < 1) {
            result = e_mcerrUnknown;
        } else {
            const int w = responseEvent_.wait(timeoutMs < 0 ? Waitable::INFINITE_WAIT : timeoutMs);
            int received = 0;
            {
                CriticalSectionGuard guard(lock_);
                // Reading the count and withdrawing the packet under one lock leaves two outcomes:
                // the copy is complete, or the reader finds no packet to fill.
                received = received_;
                // The reader must not write into the response once this transaction is over.
                if (p_pending_ == &response)
                    p_pending_ = nullptr;
            }
            // A reply that came just after the time-out still counts.
            if (received > 0) {
                result = verifyResponse(received, response, nakCode);
                if (result != e_mcerrSuccess)
                    noteFailure("The reply was refused by its checks.");
            } else if (w == Waitable::WAIT_TIMEOUT) {
                char text[64];
                std::snprintf(text, sizeof text, "No reply within %d ms.", timeoutMs);
                noteFailure(text);
                result = e_mcerrUnknown;
            } else {
                noteFailure("The wait for the reply was cancelled.");
                result = e_mcerrFatal;
            }
        }
    }
    {
        // Also reached when finishing or sending failed, where the response is still registered.
        // The comparison leaves a packet registered by someone else in place.
        CriticalSectionGuard guard(lock_);
        if (p_pending_ == &response)
            p_pending_ = nullptr;
        hasCommand_ = false;
    }
    return result;
}
