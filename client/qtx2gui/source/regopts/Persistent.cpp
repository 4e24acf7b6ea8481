/*
 * Moves option values between records and a store of registry-like sections. A read looks at the
 * record's queued writes first, then at the snapshot of an open ReadScope, or else at the store
 * itself. Writes queue in pending_ until the outermost WriteScope commits, and then go out in one
 * update. Numbers that do not fit their declared range are noted in outOfRange_ with the value
 * used instead, which storeHeld can write back. Property bags travel the same way, as numbered
 * "name=value" lines. Failed reads and writes are reported on stderr and end in a default or
 * false.
 */
#include "qtx2gui/source/regopts/Persistent.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "common/util/Properties.h"
#include "qtx/source/QTXProperties.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegKey.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/source/regopts/StoredValues.h"

namespace {

// A record takes this number into its section name when the section is set, so a later change does
// not move records that already have one.
std::atomic<int> g_instanceNum{0};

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

// The bag without the key (a word left out of a bag merged into an earlier load's).
void dropProperty(Properties& bag, const char* key)
{
    // The bag is rebuilt from the entries to keep, and replaced only if the key was there. Keys
    // are compared exactly here, unlike value names.
    Properties kept;
    bool found = false;
    for (int i = 0; i < bag.getCount(); ++i) {
        const PropEntry* p_entry = bag.entryAt(i);
        if (p_entry == nullptr || p_entry->key == nullptr)
            continue;
        if (std::string(p_entry->key->c_str()) == key) {
            found = true;
            continue;
        }
        kept.setProperty(*p_entry->key, p_entry->value != nullptr ? *p_entry->value : String(""));
    }
    if (found)
        bag = kept;
}

// A text where a number is kept that reads as none: "nan" and "inf" are numbers outside every range, which the
// records hold to their bounds themselves.
bool isWord(const std::string& text)
{
    if (storedRealOf(text))
        return false;
    // Blanks and signs are dropped and case is ignored before the comparison, so " -INF" becomes
    // "inf" and does not count as a word, while "abc" does.
    std::string lower;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '+' && c != '-')
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower != "nan" && lower != "inf" && lower != "infinity";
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

// The former profile is kept so that nested objects work: each puts back what it found. They must
// therefore end in the reverse order of their creation, on the thread that made them. Only the
// address of the profile is held, so it has to outlive the object.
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
    return applicationProfile();
}

std::string Persistent::storeWriteRefusal()
{
    try {
        // The update touches no value but reports a change, as flushWrites does when something was
        // changed. An exception becomes the returned text; an empty text means that nothing was
        // refused.
        profile().store().update([](RegKey&) { return true; });
    } catch (const std::exception& e) {
        return "the stored options cannot be written: " + std::string(e.what());
    }
    return {};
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
    // The name is taken as given, without the instance prefix: for the program's own sections, or
    // for a full name such as the one storeHeld passes.
    section_ = name != nullptr ? name : "";
}

// Reads a section once and answers from the copy until the snapshots are cleared. A section that
// is absent or could not be read is kept too, with a null key, so that it is neither asked for nor
// reported again within the same scope.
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
            // The key lives on the heap, so pointers to its values stay good when snapshots_
            // grows.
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
    // Searched from the newest back, so the last of several queued writes to one key wins and a
    // record sees its own values before they are committed.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
        if (it->section == section_ && regNameEqual(it->key, key)) {
            out = it->value;
            return true;
        }
    }
    // Within a ReadScope only the snapshot counts, so values read one after another belong to the
    // same state of the section even if the store changes meanwhile.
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
    // The section is queued with the value, so setting another section before the commit does not
    // redirect it. Outside a WriteScope the write goes out at once; inside one, true only means
    // that it was queued.
    pending_.push_back(PendingWrite{section_, key, std::move(value)});
    return writeDepth_ > 0 || flushWrites();
}

