#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "marncomm/source/MCSerializable.h"

// The receiver's acquisition triggers. Each travels as the object copy of its trigger class (threshold
// trigger: 11 bytes, wafer trigger: 2 bytes, step trigger: see StepTrigger.h); the receiver evaluates them,
// isTriggered states a trigger's condition on one given value.
class TriggerObj : public MCObject {
public:
    TriggerObj() = default;
    ~TriggerObj() override = default;

    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    // Whether the value meets the trigger's condition. Each kind reads *p_value as its own type (see the
    // classes); freq is the measurement's frequency in Hz, 0 when none is given.
    virtual bool isTriggered(const void* p_value, uint32_t freq) = 0;
};

// Comparison codes of a threshold condition.
enum ThresholdComp : uint8_t {
    e_qtxCompAbove = 0,  // value > level, shown as ">"
    e_qtxCompBelow = 1,  // value < level, shown as "<"
    e_qtxCompEqual = 2  // value = level, shown as "="
};

// One threshold condition, as getCond and setCond exchange it.
struct ThresholdCond {
    uint8_t enabled = 0;  // non-zero: the condition takes part
    uint8_t units = 0;  // unit-name table index of level; valid 0 to 14
    uint8_t comp = 0;  // ThresholdComp; valid 0 to 2
    float level = 0.0f;  // the threshold
    uint32_t freq = 0;  // Hz the condition applies to; 0: any frequency
};

// A threshold condition on a measured value (the receiver has three). Packet form, 11 bytes: enabled,
// units, comp (one byte each), level (big-endian IEEE single), freq (big-endian 32-bit). Codes out of range
// are stored as they come; only isValid reports them. Every operation holds the object's re-entrant lock.
class ThresholdTrigger : public TriggerObj {
public:
    static constexpr int PACKET_SIZE = 11;
    static constexpr uint8_t NUM_UNITS = 15;

    ThresholdTrigger();
    ThresholdTrigger(const ThresholdTrigger& other);
    ~ThresholdTrigger() override;

    int serialize(uint8_t* buf, int max) override;
    // Stores every field unchecked; a short form changes nothing.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;  // disabled, units 0, above, level 0, any frequency
    bool isValid() override;  // comp <= 2 and units < 15
    // *this = other when other is a ThresholdTrigger; else nothing.
    void copy(const MCObject& other) override;
    // All five fields equal (level as floats); false when other is not a ThresholdTrigger.
    bool equals(const MCObject& other) override;

    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    // *p_value is a float. False when disabled or p_value is null, and when both the condition's and the
    // given frequency are non-zero and differ; else the float comparison by comp (a NaN never triggers, a
    // code above 2 never triggers).
    bool isTriggered(const void* p_value, uint32_t freq) override;

    virtual void setCond(const ThresholdCond& cond);
    virtual void getCond(ThresholdCond& out) const;

    ThresholdTrigger& operator=(const ThresholdTrigger& other);
    bool operator==(const ThresholdTrigger& other) const;
    bool operator!=(const ThresholdTrigger& other) const { return !(*this == other); }

    // Units codes of the three threshold conditions the pages offer: indexes of the unit-name table
    // ("Volts", "Amps", "Watts"), the codes the receiver compares by.
    static constexpr uint8_t UNITS_VOLTAGE = 4;
    static constexpr uint8_t UNITS_CURRENT = 5;
    static constexpr uint8_t UNITS_DEL_POWER = 8;

    uint8_t getUnits() const;
    void setUnits(uint8_t units);
    uint8_t getComp() const;
    void setComp(uint8_t comp);
    float getLevel() const;
    void setLevel(float level);
    uint32_t getFreq() const;
    void setFreq(uint32_t freq);

private:
    mutable CriticalSection lock_;
    ThresholdCond cond_;
};

// The wafer trigger of the tool link: armed, it triggers on a non-zero signal. Packet form: enabled, then
// isWAC (one byte each; isWAC is optional on reading and left out when the buffer holds one byte only).
// No lock: its owners serialise access.
class WaferTrigger : public TriggerObj {
public:
    static constexpr int PACKET_SIZE = 2;

    WaferTrigger() = default;
    WaferTrigger(const WaferTrigger& other) = default;
    ~WaferTrigger() override = default;

    int serialize(uint8_t* buf, int max) override;
    int deserialize(const uint8_t* buf, int len) override;
    int size() override { return PACKET_SIZE; }
    void setDefaults() override;
    bool isValid() override { return true; }
    void copy(const MCObject& other) override;
    bool equals(const MCObject& other) override;

    void setEnabled(bool enabled) override { enabled_ = enabled ? 1 : 0; }
    bool isEnabled() override { return enabled_ != 0; }
    // *p_value is a signed 32-bit signal: true when armed and the signal is non-zero. freq is ignored.
    bool isTriggered(const void* p_value, uint32_t freq) override;

    void setIsWAC(bool isWAC) { isWAC_ = isWAC ? 1 : 0; }
    bool isWAC() const { return isWAC_ != 0; }

    WaferTrigger& operator=(const WaferTrigger& other) = default;
    bool operator==(const WaferTrigger& other) const
    {
        return enabled_ == other.enabled_ && isWAC_ == other.isWAC_;
    }
    bool operator!=(const WaferTrigger& other) const { return !(*this == other); }

private:
    uint8_t enabled_ = 0;  // shown as "Wafer in chamber"
    uint8_t isWAC_ = 0;  // shown as " (with WAC data)"
};
