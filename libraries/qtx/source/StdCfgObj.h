#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "common/util/String.h"
#include "qtx/source/QTXConfigObj.h"
#include "qtx/source/StdCfgAttr.h"

class Properties;

// The standard tracking configuration: up to three fundamentals with their harmonics and intermodulation
// products, the timing of up to four pulse states, averaging, up to ten de-embedding segments and two
// reporting settings. Its packet form is the payload the receiver parses (460 bytes, layout in StdCfgObj.cpp);
// its property form uses the keys "StdCfg.*", "Threshold.AvgChangePerc" and "Deembed.*".
//
// Every setter and every multi-field operation holds the object's re-entrant lock for the whole call; the
// getters marked "unlocked" read one field without it.
class StdCfgObj : public QTXConfigObj {
public:
    static constexpr int MAX_FUNDAMENTALS = StdCfgAttr::MAX_FUNDAMENTALS;
    static constexpr int MAX_DEEMBED_SEGS = StdCfgAttr::MAX_DEEMBED_SEGS;
    static constexpr int MAX_STATES = StdCfgAttr::MAX_STATES;
    static constexpr int MAX_AVG_WINDOW = 7;
    static constexpr int MAX_IM_SEL = 3;
    static constexpr int MAX_IMF2 = 3;

    static constexpr int PACKET_SIZE = 460;  // what serialize writes and deserialize needs
    static constexpr int PACKET_CONSUMED = 451;  // what deserialize reports: the reserved tail is not read
    static constexpr int FUNDAMENTAL_SIZE = 48;
    static constexpr int FUNDAMENTALS_BLOCK_SIZE = MAX_FUNDAMENTALS * FUNDAMENTAL_SIZE;  // 144
    static constexpr int DEEMBED_SEG_SIZE = 20;
    static constexpr int DEEMBED_BLOCK_SIZE = MAX_DEEMBED_SEGS * DEEMBED_SEG_SIZE;  // 200
    static constexpr int STATE_SIZE = 20;

    StdCfgObj();
    StdCfgObj(const StdCfgObj& other);
    explicit StdCfgObj(const StdCfgAttr& attr);
    ~StdCfgObj() override;

    // MCSerializable / MCObject.
    int serialize(uint8_t* buf, int max) override;
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;
    bool isValid() override;  // at least one fundamental
    void copy(const MCObject& other) override;  // another class: nothing happens
    bool equals(const MCObject& other) override;  // another class: false

    // QTXConfigObj: the property form.
    void setDefaultProps(Properties* p_props) override;
    void toProps(Properties* p_props) override;
    void fromProps(Properties* p_props) override;

    // Copies every field of other through setAttr (its counts clamped); other is read without its lock.
    virtual StdCfgObj& operator=(const StdCfgObj& other);
    void assign(const StdCfgObj& other) { *this = other; }

    // The record in place, unlocked: for callers that read the whole record (validation).
    StdCfgAttr* attr() { return &attr_; }
    const StdCfgAttr* attr() const { return &attr_; }
    // A copy: cleared first, fundamentals and segments copied up to their counts.
    void getAttr(StdCfgAttr& out);
    // Cleared first, then copied; fundamentals limited to 3, segments to 10, states to 4, AvgWindow to 7.
    void setAttr(const StdCfgAttr& in);

    // Fundamentals.
    uint8_t getNumFundamentals() const { return attr_.NumFundamentals; }  // unlocked
    void setNumFundamentals(int n);  // 0 to 3; the records stay
    bool getFundamental(StdFundamental& out, int index);
    bool setFundamental(const StdFundamental& fund, int index);
    int getFundamentals(StdFundamental* p_out, int maxCount);
    int setFundamentals(const StdFundamental* p_funds, int n);
    bool addFundamental(const StdFundamental& fund);
    void clearFundamentals();
    StdFundamental* getFundamentalPtr(int index);  // unlocked; null outside the count
    uint32_t getFundamentalFreq(int index);  // 0 outside the count
    int findFundamental(uint32_t freq);  // -1 when none, or for 0 Hz

