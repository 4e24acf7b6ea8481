// The instrument's I/O points: the frequency of a tracked fundamental, a measured quantity of a
// fundamental, harmonic or intermodulation product, a temperature, and three transient quantities.
// Each kind writes itself as one comma-separated line (no quoting: names and descriptions hold no
// comma), and parsePointLine reads a line back. These lines are the lines of an IOPointListObj, so
// they are both the point-list CSV files and what the receiver stores.
//
// Line form by kind (L the fundamental letter A-E):
//   frequency            name,description,Freq,L,frequency,,,,,MHz
//   measurement          name,description,Meas,L,,harmonic,active,intermodulation order,state,unit
//   temperature          name,description,Temp,IN or OUT,,,,,,unit
//   transient            name,description,Transient
//   transient length     name,description,TransientLength,,,,,,,us
//   transient intensity  name,description,TransientIntensity,,,,,dB   (eight fields: kept as stored)
#pragma once

#include <cstdint>

#include "libpnp/source/SensorPoint.h"

// Point kinds, index of POINT_TYPE_NAMES.
enum QTXPointKind : int {
    e_ptkFreq = 0,
    e_ptkMeas = 1,
    e_ptkTemp = 2,
    e_ptkTransient = 3,
    e_ptkTransientLength = 4,
    e_ptkTransientIntensity = 5,
    e_ptkCount = 6
};

// Units, index of POINT_UNIT_NAMES; e_unitNone marks a line whose unit field named no unit.
enum QTXPointUnit : int {
    e_unitMHz = 0,
    e_unitVrms = 1,
    e_unitIrms = 2,
    e_unitVpk = 3,
    e_unitIpk = 4,
    e_unitPhRad = 5,
    e_unitPhase = 6,
    e_unitRelPhRad = 7,
    e_unitRelPhase = 8,
    e_unitWatts = 9,
    e_unitVars = 10,
    e_unitDBm = 11,
    e_unitDBc = 12,
    e_unitZmag = 13,
    e_unitResist = 14,
    e_unitReact = 15,
    e_unitC = 16,
    e_unitF = 17,
    e_unitPercent = 18,
    e_unitUs = 19,
    e_unitDB = 20,
    e_unitNone = 21
};

// Temperature directions, index of POINT_DIRECTION_NAMES; e_dirNone: no direction keyword was read.
enum QTXPointDirection : int { e_dirIn = 0, e_dirOut = 1, e_dirNone = 2 };

// Keyword tables; lines match them whole and without regard to case.
extern const char* const POINT_TYPE_NAMES[e_ptkCount];
extern const char* const POINT_UNIT_NAMES[e_unitNone];
extern const char* const POINT_DIRECTION_NAMES[2];

class QTXPoint : public FloatPoint {
public:
    // The buffer callers give writeLine: a line is at most about 270 characters.
    static constexpr int LINE_BUF_SIZE = 513;
    static constexpr int MAX_FUND_IDX = 4;

    QTXPoint(const char* name, const char* description, int kind, int units = e_unitMHz);
    ~QTXPoint() override;

    // The point's line in buf (at most size - 1 characters, terminated); null when buf is null or
    // size below 1.
    virtual char* writeLine(char* buf, int size) const = 0;

    int getKind() const { return kind_; }
    const char* getDescription() const { return description_; }
    // At most 99 characters; null leaves the description as it is.
    void setDescription(const char* text);
    int getUnits() const { return units_; }
    void setUnits(int units) { units_ = units; }

    // "A" + the index within 0..4.
    static char fundLetter(int fundIdx);

private:
    char description_[TEXT_SIZE] = {};
    int kind_;
    int units_;
};

// The state of a frequency or measurement point: 1 to 5; any other value is stored as 1.
class StateQTXPoint {
public:
    int get() const { return state_; }
    void set(int state) { state_ = (state >= 1 && state <= 5) ? state : 1; }

private:
    int state_ = 1;
};

class FreqQTXPoint : public QTXPoint {
public:
    explicit FreqQTXPoint(const char* name = nullptr, const char* description = nullptr);
    ~FreqQTXPoint() override;
    char* writeLine(char* buf, int size) const override;

    int32_t getFundIdx() const { return fundIdx_; }
    void setFundIdx(int32_t idx) { fundIdx_ = idx; }
    int32_t getFrequency() const { return freq_; }
    void setFrequency(int32_t hz) { freq_ = hz; }
    int32_t getState() const { return state_.get(); }
    void setState(int32_t s) { state_.set(s); }

private:
    int32_t fundIdx_ = 0;
    int32_t freq_ = 0;
    StateQTXPoint state_;
};

class MeasQTXPoint : public QTXPoint {
public:
    static constexpr int MAX_IM_ORDER = 3;

    explicit MeasQTXPoint(const char* name = nullptr, const char* description = nullptr);
    ~MeasQTXPoint() override;
    // The unit written is the units' name up to React (15), else "Vrms".
    char* writeLine(char* buf, int size) const override;

    int32_t getFundIdx() const { return fundIdx_; }
    void setFundIdx(int32_t idx) { fundIdx_ = idx; }
    int32_t getHarmonic() const { return harmonic_; }
    void setHarmonic(int32_t h) { harmonic_ = h; }
    int32_t getActive() const { return active_; }
    void setActive(int32_t a) { active_ = a; }
    int32_t getIMOrder() const { return imOrder_; }
    // Kept within -3..3.
    void setIMOrder(int32_t order);
    int32_t getState() const { return state_.get(); }
    void setState(int32_t s) { state_.set(s); }

private:
    int32_t fundIdx_ = 0;
    int32_t harmonic_ = 0;
    int32_t active_ = 0;
    int32_t imOrder_ = 0;
    StateQTXPoint state_;
};

class TempQTXPoint : public QTXPoint {
public:
    explicit TempQTXPoint(const char* name = nullptr, const char* description = nullptr);
    ~TempQTXPoint() override;
    // The direction field is IN, OUT, or empty for any other direction; the unit written is the
    // units' name up to F (17), else "C".
    char* writeLine(char* buf, int size) const override;

    int32_t getDirection() const { return direction_; }
    void setDirection(int32_t d) { direction_ = d; }

private:
    int32_t direction_ = e_dirIn;
};

class TransientQTXPoint : public QTXPoint {
public:
    explicit TransientQTXPoint(const char* name = nullptr, const char* description = nullptr);
    ~TransientQTXPoint() override;
    char* writeLine(char* buf, int size) const override;
};

class TransientLengthQTXPoint : public QTXPoint {
public:
    explicit TransientLengthQTXPoint(const char* name = nullptr, const char* description = nullptr);
    ~TransientLengthQTXPoint() override;
    char* writeLine(char* buf, int size) const override;
};

class TransientIntensityQTXPoint : public QTXPoint {
public:
    explicit TransientIntensityQTXPoint(const char* name = nullptr, const char* description = nullptr);
    ~TransientIntensityQTXPoint() override;
    char* writeLine(char* buf, int size) const override;
};

// A new point of the kind (0-5) with its initial values, owned by the caller; null for another kind.
QTXPoint* createQTXPoint(const char* name, const char* description, int kind);

// Reads a point line (cut to 511 characters; the first ten fields are read). A new point owned by the
// caller, or null when the third field names no point type. Numbers are leading decimal integers with
// an optional sign, saturated at the 32-bit limits before any clamp; text that is no number reads 0.
QTXPoint* parsePointLine(const char* text);

// A new point of the same kind, name, description and values; null for a null point.
QTXPoint* clonePoint(const QTXPoint* point);

// Deletes a point of any kind; null is allowed.
void deletePoint(QTXPoint* point);
