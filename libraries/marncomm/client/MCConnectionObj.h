// The connection parameters a client logs in with: eight attributes in a fixed 12-byte packet
// form (wire offsets 0, 2, 4, 5, 6, 8, 9, 11; 16-bit fields big-endian).
#pragma once

#include <cstdint>

#include "marncomm/source/MCSerializable.h"

// Attributes 1 to 8 of the connection class, in wire order.
struct MCT_Connection {
    uint16_t attr1;
    uint16_t attr2;
    uint8_t attr3;
    uint8_t attr4;
    uint16_t attr5;
    uint8_t attr6;
    uint16_t attr7;  // heartbeat period in ms (default 10000)
    uint8_t attr8;  // heartbeats that may go unanswered (default 3)
};

class MCConnectionObj : public MCObject {
public:
    enum : int { e_wireSize = 12 };

    MCConnectionObj();
    explicit MCConnectionObj(const MCT_Connection& rec);
    MCConnectionObj(const MCConnectionObj& other);
    MCConnectionObj& operator=(const MCConnectionObj& other);

    const MCT_Connection& getAttr() const { return attr_; }
    void setAttr(const MCT_Connection& rec) { attr_ = rec; }
    // The record itself, for the connection class's attribute services.
    MCT_Connection& record() { return attr_; }

    // 12, or 0 when buf is null or max is below 12.
    int serialize(uint8_t* buf, int max) override;
    // Resets to the defaults, then reads 12 bytes: 12, or 0 (defaults kept) for a null buf or
    // fewer than 12 bytes.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override { return e_wireSize; }
    // All 0, attr7 10000, attr8 3.
    void setDefaults() override;
    bool isValid() override { return true; }
    // Another class's object is ignored (copy) or unequal (equals).
    void copy(const MCObject& other) override;
    bool equals(const MCObject& other) override;
    bool operator==(const MCConnectionObj& other) const;
    bool operator!=(const MCConnectionObj& other) const { return !(*this == other); }

private:
    MCT_Connection attr_;
};
