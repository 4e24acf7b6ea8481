/*
 * Keeps the texts of points within their fixed buffers and builds the plain point for a sensor
 * type number. Names and string values both go through copyPointText, which does the cutting and
 * terminating.
 */
#include "libpnp/source/SensorPoint.h"

void copyPointText(char* dst, int size, const char* src)
{
    if (dst == nullptr || size < 1) {
        return;
    }
    int n = 0;
    if (src != nullptr) {
        // One place is held back for the terminator: with size 100 the loop stops after 99
        // characters.
        while (n < size - 1 && src[n] != '\0') {
            dst[n] = src[n];
            ++n;
        }
    }
    dst[n] = '\0';
}

SensorPoint::SensorPoint(int sensorType, const char* name) : sensorType_(sensorType)
{
    setName(name);
}

SensorPoint::~SensorPoint() = default;

void SensorPoint::setName(const char* name)
{
    // Unlike StringPoint::setValue, where null clears the text, null here changes nothing.
    if (name != nullptr) {
        copyPointText(name_, TEXT_SIZE, name);
    }
}

FloatPoint::~FloatPoint() = default;
IntPoint::~IntPoint() = default;
AlarmPoint::~AlarmPoint() = default;
StatePoint::~StatePoint() = default;
StringPoint::~StringPoint() = default;

void StringPoint::setValue(const char* text)
{
    copyPointText(value_, TEXT_SIZE, text);
}

SensorPoint* createSensorPoint(int sensorType, const char* name)
{
    switch (sensorType) {
    case e_sensorFloat:
        return new FloatPoint(name);
    case e_sensorInt:
        return new IntPoint(name);
    case e_sensorAlarm:
        return new AlarmPoint(name);
    case e_sensorState:
        return new StatePoint(name);
    case e_sensorString:
        return new StringPoint(name);
    default:
        return nullptr;
    }
}
