#pragma once

#include <cstdint>
#include <string>

// Rules of the tracking sheet's pages over the values they store, with the pages' warnings (empty when the
// value is taken). The pages check what the user typed and a setup about to be recalled checks what it
// stores, through the same functions.

// The averaging page's record (an AvgExObj) is the section "AvgEx"; a fixed (simple) window (mode 1) of more
// than 16 samples is refused.
constexpr const char* AVG_EX_SECTION = "AvgEx";
constexpr int AVG_MAX_FIXED_WINDOW = 16;
std::string avgWindowRefusal(int mode, int64_t winSize);

// The trigger tool page: a step list that parseStepList does not take.
std::string stepListRefusal(const std::string& text);
