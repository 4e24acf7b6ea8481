// The ADC overload monitor: watches the receiver's status words for overloads of the voltage and
// current inputs and keeps two latched flags, each announced once through the notifier. The gain
// control dialog reads the flags. The program feeds it no status words (the flags keep the values
// of the last reset).
#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"

class ADCStatus {
public:
    static constexpr uint32_t VOLTAGE_OVERLOAD = 0x20000;
    static constexpr uint32_t CURRENT_OVERLOAD = 0x40000;
    static constexpr uint32_t VOLTAGE_LEVEL = 0x8000;
    static constexpr uint32_t CURRENT_LEVEL = 0x10000;
    static constexpr int THRESHOLD = 5;  // samples counted before a flag rises on the next one

    ADCStatus();
    virtual ~ADCStatus();
    ADCStatus(const ADCStatus&) = delete;
    ADCStatus& operator=(const ADCStatus&) = delete;

    // One status word.
    virtual void update(const uint32_t* p_status);
    // Every flag and count 0.
    virtual void reset();

    bool isVoltageOverload() const { return vOverload_; }
    bool isCurrentOverload() const { return iOverload_; }
    bool isCurrentLevel() const { return iLevel_; }

private:
    // Tests read the state through a peer of their own.
    friend struct CommPeer;

    static void overload(bool bit, bool& flag, int& count);
    static void level(bool bit, bool overloaded, bool& flag, int& setCount, int& clearCount);

    bool vOverload_ = false;
    bool iOverload_ = false;
    bool vLevel_ = false;
    bool iLevel_ = false;
    int vOverloadCount_ = 0;
    int iOverloadCount_ = 0;
    bool vAnnounced_ = false;
    bool iAnnounced_ = false;
    int vLevelSet_ = 0;
    int iLevelSet_ = 0;
    int vLevelClear_ = 0;
    int iLevelClear_ = 0;
    CriticalSection lock_;
};
