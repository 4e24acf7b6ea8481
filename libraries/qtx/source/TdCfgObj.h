#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "qtx/source/QTXConfigObj.h"

class Properties;

// One time-domain fundamental and its trigger conditions. A default-built record holds the reset values.
struct TdFundamental {
    uint32_t freq = 0;  // Hz
    uint16_t polarity = 0;  // trigger polarity code
    float upperThreshold = 100.0f;
    float lowerThreshold = 50.0f;
    uint32_t settlingTime = 0;  // us
    uint32_t expireTime = 1000000;  // us
    uint32_t holdoffTime = 0;  // us
};

// The whole time-domain configuration (packet form of 46 bytes, layout in TdCfgObj.cpp).
struct TdCfgAttr {
    int32_t numFunds = 0;  // fundamentals in use, 0 or 1
    TdFundamental fund;  // capacity one
    int32_t timeScale = 0;  // capture length, us (10 to 10000)
    float triggerDelay = 0.0f;  // pre-trigger delay, percent
    uint16_t triggerType = 0;  // source + 4 * edge
    uint8_t isCont = 0;  // captures repeat
    uint8_t isAvg = 0;  // captures are averaged
    float avgFactor = 0.0f;  // share of the current capture in the running average, percent
    uint8_t fmt[3] = {};  // format codes, kept, sent and loaded only
    int32_t numPts = 0;  // points of one capture (20 to 20000)
};

constexpr int32_t TD_MIN_TIMESCALE = 10;
constexpr int32_t TD_MAX_TIMESCALE = 10000;
constexpr int32_t TD_MIN_POINTS = 20;
constexpr int32_t TD_MAX_POINTS = 20000;
// Sample period of a capture in ns: one point every 500 ns.
constexpr uint32_t TD_SAMPLE_PERIOD_NS = 500;
// Points of one segment: the capacity of one time-domain dataset.
constexpr int TD_SEGMENT_POINTS = 300;
constexpr int TD_MAX_FUNDAMENTALS = 1;
constexpr int TD_MAX_FMT_CODE = 14;

// t limited to 10..10000, compared as a signed value (a negative or top-bit-set value becomes 10).
int32_t clampTdTimeScale(int32_t t);
// Points of a capture of t us sampled every period ns: t * 1000 / period rounded, plus 1, limited to
// 20..20000; 0 when period is 0. Both arguments are taken as unsigned.
int32_t calcTdNumPts(uint32_t t, uint32_t period);
// n limited to 20..20000.
int32_t clampTdNumPts(int32_t n);

// The receiver's configuration for the time-domain mode: the capture length (time scale) and the point count
// that follows from it, trigger settings, averaging, three format codes and at most one fundamental with its
// trigger conditions. Property keys "Td.*". It also carries a modified mark that the time-domain view-option
// sheet sets and the view clears; copies, comparisons and packets ignore it.
//
// Every operation holds the object's re-entrant lock for the whole call, except getNumFundamentals and
// getSegmentSize. The point count stays within 20..20000 on every way in.
class TdCfgObj : public QTXConfigObj {
public:
    static constexpr int PACKET_SIZE = 46;

    TdCfgObj();
    explicit TdCfgObj(const TdCfgAttr& attr);
    TdCfgObj(const TdCfgObj& other);
    ~TdCfgObj() override;

    // Writes the packet form, then derives numPts from the time scale.
    int serialize(uint8_t* buf, int max) override;
    // Time scale clamped, the count limited to 1, the fundamental record always read; numPts derived.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;
    bool isValid() override;  // always true
    void copy(const MCObject& other) override;  // another class: nothing happens
    bool equals(const MCObject& other) override;  // another class: false

    void setDefaultProps(Properties* p_props) override;
    void toProps(Properties* p_props) override;
    void fromProps(Properties* p_props) override;

    // Copies other's record through setAttr; other is read without its lock. The modified mark stays.
    virtual TdCfgObj& operator=(const TdCfgObj& other);
    void assign(const TdCfgObj& other) { *this = other; }

    // The record with the time scale clamped and the flags reduced to bit 0.
    void getAttr(TdCfgAttr& out);
    // Time scale and point count clamped, flags reduced to bit 0, the count limited to 0..1.
    void setAttr(const TdCfgAttr& attr);

    int32_t getTimeScale();
    // Stores t unchanged and derives numPts from it.
    void setTimeScale(int32_t t);
    int32_t getNumPts();
    int32_t getNumPoints() { return getNumPts(); }
    // Stored limited to 20..20000.
    void setNumPts(uint16_t n);
    float getTriggerDelay();
    void setTriggerDelay(float delay);
    uint16_t getTriggerType();
    void setTriggerType(uint16_t type);
    bool isCont();
    void setCont(uint8_t cont);
    bool isAvg();
    void setAvg(uint8_t avg);
    float getAvgFactor();
    void setAvgFactor(float factor);
    // Code i (0 to 2); 0 for another i.
    uint8_t getFmt(int i);
    // Stores the code when i is 0 to 2 and the code 0 to 14; else nothing.
    void setFmt(int i, uint8_t code);
    bool isModified();
    void setModified(bool modified);

    // Fundamentals: index i is usable when 0 <= i < the count in use.
    uint8_t getNumFundamentals() const { return static_cast<uint8_t>(attr_.numFunds); }  // unlocked
    bool getFundamental(TdFundamental& out, int i);
    bool setFundamental(const TdFundamental& fund, int i);
    // Copies the first min(count in use, count) fundamentals; returns how many. 0 for a null out.
    int getFundamentals(TdFundamental* p_out, int count);
    // Stores min(count, 1) fundamentals (none for a negative count) and makes that the count; returns it.
    // Nothing for a null list.
    int setFundamentals(const TdFundamental* p_list, int count);
    // Appends fund when no fundamental is in use.
    bool addFundamental(const TdFundamental& fund);
    void clearFundamentals();
    uint32_t getFundamentalFreq(int i);
    // Thresholds of fundamental i (capacity one: i must be 0); another i reads 0 and stores nothing.
    float getFundUpperThreshold(int i);
    void setFundUpperThreshold(int i, float value);
    float getFundLowerThreshold(int i);
    void setFundLowerThreshold(int i, float value);

    // 300-point segments of one capture: numPts / 300 rounded up.
    int getNumSegments();
    // 300, or 0 when numPts is 0. Unlocked (calls getNumPts).
    int getSegmentSize();
    // A capture has no range to cut: the whole record.
    void getSegmentAttr(int i, TdCfgAttr& out);

private:
    void resetFundamental();

    mutable CriticalSection lock_;
    TdCfgAttr attr_;
    uint8_t modified_ = 0;
};
