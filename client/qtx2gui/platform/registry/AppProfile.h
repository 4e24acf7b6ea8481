#pragma once

#include "qtx2gui/platform/registry/RegistryStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The application's profile: integer, string and binary values in sections below the application key
// "HKEY_CURRENT_USER\Software\Marn\QTX2_GUI". A section is a key path below it, such as "0\ConnOpts"
// (instance-prefixed) or "AppInstanceOpts".
//
// The option records rely on reads that never fail: a missing value, a value of another type or a store
// that cannot be read gives the caller's default. Writes report failure as false. Every failure is also
// written to standard error, so none goes unnoticed.
class AppProfile {
public:
    static constexpr std::string_view APP_KEY = "HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI";

    explicit AppProfile(RegistryStore& store, std::string appKey = std::string(APP_KEY));

    // The process's profile, on the store at RegistryStore::defaultPath() (read when first called).
    static AppProfile& application();

    // "%d\%s": the section of a record of the given instance.
    static std::string instanceSection(int instance, std::string_view name);

    RegistryStore& store() const { return store_; }
    const std::string& appKey() const { return appKey_; }
    // The full key of a section ("" is the application key itself).
    std::string sectionKey(std::string_view section) const;

    // A DWORD value as a signed 32-bit integer.
    int getProfileInt(std::string_view section, std::string_view key, int defaultValue);
    bool writeProfileInt(std::string_view section, std::string_view key, int value);

    // A string value (REG_SZ or REG_EXPAND_SZ, unexpanded).
    std::string getProfileString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue = {});
    bool writeProfileString(std::string_view section, std::string_view key, std::string_view value);

    // A binary value; false (and `bytes` unchanged) when there is none.
    bool getProfileBinary(std::string_view section, std::string_view key, std::vector<std::uint8_t>& bytes);
    bool writeProfileBinary(std::string_view section, std::string_view key,
                            const std::vector<std::uint8_t>& bytes);

    // False only on failure: a value or section that is already absent is no failure.
    bool deleteProfileValue(std::string_view section, std::string_view key);

    // The whole application key to and from a registry file (setups). Throw RegistryError with the cause.
    void exportProfile(const std::string& filePath);
    void importProfile(const std::string& filePath);

private:
    const RegValue* find(std::string_view section, std::string_view key, RegValue& holder);
    void report(const char* operation, std::string_view section, std::string_view key,
                const std::exception& e);

    RegistryStore& store_;
    std::string appKey_;
};
