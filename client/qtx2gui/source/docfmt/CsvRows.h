// Rows shared by the sweep and time-domain formats, and the strict field reading of their readers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qtx2gui/source/spectral/DispDataBase.h"
#include "qtx2gui/source/spectral/SweepPoint.h"

namespace csvrows {

// "%d,%d,%u,%f,%f,%f,%f,%f,%f\r\n": a sweep export row.
void appendSweepRow(std::string& out, const SweepPoint& p);
// "%u,%f,%f,%f,%d,%d\r\n": a row of the loadable formats (sweep and time).
void appendPointRow(std::string& out, const SweepPoint& p);
// A time-domain export row: appendPointRow's fields with the time in microseconds (appendMicroseconds).
void appendTimeRow(std::string& out, const SweepPoint& p);
// A time in nanoseconds (the receiver's time word) as microseconds: the whole part, then up to 3 decimals
// without trailing zeros when the time is not a whole microsecond ("0", "0.5", "9999.5", "12.345").
void appendMicroseconds(std::string& out, uint32_t ns);
// One row per point of the display data, in order, each built by appendRow; write gets whole rows, many at
// a time.
void writePointRows(const DispDataBase& data, void (*appendRow)(std::string&, const SweepPoint&),
                    const std::function<void(const std::string&)>& write);
// The fields of a line split at ",", empty fields kept; a field in double quotes (as csvtext::appendField
// writes one) is read whole, its doubled quotes as one.
std::vector<std::string> splitFields(const std::string& line);
// The whole field as a number ("C" form); false for anything else (text, empty, trailing characters).
bool parseLong(const std::string& field, long long& out);
bool parseDouble(const std::string& field, double& out);

}  // namespace csvrows
