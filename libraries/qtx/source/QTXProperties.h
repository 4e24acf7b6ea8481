#pragma once

#include <cstdint>

#include "common/util/Properties.h"
#include "common/util/String.h"

// The property bag of the configuration objects: a Properties list with typed accessors and the value-text
// conversions every configuration class uses for its property form.
//
// All number texts are written and read in the "C" locale, whatever locale the process runs in.
class QTXProperties : public Properties {
public:
    static constexpr const char TRUE_TEXT[] = "true";
    static constexpr const char FALSE_TEXT[] = "false";
    static constexpr const char DBGSTREAM_STDOUT[] = "stdout";
    static constexpr const char DBGSTREAM_STDERR[] = "stderr";
    static constexpr const char DBGSTREAM_MARNCOMM[] = "<marncomm>";
    static constexpr const char DBGSTREAM_CALLBACK[] = "<callback>";
    static constexpr const char DBG_FILE_KEY[] = "Dbg.File";
    static constexpr const char DBG_LEVEL_KEY[] = "Dbg.Level";

    // With addDebugKeys the bag starts with "Dbg.File"="stdout" and "Dbg.Level"="1".
    explicit QTXProperties(bool addDebugKeys = false);
    ~QTXProperties() override;

    // The getters return the key's converted value, or the converted default when the key is absent.
    virtual bool getBool(const String& key, const String& defaultText);
    virtual bool getBool(const String& key, bool defaultValue);
    // Stores the value's text; an absent key is appended when addIfAbsent is true, else PropNotFoundExc.
    virtual void setBool(const String& key, bool value, bool addIfAbsent);
    virtual int32_t getInt(const String& key, const String& defaultText);
    virtual int32_t getInt(const String& key, int32_t defaultValue);
    virtual void setInt(const String& key, int32_t value, bool addIfAbsent);
    virtual double getDouble(const String& key, const String& defaultText);
    virtual double getDouble(const String& key, double defaultValue);
    virtual void setDouble(const String& key, double value, bool addIfAbsent);

    // A text literal as the default must not turn into the bool overload.
    bool getBool(const String& key, const char* defaultText) { return getBool(key, String(defaultText)); }

    // "true" / "false".
    static String boolToStr(bool value);
    // "%d".
    static String intToStr(int32_t value);
    // "%u".
    static String uintToStr(uint32_t value);
    // "%f": six decimals, never cut, whatever the magnitude.
    static String doubleToStr(double value);
    // True only for the exact text "true"; null is false.
    static bool strToBool(const char* text);
    static bool strToBool(const String& text) { return strToBool(text.c_str()); }
    // atoi rules: leading blanks, an optional sign, digits up to the first other character; none gives 0.
    // Read as a 64-bit value (saturating at the 64-bit limits) of which the low 32 bits are kept, so
    // the decimal text of an unsigned 32-bit value reads back whole.
    static int32_t strToInt(const char* text);
    static int32_t strToInt(const String& text) { return strToInt(text.c_str()); }
    // strtod rules: the longest leading part that reads as a number; none gives 0.0.
    static double strToDouble(const char* text);
    static double strToDouble(const String& text) { return strToDouble(text.c_str()); }

    // List text "n{a,b,c}" of count items held in fixed-width slots (slot i starts at slots + i * width).
    static String listToStr(const char* slots, int count, int width);
    // Parses a list text into at most capacity slots of width characters (width - 1 and a NUL each);
    // returns the number of items stored.
    static int strToList(const char* text, char* slots, int capacity, int width);
};
