// One MarnComm packet laid out in a byte buffer exactly as it goes on the wire (frame in
// MCWire.h). The packet either owns its buffer or wraps a caller's; commands are built in place
// in the buffer and closed by assemble(), received bytes are accepted by setLength().
#pragma once

#include <cstdint>

class MCPacket {
public:
    // Allocates and owns a buffer of capacity bytes, then clear(). Precondition: capacity >= 10.
    explicit MCPacket(int capacity);
    // Wraps a caller's buffer without owning, copying or clearing it. Preconditions: buf not null,
    // capacity >= 10.
    MCPacket(uint8_t* buf, int capacity);
    // No buffer: capacity 0, length 0.
    MCPacket();
    virtual ~MCPacket();

    MCPacket(const MCPacket&) = delete;
    MCPacket& operator=(const MCPacket&) = delete;

    // Length and integrity 0, every byte of the buffer 0.
    void clear();
    // Writes the length field and the check word into the buffer: 1, or 16 when L + 2 exceeds
    // the capacity, 10 when L is below 8 or above 65535 (nothing written then).
    uint8_t assemble();
    // Accepts L = len for a packet whose L bytes after the length field stand at getBody(), and
    // loads the check word from offsets len and len + 1: 1, or 16 when len + 2 exceeds the
    // capacity, 10 when len is below 8 (length and integrity unchanged then).
    uint8_t setLength(int len);

    uint8_t* getBuffer() { return p_buf_; }
    const uint8_t* getBuffer() const { return p_buf_; }
    int getCapacity() const { return capacity_; }
    // L + 2: the bytes to send from getBuffer().
    int getWireLength() const { return length_ + 2; }
    // Buffer position of body byte i.
    static int rawIndex(int i) { return i + 2; }
    uint8_t* getBody();
    const uint8_t* getBody() const;
    // L - 2, at least 0: header and payload, what the check word covers.
    int getBodyLength() const { return maxOf(length_ - 2, 0); }
    void getHeader(uint8_t out[6]) const;
    void writeHeader(const uint8_t in[6]);
    // Buffer + 8; null for a packet without buffer.
    uint8_t* getPayload() { return p_buf_ != nullptr ? p_buf_ + 8 : nullptr; }
    const uint8_t* getPayload() const { return p_buf_ != nullptr ? p_buf_ + 8 : nullptr; }
    // L - 8, at least 0.
    int getPayloadLength() const { return maxOf(length_ - 8, 0); }
    // Capacity - 10, at least 0: the room for a payload.
    int getMaxPayloadSize() const { return maxOf(capacity_ - 10, 0); }
    // The payload bytes that a decoder may read: the payload length, bounded by the buffer.
    int getReadablePayloadLength() const
    {
        const int n = getPayloadLength();
        const int room = getMaxPayloadSize();
        return n < room ? n : room;
    }
    // Sets L = n + 8 and returns it.
    int setPayloadLength(int n);
    void setIntegrity(uint16_t v) { integrity_ = v; }
    uint16_t getIntegrity() const { return integrity_; }
    // L as kept in the object.
    int getLength() const { return length_; }

    static int maxOf(int a, int b) { return a > b ? a : b; }

private:
    uint8_t* p_buf_;
    int32_t capacity_;
    // L. Held wider than its 16-bit wire field so that an oversized payload is refused by
    // assemble() instead of wrapping into a short, wrong length.
    int32_t length_;
    uint16_t integrity_;
    bool ownsBuf_;
};
