#pragma once

#include "qtx2gui/platform/registry/RegValue.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Key and value names compare as the registry compares them: without regard to ASCII case.
struct RegNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

bool regNameEqual(std::string_view a, std::string_view b);

// One registry key: its name as first written, its values and its sub-keys.
// A path is a "\"-separated list of key names below this key ("0\ConnOpts").
class RegKey {
public:
    using KeyMap = std::map<std::string, std::unique_ptr<RegKey>, RegNameLess>;
    using ValueMap = std::map<std::string, RegValue, RegNameLess>;

    RegKey() = default;
    explicit RegKey(std::string name);
    RegKey(const RegKey& other);
    RegKey& operator=(const RegKey& other);
    RegKey(RegKey&&) noexcept = default;
    RegKey& operator=(RegKey&&) noexcept = default;
    ~RegKey() = default;

    // Splits a path into key names; throws std::invalid_argument for an empty name ("a\\b", "\a", "a\"),
    // a name over 255 characters or one with control characters, or more than 512 names. An empty path is
    // no names.
    static std::vector<std::string> splitPath(std::string_view path);
    // The same checks without splitting: throws std::invalid_argument for a path that splitPath refuses.
    static void checkPath(std::string_view path);
    // Throws std::invalid_argument for a value name that a registry file cannot hold (CR, LF, NUL).
    static void checkValueName(std::string_view name);

    const std::string& name() const { return name_; }

    const RegKey* findKey(std::string_view path) const;
    RegKey* findKey(std::string_view path);
    // The key at the path, created with every missing key on the way.
    RegKey& createKey(std::string_view path);
    // Removes the key at the path with all below it; false when there was none. An empty path clears
    // this key.
    bool removeKey(std::string_view path);

    const RegValue* findValue(std::string_view name) const;
    // Sets a value; an existing value keeps the case of its name. False when the value was already so.
    bool setValue(std::string_view name, RegValue value);
    bool removeValue(std::string_view name);

    const KeyMap& subKeys() const { return subKeys_; }
    const ValueMap& values() const { return values_; }

    // Values of this key and of every key below it.
    std::size_t totalValueCount() const;

    bool operator==(const RegKey& other) const;

private:
    std::string name_;
    KeyMap subKeys_;
    ValueMap values_;
};
