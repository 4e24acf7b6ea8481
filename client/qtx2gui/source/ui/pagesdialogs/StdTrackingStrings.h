#pragma once

// The string-table entries of the standard tracking pages, registered by registerStdTrackingStrings.

#include "qtx2gui/platform/window/WinTypes.h"
#include "qtx2gui/source/regopts/TrackingRules.h"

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
// A refused registry write: the section's name fills the placeholder.
inline constexpr const char* SAVE_FAILED_TEXT = "Unable to save the settings (section %s).";

void registerStdTrackingStrings();
