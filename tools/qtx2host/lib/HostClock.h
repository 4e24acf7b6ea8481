// The host's two clocks.
//
// The monotonic clock paces the simulated receiver: steady time by default, or a manual clock that
// only moves when a test advances it (so that no test depends on how fast the machine is).
//
// The wall clock holds the local date and time that a client set (host configuration attribute 38,
// or the date in its object copy) and runs on with the monotonic clock. Its time values count that
// clock's seconds as if they were UTC, so a client that converts them through UTC reads back the
// local wall time it set. Until a client sets it, it starts from the machine's local time.
//
// Wall instants are microseconds since 1970-01-01 00:00 counted as UTC. The wire's time value has
// signed 32-bit seconds, so the wall clock accepts dates from 1970 to 2037 only.
//
// No lock of its own: the host's lock guards it with the rest of the instrument.
#pragma once

#include <cstdint>

#include "common/sys/TimeUtil.h"
#include "marncomm/source/MCWire.h"

class HostClock {
public:
    HostClock();

    // Monotonic microseconds.
    int64_t nowUs() const;
    // From now on the monotonic clock stands still where it is until advanceUs moves it.
    void useManual();
    bool isManual() const { return manual_; }
    // Moves the manual clock forward; nothing on the steady clock or for a negative step.
    void advanceUs(int64_t us);

    // Sets the wall clock to this local date and time, now. False, and nothing changed, for a date
    // that does not exist or lies outside 1970 to 2037.
    bool setDateTime(const MCT_DateAndTime& dt);
    MCT_DateAndTime dateTime() const;
    // The wall clock at the monotonic instant monoUs.
    int64_t wallUs(int64_t monoUs) const;
    int64_t wallNowUs() const { return wallUs(nowUs()); }

    static TimeVal toTimeVal(int64_t wallUs);
    static MCT_Timestamp toTimestamp(int64_t wallUs);
    static MCT_DateAndTime toDateAndTime(int64_t wallUs);
    // The date and time as a wall instant; -1 when it does not exist or lies outside 1970 to 2037.
    static int64_t fromDateAndTime(const MCT_DateAndTime& dt);

private:
    static int64_t steadyUs();

    bool manual_ = false;
    int64_t manualUs_ = 0;
    int64_t wallBaseUs_ = 0;  // the wall clock at monoBaseUs_
    int64_t monoBaseUs_ = 0;
};
