// Text helpers shared by the client, the capture exports, the graphs, the tables and the dialogs: the text
// of a protocol error code, numbers formatted for display with trailing zeros trimmed, the parsing of such
// texts back into numbers, and conversions between the foundation library's String and std::string (the
// text type of this layer).
//
// Decimal symbols: a "locale" flag of true means the user's decimal symbol (getDecimalSymbol), which texts
// for people use; false means ".", which texts that files or the wire read use. Numbers are printed and read
// here without the C library's locale (whatever setlocale the process made), so a "." text stays a "."
// text. Decimal counts are limited to 0..MAX_DECIMALS; a negative count counts as 0.
//
// All operations are static and reentrant.
#pragma once

#include <cstdint>
#include <string>

class String;

class StringUtil {
public:
    // Frequency units: the unit index fixes the decimals between hertz and the unit (6, 3, 0); any index
    // other than kHz and Hz is taken as MHz.
    enum FreqUnits { e_funitsMHz = 0, e_funitskHz = 1, e_funitsHz = 2, e_funitsLast = 3 };
    enum TimeUnits { e_tunitsuSecs = 0, e_tunitsmSecs = 1, e_tunitsLast = 2 };

    static constexpr int MAX_DECIMALS = 340;

    // "MHz", "kHz", "Hz" for a unit index below e_funitsLast, else "".
    static const char* freqUnitName(int unit);
    // "uSecs", "mSecs" for a unit index below e_tunitsLast, else "".
    static const char* timeUnitName(int unit);

    // The text of a protocol result code; empty for 27 and 28, the text of code 0 for codes without a text
    // of their own.
    static std::string errorCodeToString(int code);

    // The frequency in the unit: "0" for 0 Hz; a value below one unit printed with nine decimals; else the
    // whole hertz with the separator moved in; then trimDecimals(min, max).
    static std::string formatFreq(uint32_t freqHz, int unit, int minDecimals, int maxDecimals, bool locale);
    // The value as thousandths (3 decimals moved in) with the flag, else as a whole number; trimmed as
    // formatFreq.
    static std::string formatScaled(uint32_t value, bool scaled, int minDecimals, int maxDecimals,
                                    bool locale);
    // Fixed-point with maxDecimals decimals, the user's decimal symbol, trailing zeros trimmed down to
    // minDecimals. "NaN" for an infinite or not-a-number value.
    static std::string formatDouble(double x, int minDecimals, int maxDecimals);
    // Fixed-point with exactly that many decimals (rounded to them), the user's decimal symbol; "NaN" for
    // an infinite or not-a-number value.
    static std::string formatDoubleExact(double x, int decimals);
    // "%d".
    static std::string intToCString(int value);
    static void intToCString(std::string& out, int value);

    // The frequency text in the unit back to hertz: the text is cut to the unit's decimals (no rounding),
    // then the whole part and the decimals are read separately, as far as they are digits. A leading '-'
    // gives a negative result; the result saturates at the int range. 0 for a null text or no number.
    static int parseFreqText(const char* text, int unit, bool locale);
    // The same with 3 decimals (thousandths) when scaled is set, else whole units.
    static int parseScaledText(const char* text, bool scaled, bool locale);
    // The number at the start of the text, the user's decimal symbol or "." as separator; 0 for a null
    // text or no number.
    static double parseDouble(const char* text);

    // Trailing white space removed; an empty text is returned as it is. The separator is the user's
    // symbol with the locale flag, else "." (the user's symbol, when it differs, is first turned into ".").
    // With n decimals after the separator: more than max are cut (no rounding; with max 0 the separator
    // goes and nothing is appended); trailing zeros beyond min are removed (the separator with them when
    // no decimal is left); fewer than min are padded with zeros. Without a separator and min > 0 the
    // separator and min zeros are appended. A text that holds '#' becomes "NaN".
    static std::string trimDecimals(const std::string& text, int minDecimals, int maxDecimals, bool locale);
    // The same separator rules, then exactly d decimals: cut (with d 0 the separator goes) or padded with
    // zeros (the separator added first when missing).
    static std::string fixDecimals(const std::string& text, int decimals, bool locale);

    // The first character of the user's decimal symbol: that of the locale the environment names (the
    // LC_ALL, LC_NUMERIC and LANG variables, looked at on every call); '.' when that locale cannot be built
    // or its symbol is not a single ASCII character.
    static char getDecimalSymbol();

    static String cstringToString(const std::string& text);
    static std::string stringToCString(const String& text);
    // An empty text for a null pointer.
    static std::string charsToCString(const char* text);
    // Copies the text into buf of size bytes: at most size - 1 characters and a terminating zero. Nothing
    // for a null buf or a size below 1.
    static void cstringToChars(const std::string& text, char* buf, int size);
};
