#include "qtx2gui/source/regopts/Persistent.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "common/util/Properties.h"
#include "qtx/source/QTXProperties.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"

namespace {

std::atomic<int> g_instanceNum{0};
std::atomic<AppProfile*> g_profile{nullptr};

void reportFailure(const char* operation, const std::string& section, const std::exception& e)
{
    std::fprintf(stderr, "QTX2_GUI registry: %s section \"%s\" failed: %s\n", operation, section.c_str(),
                 e.what());
}

// The bag line number of a value name "P<n>" (names compare without regard to case, as the registry's do);
// 0 for any other name.
long bagLineNumber(const std::string& name)
{
    if (name.size() < 2 || name.size() > 11 || (name[0] != 'P' && name[0] != 'p') || name[1] == '0') {
        return 0;
    }
    long n = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

}  // namespace

int getInstanceNum()
{
    return g_instanceNum.load();
}

void setInstanceNum(int instance)
{
    g_instanceNum.store(instance);
}

Persistent::Persistent() = default;

Persistent::Persistent(const char* name)
{
    setSection(name);
}

Persistent::~Persistent() = default;

namespace {
// The profile this thread's records use for a while (ThreadProfile), before the process-wide one.
thread_local AppProfile* t_profile = nullptr;
}  // namespace

Persistent::ThreadProfile::ThreadProfile(AppProfile& profile) : previous_(t_profile)
{
    t_profile = &profile;
}

Persistent::ThreadProfile::~ThreadProfile()
{
    t_profile = previous_;
}

AppProfile& Persistent::profile()
{
    if (t_profile != nullptr)
        return *t_profile;
    AppProfile* p_profile = g_profile.load();
    return p_profile != nullptr ? *p_profile : AppProfile::application();
}

void Persistent::setProfile(AppProfile* p_profile)
{
    g_profile.store(p_profile);
}

std::string Persistent::instanceSection(const char* name)
{
    // An empty name would give "N\", which names no key: the instance key itself is meant.
    if (name == nullptr || *name == '\0') {
        return std::to_string(getInstanceNum());
    }
    return AppProfile::instanceSection(getInstanceNum(), name);
}

void Persistent::setSection(const char* name)
{
    section_ = instanceSection(name);
}

void Persistent::setPlainSection(const char* name)
{
    section_ = name != nullptr ? name : "";
}

const Persistent::Snapshot& Persistent::snapshotOf(const std::string& section)
{
    for (const Snapshot& s : snapshots_) {
        if (s.section == section) {
            return s;
        }
    }
    Snapshot snapshot;
    snapshot.section = section;
    try {
        AppProfile& prof = profile();
        std::optional<RegKey> key = prof.store().readKey(prof.sectionKey(section));
        if (key) {
            snapshot.key = std::make_unique<RegKey>(std::move(*key));
        }
    } catch (const std::exception& e) {
        reportFailure("reading", section, e);
    }
    snapshots_.push_back(std::move(snapshot));
    return snapshots_.back();
}

bool Persistent::findValue(const char* key, RegValue& out)
{
    assert(key != 0 && "p_name != 0");
    if (key == nullptr) {
        return false;
    }
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
        if (it->section == section_ && regNameEqual(it->key, key)) {
            out = it->value;
            return true;
        }
    }
    if (readDepth_ > 0) {
        const Snapshot& snapshot = snapshotOf(section_);
        const RegValue* value = snapshot.key ? snapshot.key->findValue(key) : nullptr;
        if (value == nullptr) {
            return false;
        }
        out = *value;
        return true;
    }
    try {
        AppProfile& prof = profile();
        std::optional<RegValue> value = prof.store().getValue(prof.sectionKey(section_), key);
        if (!value) {
            return false;
        }
        out = std::move(*value);
        return true;
    } catch (const std::exception& e) {
        reportFailure("reading", section_, e);
        return false;
    }
}

bool Persistent::putValue(const char* key, RegValue value)
{
    assert(key != 0 && "p_name != 0");
    if (key == nullptr) {
        return false;
    }
    pending_.push_back(PendingWrite{section_, key, std::move(value)});
    return writeDepth_ > 0 || flushWrites();
}

bool Persistent::flushWrites()
{
    if (pending_.empty()) {
        return true;
    }
    std::vector<PendingWrite> writes;
    writes.swap(pending_);
    try {
        AppProfile& prof = profile();
        prof.store().update([&](RegKey& root) {
            bool changed = false;
            for (const PendingWrite& w : writes) {
                RegKey::checkValueName(w.key);
                changed = root.createKey(prof.sectionKey(w.section)).setValue(w.key, w.value) || changed;
            }
            return changed;
        });
        return true;
    } catch (const std::exception& e) {
        reportFailure("writing", writes.front().section, e);
        return false;
    }
}

bool Persistent::findProfileString(const char* key, std::string& out)
{
    RegValue value;
    if (!findValue(key, value)) {
        return false;
    }
    std::optional<std::string> text = value.asString();
    if (!text) {
        return false;
    }
    out = std::move(*text);
    return true;
}

int Persistent::getProfileInt(const char* key, int defaultValue)
{
    RegValue value;
    if (!findValue(key, value)) {
        return defaultValue;
    }
    const std::optional<std::uint32_t> number = value.asDword();
    return number ? static_cast<int>(*number) : defaultValue;
}

