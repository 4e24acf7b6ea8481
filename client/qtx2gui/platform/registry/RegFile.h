#pragma once

#include "qtx2gui/platform/registry/RegKey.h"
#include "qtx2gui/platform/registry/RegValue.h"

#include <string>
#include <string_view>
#include <vector>

enum RegFileFormat {
    e_regfmtUnknown,
    e_regfmtRegedit4,  // "REGEDIT4": text values as single bytes (here: UTF-8)
    e_regfmtVersion5,  // "Windows Registry Editor Version 5.00": text values of hex(n) in UTF-16LE
};

// One statement of a registry file, in file order.
struct RegFileEntry {
    enum Kind {
        e_regentryKey,  // [Key]
        e_regentryDeleteKey,  // [-Key]
        e_regentrySetValue,  // "Name"=data, @=data
        e_regentryDeleteValue,  // "Name"=-
    };
    Kind kind = e_regentryKey;
    std::string key;  // full path, starting with the root key ("HKEY_CURRENT_USER\...")
    std::string name;  // value name ("" for @)
    RegValue value;
    int line = 0;
};

// What a registry file holds: its format, its statements, and one text per line that could not be
// read ("line 7: ..."); the statements are those of every line that could be read.
struct RegFileContent {
    RegFileFormat format = e_regfmtUnknown;
    std::vector<RegFileEntry> entries;
    std::vector<std::string> errors;
};

// The registry editor's text format (.reg): reading "REGEDIT4" and "Windows Registry Editor Version 5.00"
// files in UTF-16 with a byte-order mark or UTF-8 with or without one, as the registry editor reads them
// (lines ended by "\r\n", "\n" or "\r"; ';' and '#' comment lines; ';' comments after a statement; hex
// data wrapped after ",\"), and writing "REGEDIT4" files with "\r\n" line ends. Text values keep every
// byte, those after an embedded NUL too.
class RegFile {
public:
    static constexpr std::string_view HEADER_REGEDIT4 = "REGEDIT4";
    static constexpr std::string_view HEADER_VERSION5 = "Windows Registry Editor Version 5.00";

    // Reads the file's bytes; never throws on bad input, it lists the errors instead.
    static RegFileContent parse(std::string_view bytes);

    // Reads the file's bytes straight into a tree whose sub-keys are the root keys, as parse() and apply()
    // together would; the errors are added to `errors`.
    static RegFileFormat load(std::string_view bytes, RegKey& root, std::vector<std::string>& errors);

    // Applies the statements to a tree whose sub-keys are the root keys; true when anything changed.
    static bool apply(const std::vector<RegFileEntry>& entries, RegKey& root);

    // A "REGEDIT4" file of the key (named by its full path) and every key below it.
    static std::string format(const RegKey& key, const std::string& path);
    // A "REGEDIT4" file of every key of a tree whose sub-keys are the root keys.
    static std::string formatAll(const RegKey& root);

    // True for the root keys a registry file may name ("HKEY_CURRENT_USER", ...).
    static bool isRootKeyName(std::string_view name);
};
