#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "qtx/source/QTXConfigObj.h"

class Properties;

// Step modes of a sweep.
enum : uint16_t { e_qtxStepModeLinear = 0, e_qtxStepModeLog = 1 };

// The whole sweep configuration (packet form of 28 bytes, layout in SweepCfgObj.cpp).
struct SweepCfgAttr {
    uint32_t start = 0;  // Hz
    uint32_t stop = 0;  // Hz
    uint32_t step = 0;  // Hz
    uint32_t resolution = 0;  // Hz
    uint8_t isCont = 0;  // non-zero: the sweep repeats
    uint8_t fmt[3] = {};  // format codes, kept, sent and loaded only
    uint16_t stepMode = 0;  // e_qtxStepModeLinear or e_qtxStepModeLog
    uint32_t numPts = 0;  // point count of a logarithmic sweep
    uint16_t detFilter = 0;  // detector filter index ("1 MHz", "100 kHz", "10 kHz", "1 kHz")
};

// Limits of the receiver's sweep.
constexpr uint32_t SWEEP_MIN_FREQ = 300000;
constexpr uint32_t SWEEP_MAX_FREQ = 253000000;
constexpr uint32_t SWEEP_MIN_STEP = 60;
constexpr uint32_t SWEEP_MAX_STEP = 100000000;
// Points of one segment: the capacity of one sweep dataset.
constexpr int SWEEP_SEGMENT_POINTS = 300;
// The longest sweep the receiver allows: its whole range in its finest step, 4,211,667 points in 14,039
// segments. A linear sweep within the bounds above never exceeds it; what holds a sweep is sized up to it.
constexpr uint32_t SWEEP_MAX_POINTS = (SWEEP_MAX_FREQ - SWEEP_MIN_FREQ) / SWEEP_MIN_STEP + 1;
constexpr int SWEEP_MAX_SEGMENTS =
    static_cast<int>((SWEEP_MAX_POINTS + SWEEP_SEGMENT_POINTS - 2) / SWEEP_SEGMENT_POINTS);
// The largest count the point count field takes (the count of a logarithmic sweep, or a fixed one).
constexpr uint32_t SWEEP_MAX_NUM_PTS = 65535;
constexpr int SWEEP_MAX_FMT_CODE = 14;

// Frequency and step limited to their ranges, compared as signed 32-bit values: a value with the top bit
// set counts as negative and becomes the lower bound.
uint32_t clampSweepFreq(uint32_t f);
uint32_t clampSweepStep(uint32_t f);
// 300000 <= f <= 253000000.
bool isValidFreq(uint32_t f);
// (stop - start) / step + 1; 0 when step is 0 or stop lies below start.
uint32_t calcNumPts(uint32_t start, uint32_t stop, uint32_t step);
// (stop - start) / (n - 1); 0 when n < 2 or stop lies below start.
uint32_t calcStepFreq(uint32_t start, uint32_t stop, int n);
// The 300-point segments of a sweep of n points: a last segment that would hold a single point is not made.
int calcNumSegments(uint32_t n);
// The points those segments hold: n less a last point left alone in a segment, which is not measured.
uint32_t calcMeasuredPts(uint32_t n);
// start + step * (n / 2), n / 2 truncated toward zero.
uint32_t calcCenterFreq(uint32_t start, uint32_t step, int n);
// center - (n / 2) * step rounded to the nearest Hz; limited to 0..4294967295.
uint32_t calcStartFreq(uint32_t center, uint32_t step, int n);
// The frequency halfway between a and b (in either order).
uint32_t calcMidFreq(uint32_t a, uint32_t b);

// The receiver's configuration for the spectral search (sweep) mode, with the sweep's point arithmetic: how
// many points a sweep has, how it is cut into segments of 300 points (one sweep dataset each) and the range
// of each segment. Property keys "Sweep.*".
//
// Every operation holds the object's re-entrant lock for the whole call, except isCont and getSegmentSize.
// Clamps apply where a whole record enters (packet, properties, setAttr and so copies); the single-field
// setters store what they are given.
class SweepCfgObj : public QTXConfigObj {
public:
    static constexpr int PACKET_SIZE = 28;

    SweepCfgObj();
    explicit SweepCfgObj(const SweepCfgAttr& attr);
    SweepCfgObj(const SweepCfgObj& other);
    ~SweepCfgObj() override;

    int serialize(uint8_t* buf, int max) override;
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;
    bool isValid() override;  // always true
    void copy(const MCObject& other) override;  // another class: nothing happens
    bool equals(const MCObject& other) override;  // another class: false

    void setDefaultProps(Properties* p_props) override;
    void toProps(Properties* p_props) override;
    void fromProps(Properties* p_props) override;
    // What a bag asks for before fromProps clamps it: the point count uncut, and the points of a linear
    // sweep over the stored start, stop and step.
    static uint32_t storedNumPts(Properties* p_props);
    static uint32_t storedLinearPts(Properties* p_props);
    // The whole record as the bag stores it, no value limited (the point count uncut as well).
    static SweepCfgAttr storedAttr(Properties* p_props);

    // Copies other's record through setAttr (so its frequencies are clamped); other is read without its lock.
    virtual SweepCfgObj& operator=(const SweepCfgObj& other);
    void assign(const SweepCfgObj& other) { *this = other; }

    void getAttr(SweepCfgAttr& out);
    // Frequencies and step clamped, isCont and stepMode reduced to bit 0, the rest copied.
    void setAttr(const SweepCfgAttr& attr);

    uint32_t getStartFreq();
    uint32_t getStopFreq();
    uint32_t getStepFreq();
    uint32_t getResolution();
    void setStartFreq(uint32_t f);
    void setStopFreq(uint32_t f);
    void setStepFreq(uint32_t f);
    void setResolution(uint32_t f);
    uint16_t getStepMode();
    void setStepMode(uint16_t mode);
    uint32_t getNumPts();
    void setNumPts(uint16_t n);
    uint16_t getDetFilter();
    void setDetFilter(uint8_t index);
    bool isCont() const { return attr_.isCont != 0; }  // unlocked
    void setCont(uint8_t cont);
    // Code i (0 to 2); 0 for another i.
    uint8_t getFmt(int i);
    // Stores the code when i is 0 to 2 and the code 0 to 14; else nothing.
    void setFmt(int i, uint8_t code);

    // Points of one sweep: numPts in the logarithmic mode, else calcNumPts(start, stop, step).
    uint32_t getNumSweepPts();
    // 300-point segments of one sweep. A last segment that would hold a single point is not made (the
    // receiver measures the sweep this way): 1 point gives 0, 301 give 1, 302 give 2.
    int getNumSegments();
    // The points the segments hold (calcMeasuredPts): 1 to 2 MHz in 476 Hz steps is 2101 points, 2100
    // measured. What a sweep's data, its graph and the count shown are sized for.
    uint32_t getNumMeasuredPts();
    // 300, or 0 when the sweep has no point. Unlocked (calls getNumSweepPts).
    int getSegmentSize();
    // The record of segment i of a linear sweep: the whole record with start and stop cut to the segment;
    // the whole range when i is not a segment of the sweep.
    void getSegmentAttr(int i, SweepCfgAttr& out);

private:
    mutable CriticalSection lock_;
    SweepCfgAttr attr_;
};
