// Text helpers of the point lines and names: keyword matching and bounded number reading.
#pragma once

#include <cstdint>

// ASCII upper case; other bytes (UTF-8 included) unchanged.
char asciiUpper(char c);

// The index of the keyword equal to text without regard to ASCII case; -1 when none is, and for a text
// of more than 99 characters.
int matchKeyword(const char* text, const char* const* table, int count);

// A leading decimal integer with an optional sign (blanks before it skipped), saturated at the 32-bit
// limits; 0 for a text that does not start with a number.
int32_t parseLineInt(const char* text);
