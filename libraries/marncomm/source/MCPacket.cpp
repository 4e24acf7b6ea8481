/*
 * Manages a packet buffer that is either owned or borrowed: a length word, a header, the payload,
 * then a check word. To send, the length is set first and assemble writes the two outer words; to
 * receive, the bytes are put in the buffer and setLength picks up the check word. The length
 * counts from the start of the buffer, its own word included, but leaves out the check word.
 */
#include "marncomm/source/MCPacket.h"

#include <cassert>
#include <cstring>

#include "marncomm/source/MCTypes.h"
#include "marncomm/source/MCWire.h"

MCPacket::MCPacket(int capacity) : p_buf_(nullptr), capacity_(0), length_(0), integrity_(0), ownsBuf_(false)
{
    assert(capacity >= MC_MIN_PACKET_SIZE);
    // The assertion disappears in release builds, so a small capacity is also raised here.
    if (capacity < MC_MIN_PACKET_SIZE)
        capacity = MC_MIN_PACKET_SIZE;
    p_buf_ = new uint8_t[static_cast<size_t>(capacity)];
    capacity_ = capacity;
    ownsBuf_ = true;
    clear();
}

// Borrows buf: the contents are left as they are, and the caller must keep the buffer alive and
// free it.
MCPacket::MCPacket(uint8_t* buf, int capacity)
    : p_buf_(buf), capacity_(capacity), length_(0), integrity_(0), ownsBuf_(false)
{
    assert(buf != nullptr);
    assert(capacity >= MC_MIN_PACKET_SIZE);
}

MCPacket::MCPacket() : p_buf_(nullptr), capacity_(0), length_(0), integrity_(0), ownsBuf_(false) {}

MCPacket::~MCPacket()
{
    if (ownsBuf_)
        delete[] p_buf_;
}

void MCPacket::clear()
{
    assert(p_buf_ != nullptr);
    length_ = 0;
    integrity_ = 0;
    if (p_buf_ != nullptr && capacity_ > 0)
        std::memset(p_buf_, 0, static_cast<size_t>(capacity_));
}

uint8_t MCPacket::assemble()
{
    assert(p_buf_ != nullptr);
    // The check word follows the counted bytes: a length of 12 puts it at offsets 12 and 13 and
    // needs a capacity of 14.
    if (p_buf_ == nullptr || length_ + 2 > capacity_)
        return e_mcerrNoRoom;
    if (length_ < MC_MIN_LENGTH || length_ > MC_MAX_LENGTH)
        return e_mcerrInvalidLength;
    putBE16(p_buf_, static_cast<uint16_t>(length_));
    // integrity_ is written as it stands; nothing is computed here, so it must be set before this
    // call.
    putBE16(p_buf_ + length_, integrity_);
    return e_mcerrSuccess;
}

uint8_t MCPacket::setLength(int len)
{
    assert(p_buf_ != nullptr);
    if (p_buf_ == nullptr || len > capacity_ - 2)
        return e_mcerrNoRoom;
    if (len < MC_MIN_LENGTH || len > MC_MAX_LENGTH)
        return e_mcerrInvalidLength;
    length_ = len;
    // Reads the two bytes behind the counted ones, so the whole packet must already be in the
    // buffer.
    integrity_ = getBE16(p_buf_ + len);
    return e_mcerrSuccess;
}

uint8_t* MCPacket::getBody()
{
    assert(p_buf_ != nullptr);
    return p_buf_ != nullptr ? p_buf_ + MC_LENGTH_SIZE : nullptr;
}

const uint8_t* MCPacket::getBody() const
{
    assert(p_buf_ != nullptr);
    return p_buf_ != nullptr ? p_buf_ + MC_LENGTH_SIZE : nullptr;
}

void MCPacket::getHeader(uint8_t out[6]) const
{
    assert(p_buf_ != nullptr);
    if (p_buf_ != nullptr)
        std::memcpy(out, p_buf_ + MC_LENGTH_SIZE, MC_HEADER_SIZE);
    else
        std::memset(out, 0, MC_HEADER_SIZE);
}

void MCPacket::writeHeader(const uint8_t in[6])
{
    assert(p_buf_ != nullptr);
    if (p_buf_ != nullptr)
        std::memcpy(p_buf_ + MC_LENGTH_SIZE, in, MC_HEADER_SIZE);
}

int MCPacket::setPayloadLength(int n)
{
    // Computed wide and kept within 0 .. 65536: a negative or oversized n gives an L that
    // assemble() refuses instead of a wrapped one.
    const long long l = static_cast<long long>(n) + MC_MIN_LENGTH;
    length_ = l < 0 ? 0 : (l > MC_MAX_LENGTH + 1 ? MC_MAX_LENGTH + 1 : static_cast<int32_t>(l));
    return length_;
}
