// A point in time held both as the packed MCT_Timestamp that travels in packets and as its eight
// parts; converts between them, parses and prints the text form and adds intervals.
#pragma once

#include <cstdint>

#include "marncomm/source/MCSerializable.h"
#include "marncomm/source/MCWire.h"

class MCTimestamp : public MCObject {
public:
    MCTimestamp();
    explicit MCTimestamp(const MCT_Timestamp& r);
    // Parses the text form (see parse).
    explicit MCTimestamp(const char* text);
    MCTimestamp(const MCTimestamp& other);
    MCTimestamp& operator=(const MCTimestamp& other);

    // Same object, or all eight parts and all three packed fields equal.
    bool operator==(const MCTimestamp& other) const;
    bool operator!=(const MCTimestamp& other) const { return !(*this == other); }

    // Splits r into the parts and keeps it as the packed record.
    void set(const MCT_Timestamp& r);
    // Text form "yyyy/mm/dd hh:mm:ss[:mmm[.uuu]]", read at fixed positions (year 0, month 5,
    // day 8, hour 11, minute 14, second 17, ms 20, us 24), separators not examined; each number
    // is up to four digits. A null text or one of fewer than 19 characters leaves the defaults.
    void parse(const char* text);
    // "%.4d/%.2d/%.2d " (withDate), "%.2d:%.2d:%.2d", ":%.3d" (withMs), ".%.3d" (withUs), into the
    // object's 40-character buffer.
    const char* toString(bool withDate, bool withMs, bool withUs);
    // The same into a caller's buffer of size bytes, cut to fit and always terminated; null when
    // buf is null.
    char* toString(char* buf, int size, bool withDate, bool withMs, bool withUs) const;

    // Add an interval with carries into the larger units; nothing for n <= 0. Month lengths follow
    // daysInMonth; the year stays when it would pass 9998. Both forms are kept in step.
    void addYears(int n);
    void addMonths(int n);
    void addDays(int n);
    void addHours(int n);
    void addMinutes(int n);
    void addSeconds(int n);
    void addMilliseconds(int n);
    void addMicroseconds(int n);

    // Days of the month; 0 for a month outside 1 to 12. February has 29 days in every year
    // divisible by 4 (no century exception, as the host counts).
    static int daysInMonth(int year, int month);

    const MCT_Timestamp& getPacked() const { return packed_; }
    int getYear() const { return year_; }
    int getMonth() const { return month_; }
    int getDay() const { return day_; }
    int getHour() const { return hour_; }
    int getMinute() const { return minute_; }
    int getSecond() const { return second_; }
    int getMillisecond() const { return ms_; }
    int getMicrosecond() const { return us_; }

    // Packet form: the 12-byte MCT_Timestamp. deserialize also recomputes the parts.
    int serialize(uint8_t* buf, int max) override;
    int deserialize(const uint8_t* buf, int len) override;
    int size() override { return MC_TIMESTAMP_SIZE; }
    void setDefaults() override;
    bool isValid() override { return true; }
    void copy(const MCObject& other) override;
    bool equals(const MCObject& other) override;

private:
    static int monthLength(long long year, int month);
    void pack();
    void normaliseMonth();
    void carryYears(long long n);
    void carryMonths(long long n);
    void carryDays(long long n);
    void carryHours(long long n);
    void carryMinutes(long long n);
    void carrySeconds(long long n);
    void carryMilliseconds(long long n);
    void carryMicroseconds(long long n);

    MCT_Timestamp packed_;
    char text_[40];
    int32_t year_;
    int32_t month_;
    int32_t day_;
    int32_t hour_;
    int32_t minute_;
    int32_t second_;
    int32_t ms_;
    int32_t us_;
};
