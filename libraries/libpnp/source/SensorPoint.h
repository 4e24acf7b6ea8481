// The root of every point definition: a named point with a sensor type. FloatPoint carries a float
// value and is the base of the instrument's own points (QTXPoint); the other sensor types complete the
// family for lists of plain sensor values. Each class can be deleted through a SensorPoint pointer.
#pragma once

#include <cstdint>

// Sensor types.
enum SensorType : int {
    e_sensorFloat = 0,
    e_sensorInt = 1,
    e_sensorAlarm = 2,
    e_sensorState = 3,
    e_sensorString = 4
};

class SensorPoint {
public:
    // Room of every text of a point: 99 characters and the terminator.
    static constexpr int TEXT_SIZE = 100;

    explicit SensorPoint(int sensorType, const char* name = nullptr);
    virtual ~SensorPoint();

    int getSensorType() const { return sensorType_; }
    const char* getName() const { return name_; }
    // At most 99 characters; a null name leaves the name as it is.
    void setName(const char* name);

private:
    int sensorType_;
    char name_[TEXT_SIZE] = {};
};

class FloatPoint : public SensorPoint {
public:
    explicit FloatPoint(const char* name = nullptr) : SensorPoint(e_sensorFloat, name) {}
    ~FloatPoint() override;

    float getValue() const { return value_; }
    void setValue(float v) { value_ = v; }

private:
    float value_ = 0.0f;
};

class IntPoint : public SensorPoint {
public:
    explicit IntPoint(const char* name = nullptr) : SensorPoint(e_sensorInt, name) {}
    ~IntPoint() override;

    int32_t getValue() const { return value_; }
    void setValue(int32_t v) { value_ = v; }

private:
    int32_t value_ = 0;
};

class AlarmPoint : public SensorPoint {
public:
    explicit AlarmPoint(const char* name = nullptr) : SensorPoint(e_sensorAlarm, name) {}
    ~AlarmPoint() override;

    int32_t getValue() const { return value_; }
    void setValue(int32_t v) { value_ = v; }

private:
    int32_t value_ = -1;
};

class StatePoint : public SensorPoint {
public:
    explicit StatePoint(const char* name = nullptr) : SensorPoint(e_sensorState, name) {}
    ~StatePoint() override;
};

class StringPoint : public SensorPoint {
public:
    explicit StringPoint(const char* name = nullptr) : SensorPoint(e_sensorString, name) {}
    ~StringPoint() override;

    const char* getValue() const { return value_; }
    // At most 99 characters; null gives an empty text.
    void setValue(const char* text);

private:
    char value_[TEXT_SIZE] = {};
};

// A new point of the sensor type with the name, owned by the caller; null for a type outside 0 to 4.
SensorPoint* createSensorPoint(int sensorType, const char* name);

// Copies at most size - 1 characters of src (null: none) into dst and terminates it.
void copyPointText(char* dst, int size, const char* src);