    // De-embedding.
    uint8_t getNumDeembedSegs() const { return attr_.NumDeembedSegs; }  // unlocked
    void setNumDeembedSegs(int n);  // 0 to 10
    bool getDeembedSeg(StdDeembedSeg& out, int index);  // 0 to 9, whatever the count
    bool setDeembedSeg(const StdDeembedSeg& seg, int index);
    int getDeembedSegs(StdDeembedSeg* p_out, int maxCount);
    int setDeembedSegs(const StdDeembedSeg* p_segs, int n);  // returns n limited to 0..10
    uint8_t getDeembedOpts() const { return attr_.DeembedOpts; }  // unlocked
    void setDeembedOpts(uint8_t opts);
    bool isDeembedEnabled() const { return (attr_.DeembedOpts & 0x01) != 0; }  // unlocked
    void setDeembedEnabled(bool enabled);
    bool getDeembedDirection() const { return (attr_.DeembedOpts & 0x80) != 0; }  // unlocked
    void setDeembedDirection(bool direction);
    void resetDeembed();

    // Averaging and rates.
    uint8_t getAvgWindow() const { return attr_.AvgWindow; }  // unlocked
    void setAvgWindow(int code);  // 0 to 7
    int getAvgWindowSize() const;  // unlocked; 0 for code 0, else 2^code
    uint16_t getAvgChangePerc() const { return attr_.AvgChangePerc; }  // unlocked
    void setAvgChangePerc(uint16_t perc);
    int32_t getDataUpdateRate() const { return attr_.DataUpdateRate; }  // unlocked
    void setDataUpdateRate(int32_t ms);
    int32_t getPulseSyncDelay();
    void setPulseSyncDelay(int32_t delay);

    // Pulse states. The getters are unlocked; a state index outside 0..3 reads 0 and is refused by the
    // setters (false, nothing stored).
    uint8_t getNumStates() const { return attr_.NumStates; }  // unlocked
    void setNumStates(int n);  // 0 to 4
    int32_t getPulsePeriod() const { return attr_.PulsePeriod; }  // unlocked
    void setPulsePeriod(int32_t period);
    int32_t getTrkStateDelay(int state) const;
    int32_t getTrkStateDur(int state) const;
    int32_t getTrkStateNumFrames(int state) const;
    int32_t getDetStateDelay(int state) const;
    int32_t getDetStateDur(int state) const;
    bool setTrkStateDelay(int state, int32_t value);
    bool setTrkStateDur(int state, int32_t value);
    bool setTrkStateNumFrames(int state, int32_t value);
    bool setDetStateDelay(int state, int32_t value);
    bool setDetStateDur(int state, int32_t value);

    // Reporting.
    int32_t getTrkDataViaRS232En() const { return attr_.trkDataViaRS232En; }  // unlocked
    void setTrkDataViaRS232En(int32_t enabled);
    int32_t getToneGroupNum();
    void setToneGroupNum(int32_t group);

    // Tones (StdCfgTones.h), under the lock.
    int getNumTones();
    int getNumRecords();
    // The set frequency of a tone in state s (0 to 3): StateFreq[s] times (harmonic index + 1) for a harmonic
    // index 1 to 4, else plus order x the partner's StateFreq[s]; 32-bit unsigned arithmetic. 0 for a
    // fundamental index outside the count or a state outside 0..3.
    uint32_t getToneFreq(int fundIndex, int harmIndex, int imOrder, int state);
    // Whether every fundamental, harmonic and extreme intermodulation product lies in [minHz, maxHz].
    bool fitsRange(uint32_t minHz, uint32_t maxHz);
    // Clamps the fundamentals into [minHz, maxHz], drops the harmonics above maxHz and lowers IMSel until
    // the products fit.
    void limitToRange(uint32_t minHz, uint32_t maxHz);

    // Blocks of the packet form, also single attributes of the configuration class: all three fundamentals
    // (144 bytes) and all ten segments (200 bytes), counts not included. Each returns its block size, or 0
    // and moves nothing when the buffer is null or shorter than the block.
    int writeFundamentals(uint8_t* buf, int max);
    int readFundamentals(const uint8_t* buf, int len);
    int writeDeembedSegs(uint8_t* buf, int max);
    int readDeembedSegs(const uint8_t* buf, int len);

    // The HarmSel text: the indexes of the set bits 0 to 4 as a list text ("3{0,1,4}").
    static String harmSelToStr(uint16_t harmSel);
    // A list text back into a mask; an index above 4 selects bit 4; no list gives 0.
    static uint16_t strToHarmSel(const char* text);

private:
    CriticalSection lock_;
    StdCfgAttr attr_;
};
