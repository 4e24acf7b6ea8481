// The packet check word: an interface and its two computations.
#pragma once

#include <cstdint>

class MCDataIntegrity {
public:
    virtual ~MCDataIntegrity() = default;
    virtual void reset() = 0;
    // Adds buf[0 .. len-1] to the running value without a reset; the running byte count.
    virtual int update(const uint8_t* buf, int len) = 0;
    // Adds one byte; the running byte count.
    virtual int add(uint8_t byte) = 0;
    virtual int getValue() const = 0;
    // reset, then update over buf[0 .. len-1], then getValue (0 for a null buf).
    virtual int calculate(const uint8_t* buf, int len) = 0;
};

// One's complement of the 16-bit (wrapping) sum of the covered bytes. Carries running state:
// one computation at a time.
class Checksum16 : public MCDataIntegrity {
public:
    void reset() override;
    int update(const uint8_t* buf, int len) override;
    int add(uint8_t byte) override;
    int getValue() const override;
    int calculate(const uint8_t* buf, int len) override;

private:
    uint16_t sum_ = 0;
    int32_t count_ = 0;
};

// Always 0; stateless, so one instance may serve every link at once.
class NullDataIntegrity : public MCDataIntegrity {
public:
    void reset() override {}
    int update(const uint8_t*, int) override { return 0; }
    int add(uint8_t) override { return 0; }
    int getValue() const override { return 0; }
    int calculate(const uint8_t*, int) override { return 0; }
};

// The process-wide integrity objects, built on first use (safe from any static initialiser)
// and destroyed at exit. Every link runs with the null one unless told otherwise.
NullDataIntegrity& globalNullDataIntegrity();
Checksum16& globalChecksum16();
