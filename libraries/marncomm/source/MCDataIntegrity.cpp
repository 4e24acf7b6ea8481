/*
 * Computes the packet check word as a running byte sum, fed in pieces through add and update or in
 * one call through calculate, which resets first.
 */
#include "marncomm/source/MCDataIntegrity.h"

void Checksum16::reset()
{
    sum_ = 0;
    count_ = 0;
}

int Checksum16::add(uint8_t byte)
{
    sum_ = static_cast<uint16_t>(sum_ + byte);
    count_ = static_cast<int32_t>(static_cast<uint32_t>(count_) + 1u);  // wraps, never overflows
    return count_;
}

int Checksum16::update(const uint8_t* buf, int len)
{
    if (buf != nullptr)
        for (int i = 0; i < len; ++i)
            add(buf[i]);
    return count_;
}

int Checksum16::getValue() const
{
    // The complement is taken as int, so the cast brings it back to 16 bits: bytes 1 and 2 give
    // 0xFFFC, not -4.
    return static_cast<uint16_t>(~sum_);
}

int Checksum16::calculate(const uint8_t* buf, int len)
{
    if (buf == nullptr)
        return 0;
    reset();
    update(buf, len);
    return getValue();
}

NullDataIntegrity& globalNullDataIntegrity()
{
    static NullDataIntegrity instance;
    return instance;
}

Checksum16& globalChecksum16()
{
    static Checksum16 instance;
    return instance;
}
