#pragma once

// The quantity codes 0 to 14 index three parallel tables; the same codes are the units of graph subsets,
// sweep traces and threshold conditions. Graphs title their series with the titles; tables head their
// columns with the short name followed by the unit in parentheses. Callers guard the index themselves.
inline constexpr int NUM_QUANTITY_CODES = 15;

inline constexpr const char* QUANTITY_TITLES[NUM_QUANTITY_CODES] = {
    "Fund",  "Harm",        "Frequency", "Frequency", "Voltage",   "Current",   "Phase",     "Impedance",
    "Power", "Power (dBm)", "Rel Phase", "Rel Power", "Del Power", "Fwd Power", "Rfl Power",
};

inline constexpr const char* QUANTITY_SHORT_NAMES[NUM_QUANTITY_CODES] = {
    "F", "H", "F set", "F actual", "Vrms", "Irms", "Phase", "Z",
    "P", "P", "Phase", "dB",       "PDel", "PFwd", "PRfl",
};

inline constexpr const char* UNIT_NAMES[NUM_QUANTITY_CODES] = {
    "", "", "Hz", "Hz", "Volts", "Amps", "Deg", "Ohms", "Watts", "dBm", "Deg", "", "W", "W", "W",
};

// True for a code that indexes the tables.
constexpr bool isQuantityCode(int code)
{
    return code >= 0 && code < NUM_QUANTITY_CODES;
}
