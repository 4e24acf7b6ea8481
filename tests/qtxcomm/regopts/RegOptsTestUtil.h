#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/RegistryTestUtil.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "support/RecordsProfile.h"

// A registry file of its own for each test, used by every option record (recordsprofile::set) and named
// by QTX2_REGISTRY, so nothing reaches the user's registry. Instance 0 unless a test sets another.
class ProfileTest : public testing::Test {
protected:
    ProfileTest()
    {
        ::setenv("QTX2_REGISTRY", path_.c_str(), 1);
        setInstanceNum(0);
        recordsprofile::set(&profile_);
    }
    ~ProfileTest() override
    {
        recordsprofile::set(nullptr);
        setInstanceNum(0);
    }

    // "N\name" of the current instance.
    static std::string section(const char* name) { return Persistent::instanceSection(name); }

    std::optional<RegValue> stored(const std::string& sect, const std::string& key)
    {
        return store_.getValue(profile_.sectionKey(sect), key);
    }
    // The stored integer, or -999999 when the value is absent or no integer.
    int storedInt(const std::string& sect, const std::string& key)
    {
        const std::optional<RegValue> v = stored(sect, key);
        const auto n = v ? v->asDword() : std::nullopt;
        return n ? static_cast<int>(*n) : -999999;
    }
    // The stored text, or "<absent>" when the value is absent or no string.
    std::string storedText(const std::string& sect, const std::string& key)
    {
        const std::optional<RegValue> v = stored(sect, key);
        const auto t = v ? v->asString() : std::nullopt;
        return t ? *t : "<absent>";
    }
    // The stored bag line "key=..." of a section (lines P1 to P<NumProps>), or "<absent>".
    std::string storedBagLine(const std::string& sect, const std::string& key)
    {
        const int numProps = storedInt(sect, "NumProps");
        for (int i = 1; i <= numProps; ++i) {
            const std::string line = storedText(sect, "P" + std::to_string(i));
            if (line.compare(0, key.size() + 1, key + "=") == 0) {
                return line;
            }
        }
        return "<absent>";
    }
    // The value names of a section exactly as written, sorted.
    std::vector<std::string> storedNames(const std::string& sect)
    {
        std::vector<std::string> names;
        if (const std::optional<RegKey> key = store_.readKey(profile_.sectionKey(sect))) {
            for (const auto& entry : key->values()) {
                names.push_back(entry.first);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    void putInt(const std::string& sect, const std::string& key, int value)
    {
        ASSERT_TRUE(profile_.writeProfileInt(sect, key, value));
    }
    void putText(const std::string& sect, const std::string& key, const std::string& value)
    {
        ASSERT_TRUE(profile_.writeProfileString(sect, key, value));
    }

    static std::vector<std::string> sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir_;
    std::string path_ = dir_.file("registry.reg");
    RegistryStore store_{path_};
    AppProfile profile_{store_};
};
