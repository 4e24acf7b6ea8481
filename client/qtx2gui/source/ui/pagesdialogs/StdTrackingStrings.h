#pragma once

// The string-table entries of the standard tracking pages, registered by registerStdTrackingStrings.

#include "qtx2gui/platform/window/WinTypes.h"

inline constexpr UINT IDS_MAX_FUNDAMENTALS = 61224;
inline constexpr UINT IDS_FREQ_RANGE = 61248;
inline constexpr UINT IDS_FREQ_OUT_OF_RANGE = 61270;
inline constexpr UINT IDS_MAX_INTERMODS = 61329;
inline constexpr UINT IDS_MAX_STATES = 61331;

inline constexpr const char* MAX_FUNDAMENTALS_TEXT =
    "Up to %d fundamental frequencies can be added.\nSelect undesired fundamental frequencies and click the "
    "\"<< Remove\" button to delete them from the list.";
inline constexpr const char* FREQ_RANGE_TEXT =
    "The entered fundamental or its selected harmonic frequency is out-of-range.\nFundamental and harmonic "
    "frequencies must be between %d kHz and %d MHz.";
inline constexpr const char* FREQ_OUT_OF_RANGE_TEXT =
    "At least one frequency is out-of-range for the selected resolution. The invalid frequencies have been "
    "highlighted in the list on the right-hand side. Delete these frequencies or select a different resolution "
    "to continue.";
inline constexpr const char* MAX_INTERMODS_TEXT =
    "Max intermods (6) was exceeded. Please remove some intermods.";
// The limit in force is 48 total states; the text names 32, as the receiver's own message does.
inline constexpr const char* MAX_STATES_TEXT =
    "Max total states (32) was exceeded. Please remove some frequency components or reduce the number of states.";

// A refused registry write: the section's name fills the placeholder.
inline constexpr const char* SAVE_FAILED_TEXT = "Unable to save the settings (section %s).";

void registerStdTrackingStrings();
