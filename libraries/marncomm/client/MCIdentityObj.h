// The identity of a client or host: seven attributes around a NUL-terminated name. Packet form
// (n = the name's length): idWord1, idWord2 (16 bits), name with its NUL (n + 1), versionMajor,
// versionMinor (16 bits), build (32 bits), idPair1, idPair2 (16 bits), idByte7: n + 18 bytes.
#pragma once

#include <cstdint>

#include "marncomm/source/MCSerializable.h"

enum : int {
    MC_IDENTITY_NAME_SIZE = 256  // name field, NUL included: at most 255 characters
};

// Attributes 1 to 7 of the identity class, in wire order.
struct MCT_Identity {
    uint16_t idWord1;  // attribute 1
    uint16_t idWord2;  // attribute 2
    char name[MC_IDENTITY_NAME_SIZE];  // attribute 3, always NUL-terminated
    uint16_t versionMajor;  // attribute 4, first half
    uint16_t versionMinor;  // attribute 4, second half
    uint32_t build;  // attribute 5
    uint16_t idPair1;  // attribute 6, first half
    uint16_t idPair2;  // attribute 6, second half
    uint8_t idByte7;  // attribute 7
};

class MCIdentityObj : public MCObject {
public:
    MCIdentityObj();
    // Copies the record; a name without NUL within its field is cut to 255 characters.
    explicit MCIdentityObj(const MCT_Identity& rec);
    MCIdentityObj(const MCIdentityObj& other);
    MCIdentityObj& operator=(const MCIdentityObj& other);

    const MCT_Identity& getAttr() const { return attr_; }
    void setAttr(const MCT_Identity& rec);
    // The name becomes text: at most maxLen and at most 255 characters, ending at a NUL that
    // comes first; a null text or maxLen below 1 gives the empty name.
    void setName(const char* text, int maxLen);
    const char* getName() const { return attr_.name; }

    // size(), or 0 when buf is null or max is below size().
    int serialize(uint8_t* buf, int max) override;
    // Resets to the defaults, then reads the form: the bytes consumed (the name's wire size + 17),
    // or 0 with the defaults kept when buf is null, len is below 18, the name has no NUL within
    // the input, or the input ends before the last field. A longer name is cut to 255 characters
    // and the fields after it are still read.
    int deserialize(const uint8_t* buf, int len) override;
    // stringSize(name) + 17.
    int size() override;
    // All 0, empty name.
    void setDefaults() override;
    // idByte7, idWord1 and idWord2 not 0 and the name not empty.
    bool isValid() override;
    // Another class's object is ignored (copy) or unequal (equals).
    void copy(const MCObject& other) override;
    bool equals(const MCObject& other) override;
    bool operator==(const MCIdentityObj& other) const;
    bool operator!=(const MCIdentityObj& other) const { return !(*this == other); }

private:
    // The identity class stores attribute values straight into the record's fields.
    friend class MCCIdentityClass;

    MCT_Identity attr_;
};
