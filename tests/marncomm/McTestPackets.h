// Helpers of the protocol tests: wire bytes of a packet, and response packets made from a header
// and a payload in a buffer of exactly their size (so a read past the payload is caught by the
// address sanitizer).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "marncomm/source/MCPacket.h"
#include "support/HexBytes.h"

using testhex::Bytes;
using Header = std::array<uint8_t, 6>;

inline Bytes wireBytes(const MCPacket& pk)
{
    const uint8_t* b = pk.getBuffer();
    return Bytes(b, b + pk.getWireLength());
}

using testhex::hex;

// A received packet: the header and payload stand after the length field, as the link leaves
// them, and setLength has accepted them.
class TestResponse {
public:
    TestResponse(const Header& header, const Bytes& payload)
        : buf_(10 + payload.size(), 0xEE), pk_(buf_.data(), static_cast<int>(buf_.size()))
    {
        for (size_t i = 0; i < header.size(); ++i)
            buf_[2 + i] = header[i];
        for (size_t i = 0; i < payload.size(); ++i)
            buf_[8 + i] = payload[i];
        buf_[8 + payload.size()] = 0;
        buf_[9 + payload.size()] = 0;
        pk_.setLength(static_cast<int>(8 + payload.size()));
    }
    TestResponse(const TestResponse&) = delete;
    TestResponse& operator=(const TestResponse&) = delete;

    MCPacket& pk() { return pk_; }

private:
    Bytes buf_;
    MCPacket pk_;
};

// A command buffer wrapped by a packet, filled with a marker so that stale bytes show.
class TestCommand {
public:
    explicit TestCommand(int capacity = 64)
        : buf_(static_cast<size_t>(capacity), 0xEE), pk_(buf_.data(), capacity)
    {}
    TestCommand(const TestCommand&) = delete;
    TestCommand& operator=(const TestCommand&) = delete;

    MCPacket& pk() { return pk_; }
    Bytes wire() const { return wireBytes(pk_); }

private:
    Bytes buf_;
    MCPacket pk_;
};

// The wire bytes of a command with connection instance 0 and no check word.
inline Bytes commandWire(uint8_t service, uint8_t classId, uint8_t inst, uint8_t id,
                         const Bytes& payload = {})
{
    const size_t length = 8 + payload.size();
    Bytes wire(length + 2, 0);
    const uint8_t head[8] = {
        static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 2, 0, service, classId, inst, id};
    for (size_t i = 0; i < 8; ++i)
        wire[i] = head[i];
    for (size_t i = 0; i < payload.size(); ++i)
        wire[8 + i] = payload[i];
    return wire;
}
