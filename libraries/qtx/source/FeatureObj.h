#pragma once

#include <cstdint>

#include "marncomm/source/MCSerializable.h"

// The contents of one receiver feature.
struct FeatureAttr {
    static constexpr int NAME_SIZE = 48;

    char name[NAME_SIZE] = {};  // NUL-terminated, at most 47 characters
    uint32_t intValue = 0;
    float floatValue = 0.0f;
};

// One feature of the receiver (the feature class's instances): a name, an integer value and a floating value.
// The connection manager takes the receiver's limits from features 1 to 6. Packet form:
//
//   size          field
//   length + 1    name and its NUL
//   4             intValue (big-endian)
//   4             floatValue (big-endian IEEE 754 single-precision bits)
//
// No lock: its users keep copies of its contents.
class FeatureObj : public MCObject {
public:
    static constexpr int NAME_SIZE = FeatureAttr::NAME_SIZE;
    static constexpr int MIN_SIZE = 9;  // an empty name and the two values

    FeatureObj();
    explicit FeatureObj(const FeatureAttr& attr);
    FeatureObj(const FeatureObj& other);
    ~FeatureObj() override;

    int serialize(uint8_t* buf, int max) override;
    // Clears the fields first, so a refused form leaves an empty feature. Refuses a name that does not end
    // within the buffer and values that do not fit after the name.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;  // nothing: the constructors and deserialize clear the fields
    bool isValid() override;  // the name is not empty
    void copy(const MCObject& other) override;  // another class: nothing happens
    bool equals(const MCObject& other) override;  // another class: false
    bool operator!=(const FeatureObj& other) { return !equals(other); }

    FeatureObj& operator=(const FeatureObj& other);

    const char* getName() const { return name_; }
    // At most n - 1 characters of the name and a NUL, the rest of the n bytes NULs; buf is returned. Nothing
    // for a null buf or n < 1.
    char* getName(char* buf, int n) const;
    uint32_t getIntValue() const { return intValue_; }
    float getFloatValue() const { return floatValue_; }
    void getAttr(FeatureAttr& out) const;

private:
    void clear();

    char name_[NAME_SIZE];
    uint32_t intValue_;
    float floatValue_;
};
