/*
 * Pairs the tracking pages' string IDs with their limit and range messages and enters them in the
 * string table in one call.
 */
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"

#include "qtx2gui/platform/window/StringTable.h"

void registerStdTrackingStrings()
{
    RegisterStrings({{IDS_MAX_FUNDAMENTALS, MAX_FUNDAMENTALS_TEXT},
                     {IDS_FREQ_RANGE, FREQ_RANGE_TEXT},
                     {IDS_FREQ_OUT_OF_RANGE, FREQ_OUT_OF_RANGE_TEXT},
                     {IDS_MAX_INTERMODS, MAX_INTERMODS_TEXT},
                     {IDS_MAX_STATES, MAX_STATES_TEXT}});
}
