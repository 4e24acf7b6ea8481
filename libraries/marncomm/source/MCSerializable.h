// The serialisable object contract: everything that travels as an object-copy payload or as a
// dataset writes its big-endian packet form (conventions in MCWire.h), reads it back and knows
// its size.
#pragma once

#include <cstdint>

class MCSerializable {
public:
    virtual ~MCSerializable() = default;

    // Writes the packet form at buf; the bytes written, or 0 (nothing written) when buf is null
    // or max is below the form's size.
    virtual int serialize(uint8_t* buf, int max) = 0;
    // Reads the packet form from buf; the bytes consumed, or 0 when buf is null or len is below
    // what the form needs. Each class states what it does to itself before reading.
    virtual int deserialize(const uint8_t* buf, int len) = 0;
    // Size of the packet form for the current contents.
    virtual int size() = 0;
};

class MCObject : public MCSerializable {
public:
    virtual void setDefaults() = 0;
    virtual bool isValid() = 0;
    // Assigns another object of the same class.
    virtual void copy(const MCObject& other) = 0;
    // Field-by-field equality with another object of the same class.
    virtual bool equals(const MCObject& other) = 0;
};

// Base of the measurement model's configuration objects.
class MCConfigObj : public MCObject {};

// Base of the measurement model's dataset pool.
class MCDAQObj : public MCObject {};
