#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "qtx/source/QTXConfigObj.h"

class Properties;

// The attenuator configuration (packet form: the four bytes in field order).
struct AttnCfgAttr {
    uint8_t isAuto = 0;  // automatic gain control on
    uint8_t voltage = 0;  // voltage channel attenuation, dB
    uint8_t current = 0;  // current channel attenuation, dB
    uint8_t resetDelay = 0;  // automatic gain control reset delay, ms
};

// The receiver's attenuator (gain) configuration. Property keys "Attn.IsAuto", "Attn.Voltage",
// "Attn.Current", "Attn.ResetDelay". The attenuations stay at most 30 dB through the packet reader, the
// setters and the properties; setAttr (and so copies) stores what it is given.
// The four plain getters and isValid read without the lock; everything else holds the object's lock.
class AttnCfgObj : public QTXConfigObj {
public:
    static constexpr int PACKET_SIZE = 4;
    static constexpr uint8_t MAX_ATTEN = 30;

    AttnCfgObj();
    explicit AttnCfgObj(const AttnCfgAttr& attr);
    AttnCfgObj(const AttnCfgObj& other);
    ~AttnCfgObj() override;

    int serialize(uint8_t* buf, int max) override;
    // isAuto reduced to bit 0, the attenuations limited to 30; a short form changes nothing.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;  // automatic, 12 dB, 12 dB, 10 ms
    bool isValid() override;  // both attenuations at most 30 dB
    void copy(const MCObject& other) override;  // another class: nothing happens
    bool equals(const MCObject& other) override;  // another class: false

    void setDefaultProps(Properties* p_props) override;
    void toProps(Properties* p_props) override;
    // The attenuations limited to 0..30, the reset delay cut to 8 bits.
    void fromProps(Properties* p_props) override;

    virtual AttnCfgObj& operator=(const AttnCfgObj& other);
    void assign(const AttnCfgObj& other) { *this = other; }

    bool isAuto() const { return attr_.isAuto != 0; }  // unlocked
    uint8_t getVoltage() const { return attr_.voltage; }  // unlocked
    uint8_t getCurrent() const { return attr_.current; }  // unlocked
    uint8_t getResetDelay() const { return attr_.resetDelay; }  // unlocked
    void getAttr(AttnCfgAttr& out);
    void setAttr(const AttnCfgAttr& attr);
    void setAuto(uint8_t isAuto);
    void setVoltage(uint8_t dB);  // limited to 30
    void setCurrent(uint8_t dB);  // limited to 30
    void setResetDelay(uint8_t ms);

private:
    mutable CriticalSection lock_;
    AttnCfgAttr attr_;
};
