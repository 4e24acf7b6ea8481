#pragma once

#include <cstdint>
#include <memory>

#include "common/sys/CriticalSection.h"
#include "qtx/source/TriggerObj.h"

// The longest step list of a step trigger.
constexpr int32_t MAX_TRIG_STEPS = 1000;

// The step trigger's settings.
struct StepTrigAttr {
    uint8_t enabled = 0;  // non-zero: armed
    int32_t numSteps = 0;  // entries of p_steps, 0 to MAX_TRIG_STEPS
    std::unique_ptr<int32_t[]> p_steps;  // the tool's step numbers, -1 unset; null while numSteps is 0
    uint8_t isWAC = 0;  // non-zero: set up with WAC data
};

// The step trigger of the tool link: triggers on the listed step numbers. Packet form, 6 + 4 x numSteps
// bytes, big-endian: enabled (1), numSteps (4, unsigned), the steps (4 each, signed), isWAC (1; always
// written, optional on reading). Every operation holds the object's re-entrant lock.
class StepTrigger : public TriggerObj {
public:
    StepTrigger();
    explicit StepTrigger(int32_t numSteps);
    StepTrigger(const StepTrigger& other);
    ~StepTrigger() override;

    int serialize(uint8_t* buf, int max) override;
    // Reads enabled, the count (a count above 1000 reads the first 1000 steps, a negative count none),
    // the steps and, when a byte follows them, isWAC (else 0). A form shorter than 5 bytes, or shorter
    // than the steps it announces, is refused with 0 and changes nothing.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;  // disabled, no steps, no WAC
    bool isValid() override;  // numSteps <= 1000
    // *this = other when other is a StepTrigger; else nothing.
    void copy(const MCObject& other) override;
    // *this == other when other is a StepTrigger; else false.
    bool equals(const MCObject& other) override;

    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    // *p_value is a signed 32-bit step number: true when armed and a non-negative list entry equals it.
    // freq is ignored.
    bool isTriggered(const void* p_value, uint32_t freq) override;

    // Resizes the list to n entries (n <= 0: no list) and sets every entry to -1, also when the size stays.
    // False, nothing changed, for n > 1000.
    virtual bool setNumSteps(int32_t n);
    virtual int32_t getNumSteps();
    // Ignored outside the list.
    virtual void setStep(int32_t index, int32_t step);
    // -1 outside the list.
    virtual int32_t getStep(int32_t index);

    void setIsWAC(bool isWAC);
    bool isWAC();

    // Copies the enabled flag, the list and the WAC flag.
    StepTrigger& operator=(const StepTrigger& other);
    // Same enabled flag, WAC flag and steps in the same order.
    bool operator==(const StepTrigger& other) const;
    bool operator!=(const StepTrigger& other) const { return !(*this == other); }

private:
    // The whole setting, taken under the object's lock.
    struct Snapshot {
        uint8_t enabled;
        uint8_t isWAC;
        int32_t numSteps;
        std::unique_ptr<int32_t[]> p_steps;
    };
    Snapshot snapshot() const;

    mutable CriticalSection lock_;
    StepTrigAttr attr_;
};
