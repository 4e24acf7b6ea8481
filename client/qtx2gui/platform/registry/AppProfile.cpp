/*
 * Reads and writes typed settings below one application key of a registry store. sectionKey()
 * turns a section name into a full key; reads of the three value types go through find(), while
 * writes and deletion call the store directly. Store exceptions are caught there and reported to
 * stderr, so callers see a default or false. Export and import differ: they catch nothing, so
 * their exceptions reach the caller.
 */
#include "qtx2gui/platform/registry/AppProfile.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

AppProfile::AppProfile(RegistryStore& store, std::string appKey) : store_(store), appKey_(std::move(appKey))
{}

AppProfile& AppProfile::application()
{
    // The profile is built on the store, and statics are destroyed in reverse order, so the store
    // outlives it.
    static RegistryStore store(RegistryStore::defaultPath());
    static AppProfile profile(store);
    return profile;
}

std::string AppProfile::instanceSection(int instance, std::string_view name)
{
    // Instance 2 and name "Graph" give "2\Graph", a key nested one level below the number.
    return std::to_string(instance) + "\\" + std::string(name);
}

std::string AppProfile::sectionKey(std::string_view section) const
{
    // An empty section means the application key itself, without a trailing backslash.
    return section.empty() ? appKey_ : appKey_ + "\\" + std::string(section);
}

void AppProfile::report(const char* operation, std::string_view section, std::string_view key,
                        const std::exception& e)
{
    // A store that cannot be read fails every read the same way: say it once, not per value.
    static std::mutex mutex;
    static std::string last;
    std::string text = std::string("QTX2_GUI registry: ") + operation + " \"" + std::string(key) +
                       "\" of \"" + std::string(section) + "\" failed: " + e.what();
    // The last message is shared by all callers, so comparing, printing and updating it happen
    // under one lock.
    std::lock_guard<std::mutex> guard(mutex);
    // Only a repeat of the very last line is dropped: failures A, A, B, A print A, B, A.
    if (text != last) {
        std::fprintf(stderr, "%s\n", text.c_str());
        last = std::move(text);
    }
}

const RegValue* AppProfile::find(std::string_view section, std::string_view key, RegValue& holder)
{
    try {
        std::optional<RegValue> value = store_.getValue(sectionKey(section), key);
        if (!value) {
            return nullptr;
        }
        // The result points to the caller's holder, so it is valid only as long as that object
        // lives.
        holder = std::move(*value);
        return &holder;
    } catch (const std::exception& e) {
        // After the report a failed read looks to the caller just like an absent value.
        report("reading", section, key, e);
        return nullptr;
    }
}

int AppProfile::getProfileInt(std::string_view section, std::string_view key, int defaultValue)
{
    RegValue holder;
    const RegValue* value = find(section, key, holder);
    const auto number = value != nullptr ? value->asDword() : std::nullopt;
    // Undoes the cast made when writing: -1 is stored as 4294967295 and comes back as -1.
    return number ? static_cast<int>(*number) : defaultValue;
}

bool AppProfile::writeProfileInt(std::string_view section, std::string_view key, int value)
{
    try {
        store_.setValue(sectionKey(section), key, RegValue::fromDword(static_cast<std::uint32_t>(value)));
        return true;
    } catch (const std::exception& e) {
        report("writing", section, key, e);
        return false;
    }
}

std::string AppProfile::getProfileString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue)
{
    RegValue holder;
    const RegValue* value = find(section, key, holder);
    auto text = value != nullptr ? value->asString() : std::nullopt;
    return text ? std::move(*text) : std::string(defaultValue);
}

bool AppProfile::writeProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    try {
        store_.setValue(sectionKey(section), key, RegValue::fromString(std::string(value)));
        return true;
    } catch (const std::exception& e) {
        report("writing", section, key, e);
        return false;
    }
}

bool AppProfile::getProfileBinary(std::string_view section, std::string_view key,
                                  std::vector<std::uint8_t>& bytes)
{
    RegValue holder;
    const RegValue* value = find(section, key, holder);
    // Only a value stored as binary counts; otherwise bytes is left as it was.
    if (value == nullptr || value->type() != e_regtypeBinary) {
        return false;
    }
    bytes = value->bytes();
    return true;
}

bool AppProfile::writeProfileBinary(std::string_view section, std::string_view key,
                                    const std::vector<std::uint8_t>& bytes)
{
    try {
        store_.setValue(sectionKey(section), key, RegValue::fromBinary(bytes));
        return true;
    } catch (const std::exception& e) {
        report("writing", section, key, e);
        return false;
    }
}

bool AppProfile::deleteProfileValue(std::string_view section, std::string_view key)
{
    try {
        store_.deleteValue(sectionKey(section), key);
        // How an absent value counts is up to the store: without an exception the answer is true.
        return true;
    } catch (const std::exception& e) {
        report("deleting", section, key, e);
        return false;
    }
}

void AppProfile::exportProfile(const std::string& filePath)
{
    store_.exportKey(appKey_, filePath);
}

void AppProfile::importProfile(const std::string& filePath)
{
    store_.importFile(filePath, appKey_);
}
