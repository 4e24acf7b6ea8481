#pragma once

#include <bit>
#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "marncomm/source/MCSerializable.h"

// One de-embedding segment record of a component: five 32-bit fields kept as their raw bit patterns. Readers
// take them as the floats Loss, Resv, Len, Z0 and Vp.
struct ComponentSegRec {
    uint32_t raw[5] = {};

    float param(int k) const { return k >= 0 && k < 5 ? std::bit_cast<float>(raw[k]) : 0.0f; }
};

// The information of one receiver component. The segment array belongs to the record that holds it: copies
// made through ComponentInfoObj (getInfo, setInfo, operator=) are deep, a plain struct copy is not.
// numSegs is 0 whenever segs is null.
struct ComponentInfoAttr {
    static constexpr int TEXT_SIZE = 128;

    char text1[TEXT_SIZE] = {};
    char text2[TEXT_SIZE] = {};
    char text3[TEXT_SIZE] = {};
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    uint8_t numSegs = 0;
    ComponentSegRec* segs = nullptr;  // new[] array of numSegs records, or null
};

// The information of one receiver component (the component information class, instances 1 and 3 read after
// connecting): three texts, three values and a counted list of segment records. Its packet form:
//
//   size             field
//   length + 1       text1 and its NUL
//   length + 1       text2 and its NUL
//   length + 1       text3 and its NUL
//   4, 4, 4          value1, value2, value3 (big-endian)
//   1                numSegs (may be absent on the wire: no segments)
//   20 x numSegs     the records, five big-endian 32-bit fields each
//
// Every operation that reads or changes the record holds the object's re-entrant lock.
class ComponentInfoObj : public MCObject {
public:
    static constexpr int SEG_SIZE = 20;
    static constexpr int MIN_SIZE = 16;  // three empty texts, the values and the count

    ComponentInfoObj();
    explicit ComponentInfoObj(const ComponentInfoAttr& attr);
    ComponentInfoObj(const ComponentInfoObj& other);
    ~ComponentInfoObj() override;

    int serialize(uint8_t* buf, int max) override;
    // Resets the object first, so a refused form leaves an empty record. Refuses a text that does not end
    // within the buffer and values that do not fit after the texts. A segment list that does not fit yields
    // no segments; its count byte is still consumed.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;  // no texts, values 0, no segments
    bool isValid() override;  // always true
    void copy(const MCObject& other) override;  // another class: nothing happens
    bool equals(const MCObject& other) override;  // another class: false
    bool operator!=(const ComponentInfoObj& other) { return !equals(other); }

    virtual ComponentInfoObj& operator=(const ComponentInfoObj& other);

    // The record in place (unlocked); the object keeps owning its segment array.
    ComponentInfoAttr* attr() { return &attr_; }
    // Deep copies out of and into the record. out must be a valid record (a default-built one, or one filled
    // before): its array is reused or replaced. Release it with releaseInfo.
    void getInfo(ComponentInfoAttr& out);
    void setInfo(const ComponentInfoAttr& in);
    // Frees a record's segment array (numSegs becomes 0).
    static void releaseInfo(ComponentInfoAttr& attr);

    // Text i (1 to 3) into buf: at most n - 1 characters and a NUL, the rest of the n bytes NULs; buf is
    // returned. Nothing for a null buf or n < 1; an empty text for another i.
    char* getText(int i, char* buf, int n);
    // Value i (1 to 3); 0 for another i.
    uint32_t getValue(int i);
    int getNumSegs();
    // Copies segment record i; false when i is not below the count.
    bool getSeg(int i, ComponentSegRec& out);

private:
    static void deepCopy(ComponentInfoAttr& dst, const ComponentInfoAttr& src);

    mutable CriticalSection lock_;
    ComponentInfoAttr attr_;
};