int Persistent::getProfileIntInRange(const char* key, int defaultValue, const ValueRange& range)
{
    return static_cast<int>(holdInRange(key, getProfileInt(key, defaultValue), range));
}

int64_t Persistent::holdInRange(const char* key, int64_t value, const ValueRange& range)
{
    if (range.holds(value))
        return value;
    OutOfRange& found = noteOutOfRange(key);
    found.range = range;
    found.stored = value;
    found.taken = range.nearest(value);
    return found.taken;
}

double Persistent::holdInRange(const char* key, double value, const RealRange& range)
{
    if (range.holds(value))
        return value;
    OutOfRange& found = noteOutOfRange(key);
    found.realRange = range;
    found.storedReal = value;
    found.takenReal = range.nearest(value);
    return found.takenReal;
}

OutOfRange& Persistent::noteOutOfRange(const char* key)
{
    OutOfRange& found = outOfRange_.emplace_back();
    found.section = section_;
    found.key = key;
    return found;
}

bool Persistent::writeProfileInt(const char* key, int value)
{
    return putValue(key, RegValue::fromDword(static_cast<std::uint32_t>(value)));
}

std::string Persistent::getProfileString(const char* key, const char* defaultValue)
{
    std::string text;
    if (findProfileString(key, text)) {
        return text;
    }
    return defaultValue != nullptr ? defaultValue : "";
}

bool Persistent::writeProfileString(const char* key, std::string_view text)
{
    return putValue(key, RegValue::fromString(std::string(text)));
}

double Persistent::getProfileDouble(const char* key, double defaultValue)
{
    const std::string text = getProfileString(key);
    if (text.empty()) {
        return defaultValue;
    }
    return QTXProperties::strToDouble(text.c_str());
}

bool Persistent::writeProfileDouble(const char* key, double value)
{
    return writeProfileString(key, QTXProperties::doubleToStr(value).c_str());
}

std::vector<std::string> Persistent::getProfileValueNames()
{
    ReadScope scope(*this);
    std::vector<std::string> names;
    const Snapshot& snapshot = snapshotOf(section_);
    if (snapshot.key) {
        for (const auto& entry : snapshot.key->values()) {
            names.push_back(entry.first);
        }
    }
    return names;
}

Properties* Persistent::getProperties()
{
    if (!p_props_) {
        p_props_ = std::make_unique<Properties>();
    }
    return p_props_.get();
}

void Persistent::loadProperties(const char* name)
{
    Properties* p_props = getProperties();
    assert(p_props != 0 && "p_props_ != 0");
    setSection(name);
    ReadScope scope(*this);
    const int count = getProfileInt("NumProps", 0);
    if (count <= 0) {
        return;
    }
    // Only the lines the section holds are read, in their order: a damaged count costs nothing.
    std::vector<std::pair<long, const RegValue*>> lines;
    const Snapshot& snapshot = snapshotOf(section_);
    if (snapshot.key) {
        for (const auto& [valueName, value] : snapshot.key->values()) {
            const long n = bagLineNumber(valueName);
            if (n >= 1 && n <= count) {
                lines.emplace_back(n, &value);
            }
        }
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& line : lines) {
        const std::optional<std::string> stored = line.second->asString();
        if (!stored) {
            continue;
        }
        const std::string& text = *stored;
        const std::size_t first = text.find('=');
        std::string nameText = text.substr(0, first);
        std::string valueText;
        if (first != std::string::npos) {
            const std::size_t second = text.find('=', first + 1);
            valueText =
                text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        }
        const String key = p_props->trimValue(nameText.c_str());
        if (key.length() == 0) {
            continue;
        }
        p_props->setProperty(key, p_props->trimValue(valueText.c_str()));
    }
}

bool Persistent::saveProperties(const char* name)
{
    Properties* p_props = getProperties();
    assert(p_props != 0 && "p_props_ != 0");
    setSection(name);
    WriteScope scope(*this);
    const int count = p_props->getCount();
    writeProfileInt("NumProps", count);
    for (int i = 0; i < count; ++i) {
        const PropEntry* p_entry = p_props->entryAt(i);
        if (p_entry == nullptr || p_entry->key == nullptr) {
            continue;
        }
        std::string line = p_entry->key->c_str();
        line += '=';
        if (p_entry->value != nullptr) {
            line += p_entry->value->c_str();
        }
        const std::string key = "P" + std::to_string(i + 1);
        writeProfileString(key.c_str(), line);
    }
    return scope.commit();
}

Persistent::ReadScope::ReadScope(Persistent& record) : record_(record)
{
    if (record_.readDepth_++ == 0) {
        record_.snapshots_.clear();
    }
    record_.snapshotOf(record_.section_);
}

Persistent::ReadScope::~ReadScope()
{
    if (--record_.readDepth_ == 0) {
        record_.snapshots_.clear();
    }
}

Persistent::WriteScope::WriteScope(Persistent& record) : record_(record)
{
    ++record_.writeDepth_;
}

Persistent::WriteScope::~WriteScope()
{
    if (!done_) {
        commit();
    }
}

bool Persistent::WriteScope::commit()
{
    if (done_) {
        return true;
    }
    done_ = true;
    if (--record_.writeDepth_ > 0) {
        return true;
    }
    return record_.flushWrites();
}
