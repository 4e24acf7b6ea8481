#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "qtx/source/QTXConfigObj.h"

class Properties;

// Bits of the arc configuration's flags word. With neither channel bit set the receiver triggers on the
// voltage or the current channel; with both, on both (overlap). Other bits are kept unchanged.
enum : uint32_t {
    ARC_FLAG_ENABLED = 0x01,  // transient detection runs
    ARC_FLAG_VOLTAGE = 0x02,  // trigger on the voltage channel
    ARC_FLAG_CURRENT = 0x04  // trigger on the current channel
};

// The arc detection configuration, copied whole by the record constructor, getAttr and setAttr.
struct ArcCfgAttr {
    uint32_t flags = 0;  // ARC_FLAG_* bits
    int32_t refFreqIndex = 0;  // index of the reference frequency
    int32_t peakSample = 0;  // sample period of a transient capture, ns
    int32_t window = 0;  // arc length, ns
    float trigDelay = 0.0f;  // share of the capture after the trigger, percent
    float minADCLevel = 0.0f;  // noise threshold, percent of the ADC range
    int32_t pwrThreshold = 0;  // power threshold choice 0 to 3 (1, 2, 3 and 6 dB)
    int32_t attenArcIgnore = 0;  // on/off flag
    int32_t arcMsgViaRS232Enabled = 0;  // on/off flag: transient messages over the serial port
};

// The receiver's arc (transient) detection configuration. Packet form: 36 bytes, nine big-endian 32-bit
// fields (floats as their IEEE 754 single-precision bits) in the order flags, peakSample, window, trigDelay,
// minADCLevel, pwrThreshold, refFreqIndex, attenArcIgnore, arcMsgViaRS232Enabled. Property keys "Arc.*",
// one per field ("Arc.IsEnabled" holds the whole flags word).
//
// The power threshold stays within 0..3 on every way in. Every operation holds the object's re-entrant lock.
//
// Designed to be extended (the GUI-side arc configuration): deserialize, setDefaults, setDefaultProps,
// toProps, fromProps, operator= and operator== handle the receiver's nine fields only and can be called as
// base-class steps; copy forwards to the virtual assign, equals to the virtual operator==. A subclass uses
// the object's lock (lock_) for its own values too.
class ArcCfgObj : public QTXConfigObj {
public:
    static constexpr int PACKET_SIZE = 36;
    static constexpr int32_t MAX_PWR_THRESHOLD = 3;

    ArcCfgObj();
    explicit ArcCfgObj(const ArcCfgAttr& attr);
    ArcCfgObj(const ArcCfgObj& other);
    ~ArcCfgObj() override;

    int serialize(uint8_t* buf, int max) override;
    // Reads the nine fields (the power threshold limited to 0..3); a short form changes nothing.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;
    bool isValid() override;  // always true
    // assign(&other) when other is an ArcCfgObj; else nothing.
    void copy(const MCObject& other) override;
    // *this == other when other is an ArcCfgObj; else false.
    bool equals(const MCObject& other) override;

    // Enters seven keys, "Arc.IsEnabled" to "Arc.PwrThreshold"; fromProps supplies the defaults of the other
    // two.
    void setDefaultProps(Properties* p_props) override;
    void toProps(Properties* p_props) override;
    void fromProps(Properties* p_props) override;

    // Replaces the nine fields with other's (read without its lock).
    virtual ArcCfgObj& operator=(const ArcCfgObj& other);
    // *this = *p_other; nothing for null.
    virtual void assign(const ArcCfgObj* p_other);
    // All nine fields equal (the floats compared as floats).
    virtual bool operator==(const ArcCfgObj& other) const;

    uint32_t getFlags();
    void setFlags(uint32_t flags);
    bool isEnabled();
    void setEnabled(bool enabled);  // bit 0 only
    bool isVoltageChannel();
    bool isCurrentChannel();
    void setChannels(bool voltage, bool current);  // bits 1 and 2 only
    int32_t getRefFreqIndex();
    void setRefFreqIndex(int32_t index);
    int32_t getPeakSample();
    void setPeakSample(int32_t ns);
    int32_t getWindow();
    void setWindow(int32_t ns);
    float getTrigDelay();
    void setTrigDelay(float percent);
    float getMinADCLevel();
    void setMinADCLevel(float percent);
    int32_t getPwrThreshold();
    void setPwrThreshold(int32_t choice);  // limited to 0..3
    int32_t getAttenArcIgnore();
    void setAttenArcIgnore(int32_t flag);
    int32_t getArcMsgViaRS232Enabled();
    void setArcMsgViaRS232Enabled(int32_t flag);
    void getAttr(ArcCfgAttr& out);
    // The power threshold limited to 0..3, the rest copied.
    void setAttr(const ArcCfgAttr& attr);

    static int32_t limitPwrThreshold(int32_t choice);

protected:
    mutable CriticalSection lock_;
    ArcCfgAttr attr_;
};
