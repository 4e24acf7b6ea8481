#pragma once

#include <string>

// UTF-8 <-> code points, for controls that count characters. Malformed bytes read as U+FFFD.
std::u32string utf8ToUtf32(const std::string& s);
std::string utf32ToUtf8(const std::u32string& s);
