#pragma once

#include <cstdint>
#include <ctime>

#include "common/sys/TimeUtil.h"
#include "marncomm/source/MCWire.h"

// Conversions between the system's three time records (TimeVal, MCT_Timestamp, MCT_DateAndTime) and elapsed
// times between two instants. Calendar conversions go through the locked time utilities.
//
// The microseconds of "now" come from the tick counter of the time utilities, so they are not in step with
// the seconds: a TimeVal of now is accurate to the second.

// Microseconds from earlier to later; 0 unless later lies after earlier.
uint64_t elapsedUs(const TimeVal& later, const TimeVal& earlier);
// elapsedUs when it is below 4294967295, else 0.
uint32_t elapsedUs32(const TimeVal& later, const TimeVal& earlier);
// elapsedUs / 1000, truncated.
uint64_t elapsedMs(const TimeVal& later, const TimeVal& earlier);

// {(year + 1900) x 10000 + (month + 1) x 100 + day, hour x 10000 + minute x 100 + second, tv microseconds}.
MCT_Timestamp packTimestamp(const struct tm& cal, const TimeVal& tv);

// The UTC calendar time of tv's seconds, packed. The host counts its local clock's seconds as UTC, so a host
// time value comes out as the local wall time the client set; {0, 0} gives {19700101, 0, 0} in every zone.
MCT_Timestamp timeValToTimestamp(const TimeVal& tv);
void timeValToTimestamp(const TimeVal& tv, MCT_Timestamp& out);
// The timestamp's fields taken as local time (daylight saving left to the runtime); {0, 0} when the runtime
// cannot convert them or the result does not fit the 32-bit seconds.
TimeVal timestampToTimeVal(const MCT_Timestamp& ts);

// Splits the packed words into the eight fields (integer division throughout).
MCT_DateAndTime splitTimestamp(const MCT_Timestamp& ts);

// The local date and time of now.
MCT_Timestamp getTimestampNow();
void getTimestampNow(MCT_Timestamp& out);
// timeValToTimestamp of now.
MCT_Timestamp getUtcTimestampNow();
// getTimestampNow, split: the local date and time (the host's clock is set from it).
MCT_DateAndTime getDateAndTimeNow();
MCT_DateAndTime getUtcDateAndTimeNow();
TimeVal getTimeValNow();

// Setting the system clock is not supported: -1 for every input.
int setSystemDateAndTime(const MCT_DateAndTime& dt);
int setSystemTimestamp(const MCT_Timestamp& ts);