bool Persistent::flushWrites()
{
    if (pending_.empty()) {
        return true;
    }
    std::vector<PendingWrite> writes;
    // The queue is emptied before the update, so writes that fail are dropped and not tried again
    // with the next ones. It also means that reads no longer find them.
    writes.swap(pending_);
    try {
        AppProfile& prof = profile();
        prof.store().update([&](RegKey& root) {
            bool changed = false;
            for (const PendingWrite& w : writes) {
                RegKey::checkValueName(w.key);
                // setValue stands before `changed` on purpose: the other way round, the short
                // circuit would skip every write after the first change.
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

// Leaves out as it was when the value is absent or has no text form.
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
    const StoredValue* p_declared = declaredValue(key, false);
    // A value that is no number gets a note only if the section declares the key as a whole number
    // or flag. For other keys the default is used silently.
    if (!number && p_declared != nullptr &&
        (p_declared->kind == e_storedWhole || p_declared->kind == e_storedFlag)) {
        const std::optional<std::string> text = value.asString();
        noteWord(key, *p_declared, text ? *text : std::string("(bytes)"), std::to_string(defaultValue));
        return defaultValue;
    }
    // The 32 bits are taken as signed: 4294967295 reads as -1, the reverse of writeProfileInt.
    return number ? static_cast<int>(*number) : defaultValue;
}

int Persistent::getProfileIntInRange(const char* key, int defaultValue, const ValueRange& range)
{
    return static_cast<int>(holdInRange(key, getProfileInt(key, defaultValue), range));
}

// Returns the value, or the nearest bound with a note of what was stored. Say 500 was held to
// 0-100, giving 100, and is now checked against 0-50: the note keeps 500 as the stored value, and
// range and taken become 0-50 and 50.
int64_t Persistent::holdInRange(const char* key, int64_t value, const ValueRange& range)
{
    // A value held before to a wider range is named with this one, which its stored value is outside too.
    const OutOfRange* p_noted = findOutOfRange(key);
    // Decided by the value first stored, not by the one passed in, which an earlier call may
    // already have brought within bounds. Notes about words are left out, since they hold no
    // stored number.
    const bool narrower =
        p_noted != nullptr && !p_noted->word && p_noted->range && !range.holds(p_noted->stored);
    if (range.holds(value) && !narrower)
        return value;
    bool added = false;
    OutOfRange& found = noteOutOfRange(key, added);
    found.range = range;
    found.realRange.reset();
    // Only the first call saw the stored value; later ones may pass one that was already held.
    if (added)
        found.stored = value;
    found.taken = range.nearest(value);
    found.takenText = std::to_string(found.taken);
    return found.taken;
}

double Persistent::holdInRange(const char* key, double value, const RealRange& range)
{
    const OutOfRange* p_noted = findOutOfRange(key);
    const bool narrower =
        p_noted != nullptr && !p_noted->word && p_noted->realRange && !range.holds(p_noted->storedReal);
    if (range.holds(value) && !narrower)
        return value;
    bool added = false;
    OutOfRange& found = noteOutOfRange(key, added);
    found.realRange = range;
    // A note carries either a whole or a real range, and storeHeld tells by which one is set how
    // to write the value.
    found.range.reset();
    if (added)
        found.storedReal = value;
    found.takenReal = range.nearest(value);
    found.takenText = realValueText(found.takenReal);
    return found.takenReal;
}

int Persistent::getDeclaredInt(const char* key, int defaultValue)
{
    const int value = getProfileInt(key, defaultValue);
    const StoredValue* p_declared = declaredValue(key, false);
    // Without a matching declaration there is no range to apply, and the value goes back as it was
    // read.
    if (p_declared == nullptr || p_declared->kind != e_storedWhole)
        return value;
    return static_cast<int>(holdInRange(key, value, p_declared->whole));
}

double Persistent::getDeclaredDouble(const char* key, double defaultValue)
{
    const double value = getProfileDouble(key, defaultValue);
    const StoredValue* p_declared = declaredValue(key, false);
    // A float rounds a value just past an end onto it: that is within the range.
    if (p_declared == nullptr || p_declared->kind != e_storedReal || storedRealHolds(p_declared->real, value))
        return value;
    return holdInRange(key, value, p_declared->real);
}

// For records that replace a bad value by one of their own choice instead of the nearest bound.
// With a range of 1-1000, 5000 stored and 200 taken, holdInRange first notes 1000, and 200 then
// takes its place.
int64_t Persistent::takeOutside(const char* key, int64_t stored, const ValueRange& range, int64_t taken)
{
    if (range.holds(stored))
        return taken;
    holdInRange(key, stored, range);
    // Not null: the stored value is outside the range, so the call above has made or updated the
    // note.
    OutOfRange* p_found = findOutOfRange(key);
    p_found->taken = taken;
    p_found->takenText = std::to_string(taken);
    return taken;
}

double Persistent::takeOutside(const char* key, double stored, const RealRange& range, double taken)
{
    if (range.holds(stored))
        return taken;
    holdInRange(key, stored, range);
    OutOfRange* p_found = findOutOfRange(key);
    p_found->takenReal = taken;
    p_found->takenText = realValueText(taken);
    return taken;
}

// One note per section and key. The reference is good only until another note is added or removed,
// since the notes lie in one block of memory.
OutOfRange& Persistent::noteOutOfRange(const char* key, bool& added)
{
    if (OutOfRange* p_found = findOutOfRange(key)) {
        added = false;
        return *p_found;
    }
    added = true;
    OutOfRange& found = outOfRange_.emplace_back();
    found.section = section_;
    found.key = key;
    return found;
}

OutOfRange* Persistent::findOutOfRange(const char* key)
{
    for (OutOfRange& found : outOfRange_)
        if (found.section == section_ && regNameEqual(found.key, key))
            return &found;
    return nullptr;
}

void Persistent::forgetOutOfRange(const char* key)
{
    if (OutOfRange* p_found = findOutOfRange(key)) {
        // The form goes first, because its key is built from the note that the next line erases.
        heldForms_.erase(p_found->section + '\n' + p_found->key);
        outOfRange_.erase(outOfRange_.begin() + (p_found - outOfRange_.data()));
    }
}

// Sets the text that storeHeld writes in place of the value taken, for a record whose stored form
// differs from it. Without a note for the key nothing is kept.
void Persistent::storeHeldAs(const char* key, std::string text)
{
    if (const OutOfRange* p_found = findOutOfRange(key))
        heldForms_[p_found->section + '\n' + p_found->key] = std::move(text);
}

void Persistent::noteWordOutOfRange(const char* key, const ValueRange& range, const std::string& stored,
                                    const std::string& taken)
{
    noteWord(key, wholeValue(key, range), stored, taken);
}

namespace {
// The shortest text that reads back as the value.
std::string exactRealText(double value)
{
    // Without a precision, to_chars writes the fewest digits that give back the same double.
    // realValueText is only the fallback should that fail.
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : realValueText(value);
}
}  // namespace

bool Persistent::storeHeld(const OutOfRange& found) const
{
    // What the record used, as text.
    std::string text;
    // A form given by the record goes before all else. Without one, a note with usedInstead set
    // cannot be stored; a word has only its text, and a number is written from the value taken.
    if (const auto form = heldForms_.find(found.section + '\n' + found.key); form != heldForms_.end())
        text = form->second;
    else if (!found.usedInstead.empty())
        return false;
    else if (found.word)
        text = found.takenText;
    else if (found.range)
        text = std::to_string(found.taken);
    else if (found.realRange)
        text = exactRealText(found.takenReal);
    if (text.empty() || found.section.empty())
        return false;
    // A record of its own does the writing, so this one keeps its section and its queue. The note
    // holds the full section name, instance prefix included, which is why the plain setter is
    // used.
    Persistent record;
    record.setPlainSection(found.section.c_str());
    try {
        // Opened outside the ReadScope, so all the lines changed below go out in one update. The
        // early returns happen before anything is queued, so the commit in the destructor then
        // writes nothing.
        WriteScope writes(record);
        {
            ReadScope reads(record);
            const Snapshot& snapshot = record.snapshotOf(record.section_);
            if (!snapshot.key)
                return false;
            if (const RegValue* p_value = snapshot.key->findValue(found.key)) {
                // A value of the section, kept as the record keeps it: a declared whole number or flag, or a
                // number the store holds as one, as a profile integer; anything else as a text.
                const StoredValue* p_declared = record.declaredValue(found.key.c_str(), false);
                const bool whole = p_declared != nullptr
                                       ? p_declared->kind == e_storedWhole || p_declared->kind == e_storedFlag
                                       : p_value->asDword().has_value();
                if (whole) {
                    const std::optional<int64_t> number = storedWholeOf(text);
                    if (!number)
                        return false;
                    // Goes through the unsigned type to keep the low 32 bits, so both -1 and
                    // 4294967295 are stored as the same profile integer.
                    record.writeProfileInt(found.key.c_str(),
                                           static_cast<int>(static_cast<uint32_t>(*number)));
                } else {
                    record.writeProfileString(found.key.c_str(), text);
                }
            } else {
                // The lines of the bag that hold the key ("name=value", the name trimmed as the load trims it).
                Properties trim;
                bool any = false;
                for (const auto& [name, value] : snapshot.key->values()) {
                    if (bagLineNumber(name) == 0)
                        continue;
                    const std::optional<std::string> line = value.asString();
                    if (!line)
                        continue;
                    // A line without '=' is a name as a whole, since substr then runs to its end.
                    // The empty bag serves only to call trimValue.
                    const std::string lineKey =
                        trim.trimValue(line->substr(0, line->find('=')).c_str()).c_str();
                    if (lineKey != found.key)
                        continue;
                    // Each line with this key is rewritten and the search goes on, so no line is
                    // left with the refused text if the key occurs twice.
                    record.writeProfileString(name.c_str(), found.key + "=" + text);
                    any = true;
                }
                if (!any)
                    return false;
            }
        }
        return writes.commit();
    } catch (const std::exception& e) {
        reportFailure("writing", found.section, e);
        return false;
    }
}

const StoredValue* Persistent::declaredValue(const char* key, bool inBag) const
{
    // "N\name" is a record of instance N; a name without the prefix one of the program's own.
    const std::size_t slash = section_.find('\\');
    // True when everything before the first backslash is digits: "0\LineSec" gives the name
    // "LineSec" of an instance. Without such a prefix the whole section name is looked up as one
    // of the program's own.
    const bool perInstance =
        slash != std::string::npos && slash > 0 && section_.find_first_not_of("0123456789") == slash;
    const std::string name = perInstance ? section_.substr(slash + 1) : section_;
    if (name.empty())
        return nullptr;
    return findStoredValue(name, perInstance, key, inBag);
}

void Persistent::noteWord(const char* key, const StoredValue& declared, const std::string& stored,
                          const std::string& taken)
{
    // An existing note is reused and turned into one about a word; its numeric fields then no
    // longer count, since holdInRange checks for the word first.
    bool added = false;
    OutOfRange& found = noteOutOfRange(key, added);
    found.word = stored;
    found.trueFalse = false;
    if (declared.kind == e_storedReal) {
        found.realRange = declared.real;
        found.range.reset();
    } else {
        found.range = storedWholeRange(declared);
        found.realRange.reset();
    }
    found.takenText = taken;
}

// Returns the text to put in the bag, or nothing when a declared number or flag is a word. Numbers
// outside their range pass here unchanged; holdBagRanges deals with those. Flags must be exactly
// "true" or "false", so "True" is refused.
std::optional<std::string> Persistent::heldBagText(const std::string& key, const std::string& text)
{
    const StoredValue* p_declared = declaredValue(key.c_str(), true);
    if (p_declared == nullptr)
        return text;
    const bool word = p_declared->kind == e_storedWhole  ? !storedWholeOf(text)
                      : p_declared->kind == e_storedReal ? isWord(text)
                      : p_declared->kind == e_storedFlag ? text != "true" && text != "false"
                                                         : false;
    if (!word)
        return text;
    // What is used instead is not known yet, as the record has still to read the bag. The empty
    // text marks the note for noteTakenFrom to complete.
    noteWord(key.c_str(), *p_declared, text, {});
    findOutOfRange(key.c_str())->trueFalse = p_declared->kind == e_storedFlag;
    return std::nullopt;
}

std::vector<std::string> Persistent::holdBagRanges(Properties& bag)
{
    // Replacements are collected first and applied after the loop, so that the walk by index is
    // not disturbed by changes to the bag.
    std::vector<std::pair<std::string, std::string>> held;
    for (int i = 0; i < bag.getCount(); ++i) {
        const PropEntry* p_entry = bag.entryAt(i);
        if (p_entry == nullptr || p_entry->key == nullptr || p_entry->value == nullptr)
            continue;
        const std::string key = p_entry->key->c_str();
        const std::string text = p_entry->value->c_str();
        const StoredValue* p_declared = declaredValue(key.c_str(), true);
        if (p_declared == nullptr)
            continue;
        if (p_declared->kind == e_storedWhole) {
            const std::optional<int64_t> number = storedWholeOf(text);
            const ValueRange range = storedWholeRange(*p_declared);
            if (number && !range.holds(*number))
                held.emplace_back(key, std::to_string(holdInRange(key.c_str(), *number, range)));
        } else if (p_declared->kind == e_storedReal) {
            const std::optional<double> number = storedRealOf(text);
            if (number && !storedRealHolds(p_declared->real, *number)) {
                char exact[64];
                // Nine significant digits are enough to tell any two floats apart: a bound of
                // 999.999999 is written in full, where the default of six would round it to 1000.
                std::snprintf(exact, sizeof exact, "%.9g",
                              holdInRange(key.c_str(), *number, p_declared->real));
                held.emplace_back(key, exact);
            }
        }
    }
    std::vector<std::string> keys;
    for (const auto& [key, text] : held) {
        bag.setProperty(key.c_str(), text.c_str(), true);
        keys.push_back(key);
    }
    // The keys tell the caller which entries no longer hold the stored text.
    return keys;
}

void Persistent::noteTakenFrom(Properties& after)
{
    for (OutOfRange& found : outOfRange_) {
        // Only words that heldBagText left open are completed, from a bag holding the values the
        // record ended up with. Notes that already name a taken value keep it.
        if (!found.word || !found.takenText.empty())
            continue;
        found.takenText = after.getProperty(found.key.c_str(), "").c_str();
        // A number as the notices write it ("0", not the bag's "0.000000").
        if (const std::optional<double> number = storedRealOf(found.takenText))
            found.takenText = realValueText(*number);
    }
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
    RegValue value;
    if (!findValue(key, value)) {
        return defaultValue;
    }
    const std::optional<std::string> text = value.asString();
    const StoredValue* p_declared = declaredValue(key, false);
    // An undeclared key gets no note: an empty or missing text gives the default, and any other
    // goes to the conversion as it is.
    if (p_declared == nullptr || p_declared->kind != e_storedReal) {
        if (!text || text->empty()) {
            return defaultValue;
        }
        return QTXProperties::strToDouble(text->c_str());
    }
    if (!text || isWord(*text)) {
        const std::optional<std::uint32_t> dword = value.asDword();
        // The note shows the text if there is one, else the number in decimal, else "(bytes)".
        // "nan" and "inf" do not come this way; they are converted below and held by the caller's
        // range check.
        noteWord(key, *p_declared,
                 text    ? *text
                 : dword ? std::to_string(*dword)
                         : std::string("(bytes)"),
                 realValueText(defaultValue));
        return defaultValue;
    }
    return QTXProperties::strToDouble(text->c_str());
}

bool Persistent::writeProfileDouble(const char* key, double value)
{
    return writeProfileString(key, QTXProperties::doubleToStr(value).c_str());
}

std::vector<std::string> Persistent::getProfileValueNames()
{
    // Keeps the snapshot alive until the names are copied. They are those in the store: writes
    // still queued are not among them.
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
    // Made on first use; the record owns it, so callers must not delete the pointer.
    if (!p_props_) {
        p_props_ = std::make_unique<Properties>();
    }
    return p_props_.get();
}

void Persistent::loadProperties(const char* name)
{
    Properties* p_props = getProperties();
    assert(p_props != 0 && "p_props_ != 0");
    // Must come before the ReadScope, which takes its snapshot of the section set at that moment.
    // The bag is not emptied: entries from an earlier load stay unless this section replaces or
    // drops them.
    setSection(name);
    ReadScope scope(*this);
    const int count = getDeclaredInt("NumProps", 0);
    if (count <= 0) {
        return;
    }
    // Only the lines the section holds are read, in their order: a damaged count costs nothing.
    std::vector<std::pair<long, const RegValue*>> lines;
    const Snapshot& snapshot = snapshotOf(section_);
    if (snapshot.key) {
        for (const auto& [valueName, value] : snapshot.key->values()) {
            const long n = bagLineNumber(valueName);
            // saveProperties does not remove old lines, so a bag that shrank from 5 entries to 3
            // leaves P4 and P5 behind. The count keeps them out.
            if (n >= 1 && n <= count) {
                // The pointer refers into the snapshot, which lasts as long as the scope above.
                lines.emplace_back(n, &value);
            }
        }
    }
    // Sorted by number, since by name P10 would come before P2. No two lines share a number, so
    // the order is fully determined.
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
            // The value ends at a second '=': "a=b=c" gives the name "a" and the value "b". A line
            // without any '=' gives a name with an empty value.
            const std::size_t second = text.find('=', first + 1);
            valueText =
                text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        }
        const String key = p_props->trimValue(nameText.c_str());
        if (key.length() == 0) {
            continue;
        }
        const std::optional<std::string> held =
            heldBagText(key.c_str(), p_props->trimValue(valueText.c_str()).c_str());
        if (held) {
            p_props->setProperty(key, String(held->c_str()));
        } else {
            // Otherwise the value of an earlier load would remain and pass for the one stored
            // here.
            dropProperty(*p_props, key.c_str());
        }
    }
}

bool Persistent::saveProperties(const char* name)
{
    Properties* p_props = getProperties();
    assert(p_props != 0 && "p_props_ != 0");
    setSection(name);
    WriteScope scope(*this);
    const int count = p_props->getCount();
    // Queued like the lines, so count and lines reach the store in the same update.
    writeProfileInt("NumProps", count);
    for (int i = 0; i < count; ++i) {
        const PropEntry* p_entry = p_props->entryAt(i);
        if (p_entry == nullptr || p_entry->key == nullptr) {
            // A skipped entry leaves a gap in the numbers, which a load copes with because it goes
            // by the lines it finds.
            continue;
        }
        std::string line = p_entry->key->c_str();
        line += '=';
        if (p_entry->value != nullptr) {
            line += p_entry->value->c_str();
        }
        // Lines count from 1, because bagLineNumber gives 0 for names that are no line.
        const std::string key = "P" + std::to_string(i + 1);
        writeProfileString(key.c_str(), line);
    }
    return scope.commit();
}

Persistent::ReadScope::ReadScope(Persistent& record) : record_(record)
{
    // The outermost scope starts from a fresh reading; nested ones share its snapshots, so a load
    // made of several parts sees one state.
    if (record_.readDepth_++ == 0) {
        record_.snapshots_.clear();
    }
    // Read at once, not at the first value, so the section's state is that of the moment the scope
    // opens.
    record_.snapshotOf(record_.section_);
}

Persistent::ReadScope::~ReadScope()
{
    if (--record_.readDepth_ == 0) {
        // Once dropped, single reads go to the store again and do not return old values.
        record_.snapshots_.clear();
    }
}

Persistent::WriteScope::WriteScope(Persistent& record) : record_(record)
{
    ++record_.writeDepth_;
}

Persistent::WriteScope::~WriteScope()
{
    // Covers a scope left without a commit, early returns included. The result is lost here, so a
    // save that has to report failure calls commit itself.
    if (!done_) {
        commit();
    }
}

bool Persistent::WriteScope::commit()
{
    if (done_) {
        return true;
    }
    // Set before the flush, so the destructor does not commit again after a failure, and the depth
    // is lowered just once per scope.
    done_ = true;
    // An inner scope only lowers the depth and returns true, with its writes still queued. Whether
    // the store took them is known from the outermost commit alone.
    if (--record_.writeDepth_ > 0) {
        return true;
    }
    return record_.flushWrites();
}
