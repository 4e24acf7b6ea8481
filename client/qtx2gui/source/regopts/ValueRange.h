#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>

// The range an option page accepts for one value it stores, and the page's warning for a value outside.
// The page checks what the user typed with it, a setup about to be recalled checks what the setup stores (a
// value outside refuses the setup whole, with the warning), and a record loaded from the store takes the
// nearest bound for a value outside, so that nothing sized by the value grows beyond what the page allows.
// A page that bounds a value on one side only leaves the other at the end of the type: INT64_MIN or
// INT64_MAX (or the end of the 32 bits a profile integer keeps), or REAL_NO_MAX for a value with decimals.
// Such an end is no bound of the page's, and no text writes it as a number.
struct ValueRange {
    const char* page;  // the page's caption
    const char* what;  // the value, as the page labels it
    int64_t min;
    int64_t max;
    // The page's warning for a value outside the range.
    std::string (*warning)(const ValueRange& range, int64_t value);

    bool holds(int64_t value) const { return value >= min && value <= max; }
    int64_t nearest(int64_t value) const { return value < min ? min : value > max ? max : value; }
    // The page's warning, or empty when the value is taken.
    std::string refusal(int64_t value) const { return holds(value) ? std::string() : warning(*this, value); }
};

// The upper end of a value with decimals that its page bounds from below only: the largest a float holds
// (such values are kept in floats, or are times that no run reaches), so that no value held is infinite.
inline constexpr double REAL_NO_MAX = FLT_MAX;

// The same for a value the page takes with decimals. A value that is not a number is outside, and taken as
// the lower bound.
struct RealRange {
    const char* page;
    const char* what;
    double min;
    double max;
    std::string (*warning)(const RealRange& range, double value);

    bool holds(double value) const { return value >= min && value <= max; }
    double nearest(double value) const { return !(value >= min) ? min : value > max ? max : value; }
    std::string refusal(double value) const { return holds(value) ? std::string() : warning(*this, value); }
};

// The greatest number a numeric edit takes with `whole` digits before the decimal point and `decimals` after
// it (999.999 for 3 and 3), and the least above 0 (0.001 for 3 decimals, 1 for none): the ends of the values
// a page takes through such an edit, the same doubles as the stored texts of those numbers read back.
constexpr double numericEditLeast(int decimals)
{
    double divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    return 1 / divisor;
}
constexpr double numericEditGreatest(int whole, int decimals)
{
    double nines = 1;
    double divisor = 1;
    for (int i = 0; i < whole + decimals; ++i)
        nines *= 10;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    // Both exact, so the quotient is the double nearest the number, as its text reads back.
    return (nines - 1) / divisor;
}

// A range in words: "2 to 20000", or "at least 0" / "at most 16" for a range its page bounds on one side;
// the end of a type is never written as a number.
std::string rangeText(const ValueRange& range);
std::string rangeText(const RealRange& range);

// The warning of a page that words no range of its own: "The <value's name> (<value>) must be between <min>
// and <max>." ("must be at least <min>." or "must be at most <max>." for a range bounded on one side).
std::string betweenWarning(const ValueRange& range, int64_t value);
std::string betweenWarning(const RealRange& range, double value);

// A value a record's load found outside its range, with the range (some depend on other values: the arc
// length's on the sample period) and the bound it took instead.
// A value with decimals has realRange set instead of range, and its values in storedReal and takenReal.
// A value stored as a word where a number is kept has `word` set (what is stored) and takenText (what the
// load used instead, as its record shows it); its range names the page and the value.
struct OutOfRange {
    std::optional<ValueRange> range;
    std::string section;
    std::string key;
    int64_t stored = 0;
    int64_t taken = 0;
    std::optional<RealRange> realRange;
    double storedReal = 0;
    double takenReal = 0;
    std::optional<std::string> word;
    std::string takenText;
    // What the record used in place of the stored value where that is neither a bound nor the value's default
    // ("the default sweep"): the notice names it.
    std::string usedInstead;
    // A flag of a property bag: its stored forms are "true" and "false" rather than a number.
    bool trueFalse = false;
};

// A value with decimals as the notices write it: a whole number below a billion in full ("1000000"), any
// other in its shortest form ("2.5", "1e-06", "3.40282e+38").
std::string realValueText(double value);

// The page's warning for the stored value.
std::string pageRefusal(const OutOfRange& found);

// Why a setup that holds the value is refused: the value, its page and the range, then the page's warning.
std::string recallRefusal(const OutOfRange& found);

// What the user is told of a value the load took a bound or a default for: the value, its page and the bound
// (or what a word was replaced with).
std::string outOfRangeNotice(const OutOfRange& found);
// True the first time in this process that this finding (its section, key and stored value) is offered:
// records are loaded again and again (each sheet that opens, each capture), and the user is told once.
bool firstTelling(const OutOfRange& found);
