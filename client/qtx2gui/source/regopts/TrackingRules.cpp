#include "qtx2gui/source/regopts/TrackingRules.h"

#include <cstdio>

#include "qtx2gui/source/regopts/TriggerOpts.h"

std::string avgWindowRefusal(int mode, int64_t winSize)
{
    if (mode != 1 || winSize <= AVG_MAX_FIXED_WINDOW)
        return {};
    char text[128];
    std::snprintf(text, sizeof(text), "The maximum window size is limited to %d.", AVG_MAX_FIXED_WINDOW);
    return text;
}

std::string stepListRefusal(const std::string& text)
{
    return isValidStepList(text.c_str()) ? std::string() : "Invalid step parameter list!";
}
