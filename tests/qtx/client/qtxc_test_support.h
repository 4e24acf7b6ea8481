// Helpers of the protocol-class tests: reply headers, native value bytes and a reply packet of a given
// payload (built in a buffer of exactly its size, so a read past the payload shows under the sanitizer).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "marncomm/McTestPackets.h"

namespace qtxctest {

// A reply header: packet type, connection instance 0, service, class, instance, id.
inline Header reply(uint8_t type, uint8_t service, uint8_t classId, uint8_t inst, uint8_t id)
{
    return Header{type, 0, service, classId, inst, id};
}

template <typename T>
Bytes native(T v)
{
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &v, sizeof(T));
    return b;
}

inline Bytes textBytes(const std::string& s, bool terminated = true)
{
    Bytes b(s.begin(), s.end());
    if (terminated)
        b.push_back(0);
    return b;
}

inline Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The payload bytes of a command (after the length field and the header).
inline Bytes payloadOf(const MCPacket& pk)
{
    const uint8_t* p = pk.getPayload();
    return Bytes(p, p + pk.getPayloadLength());
}

}  // namespace qtxctest
