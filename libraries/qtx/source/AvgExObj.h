#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "qtx/source/QTXConfigObj.h"

class Properties;

// The extended averaging configuration (packet form of five big-endian 32-bit words, in field order).
struct AvgExAttr {
    int32_t enabled = 0;  // non-zero: extended averaging on
    int32_t mode = 0;  // 0 moving average, 1 fixed (simple) average
    int32_t winSize = 0;  // window size in measurements
    uint32_t reservedA = 0;  // carried unchanged
    uint32_t reservedB = 0;  // carried unchanged
};

// The receiver's extended averaging configuration: on/off, mode and window size. Property keys
// "AvgEx.IsEnabled", "AvgEx.Mode", "AvgEx.WinSize" (the reserved words have none). No limits are applied on
// any way in. Every operation, the getters included, holds the object's re-entrant lock.
class AvgExObj : public QTXConfigObj {
public:
    static constexpr int PACKET_SIZE = 20;

    AvgExObj();
    explicit AvgExObj(const AvgExAttr& attr);
    AvgExObj(const AvgExObj& other);
    ~AvgExObj() override;

    int serialize(uint8_t* buf, int max) override;
    // Refuses a form shorter than 20 bytes and then changes nothing.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;  // every field 0
    bool isValid() override;  // always true
    void copy(const MCObject& other) override;  // another class: nothing happens
    // enabled, mode and winSize; the reserved words do not count. Another class: false.
    bool equals(const MCObject& other) override;

    void setDefaultProps(Properties* p_props) override;
    void toProps(Properties* p_props) override;
    void fromProps(Properties* p_props) override;

    virtual AvgExObj& operator=(const AvgExObj& other);
    void assign(const AvgExObj& other) { *this = other; }

    bool isEnabled();
    void setEnabled(bool enabled);  // stored as 1 or 0
    int32_t getMode();
    void setMode(int32_t mode);
    int32_t getWinSize();
    void setWinSize(int32_t winSize);
    void getAttr(AvgExAttr& out);
    void setAttr(const AvgExAttr& attr);

private:
    mutable CriticalSection lock_;
    AvgExAttr attr_;
};
