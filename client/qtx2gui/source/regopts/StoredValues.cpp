#include "qtx2gui/source/regopts/StoredValues.h"

#include <charconv>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "common/util/Properties.h"
#include "qtx2gui/platform/registry/RegKey.h"
#include "qtx2gui/platform/registry/RegValue.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/source/regopts/AppInstanceOpts.h"
#include "qtx2gui/source/regopts/AppOpts.h"
#include "qtx2gui/source/regopts/ArcRules.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/LineSecOpts.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"

StoredValue wholeValue(std::string key, const ValueRange& range)
{
    StoredValue v;
    v.key = std::move(key);
    v.kind = e_storedWhole;
    v.whole = range;
    return v;
}

StoredValue realValue(std::string key, const RealRange& range)
{
    StoredValue v;
    v.key = std::move(key);
    v.kind = e_storedReal;
    v.real = range;
    return v;
}

StoredValue flagValue(std::string key, const char* page, const char* what)
{
    StoredValue v;
    v.key = std::move(key);
    v.kind = e_storedFlag;
    v.page = page;
    v.what = what;
    return v;
}

StoredValue textValue(std::string key)
{
    StoredValue v;
    v.key = std::move(key);
    v.kind = e_storedText;
    return v;
}

StoredValue binaryValue(std::string key)
{
    StoredValue v;
    v.key = std::move(key);
    v.kind = e_storedBinary;
    return v;
}

namespace {

// The sections the window layer and the folder picker keep: the bar layout, the recently used files, the
// folder picker's history (its folders and the last one chosen) and view. Their texts are files and folders
// the user chose; nothing sizes by them.
std::vector<StoredSection> windowSections()
{
    // The picker keeps its view as the command that chose it (0 before any).
    static const ValueRange VIEW_MODE{"Folder Picker", "view mode", 0, 65535, betweenWarning};
    return {
        {"MainBarState", true, {binaryValue("Layout")}, {}},
        {"Recent File List", false, {textValue("File#")}, {}},
        {"FolderHistory", false, {textValue("Folder#"), textValue("Folder")}, {}},
        {"XFolderDialog", false, {wholeValue("ViewMode", VIEW_MODE)}, {}},
    };
}

std::vector<StoredSection> gather()
{
    std::vector<StoredSection> all = {
        AppInstanceOpts::storedValues(),
        AppOpts::storedValues(),
        ConnectionOpts::storedValues(),
        FreeRunOpts::storedValues(),
        TriggerOpts::storedValues(),
        SaveFileOpts::storedValues(),
        GraphOpts::storedValues(TIME_GRAPH_OPTS_SECTION, TIME_PLOT_POINTS),
        GraphOpts::storedValues(SMITH_CHART_OPTS_SECTION, SMITH_CHART_POINTS),
        GraphOpts::storedValues(TD_MEAS_GRAPH_OPTS_SECTION, TD_MEAS_GRAPH_POINTS),
        GraphOpts::storedValues(TD_TRIG_GRAPH_OPTS_SECTION, TD_TRIG_GRAPH_POINTS),
        LineSecOpts::storedValues(),
        RemoteDbgOpts::storedValues(),
        PeakLocatorOpts::storedValues(),
        SmoothingOpts::storedValues(),
        SweepAvgOpts::storedValues(),
        SweepCfgOpts::storedValues(),
        SweepGraphOpts::storedValues(),
        TdCfgOpts::storedValues(),
        DeeSegmentList::storedValues(),
        ConfigRecord::storedValues(STD_CFG_SECTION),
        ConfigRecord::storedValues(AVG_EX_SECTION),
        ConfigRecord::storedValues(ARC_CFG_SECTION),
    };
    for (StoredSection& s : subsetListSections())
        all.push_back(std::move(s));
    for (StoredSection& s : windowSections())
        all.push_back(std::move(s));
    return all;
}

// "NumProps" of a bag: no bag of the program holds more lines.
const ValueRange BAG_LINES{"stored configuration", "number of property lines", 0, 100000, betweenWarning};

// A stored name against a declared one: letters without regard to case (as the registry compares names),
// "#" taking one or more decimal digits.
bool nameMatches(std::string_view pattern, std::string_view name)
{
    std::size_t n = 0;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] == '#') {
            const std::size_t start = n;
            while (n < name.size() && std::isdigit(static_cast<unsigned char>(name[n])))
                ++n;
            if (n == start)
                return false;
            continue;
        }
        if (n >= name.size() || std::tolower(static_cast<unsigned char>(pattern[p])) !=
                                    std::tolower(static_cast<unsigned char>(name[n])))
            return false;
        ++n;
    }
    return n == name.size();
}

const StoredValue* findIn(const std::vector<StoredValue>& values, std::string_view key)
{
    // An exact name is preferred to a pattern ("Thresh3.Level" has a range of its own).
    for (const StoredValue& v : values)
        if (v.key.find('#') == std::string::npos && nameMatches(v.key, key))
            return &v;
    for (const StoredValue& v : values)
        if (nameMatches(v.key, key))
            return &v;
    return nullptr;
}

}  // namespace

std::optional<int64_t> storedWholeOf(const std::string& text)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == '\0')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (errno != 0 || end == begin)
        return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return std::nullopt;
    return value;
}

std::optional<double> storedRealOf(const std::string& text)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
    double value = 0;
    const auto [last, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || last != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool storedRealHolds(const RealRange& r, double value)
{
    if (r.holds(value))
        return true;
    return std::fabs(value) <= FLT_MAX && r.holds(static_cast<double>(static_cast<float>(value)));
}

ValueRange storedWholeRange(const StoredValue& declared)
{
    if (declared.kind != e_storedFlag)
        return declared.whole;
    return ValueRange{declared.page, declared.what, 0, 1, betweenWarning};
}

namespace {

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// "its stored setting "<what>" of the <page> page ("<stored>") is not a number."
std::string notANumber(const char* page, const char* what, const std::string& stored)
{
    return "its stored setting " + quoted(what) + " of the " + page + " page (" + quoted(stored) +
           ") is not " + (stored.empty() ? "a number." : "a number but a word.");
}

std::string outside(const std::string& section, const std::string& key, const ValueRange& range,
                    int64_t value)
{
    OutOfRange found;
    found.range = range;
    found.section = section;
    found.key = key;
    found.stored = value;
    return recallRefusal(found);
}

std::string outside(const std::string& section, const std::string& key, const RealRange& range, double value)
{
    OutOfRange found;
    found.realRange = range;
    found.section = section;
    found.key = key;
    found.storedReal = value;
    return recallRefusal(found);
}

// The refusal of one value: a profile value, or a bag line's text (`bagText`). With e_checkKinds a value of
// the right kind is taken whatever its number.
std::string valueRefusal(const std::string& section, const std::string& key, const StoredValue& declared,
                         const RegValue* p_value, const std::string* p_bagText, StoredCheck check)
{
    const std::optional<std::string> text = p_bagText
                                                ? std::optional<std::string>(*p_bagText)
                                                : (p_value->isText() ? p_value->asString() : std::nullopt);
    const std::optional<uint32_t> storedDword = p_value ? p_value->asDword() : std::nullopt;
    const bool isDword = storedDword.has_value();
    const uint32_t dword = storedDword.value_or(0);
    // What is stored, as the refusal shows it.
    const std::string shown = text ? *text : isDword ? std::to_string(dword) : std::string("(bytes)");
    switch (declared.kind) {
    case e_storedWhole: {
        const ValueRange& r = declared.whole;
        std::optional<int64_t> value;
        if (p_bagText)
            value = storedWholeOf(*p_bagText);
        else if (isDword)
            value = static_cast<int32_t>(dword);
        if (!value)
            return notANumber(r.page, r.what, shown);
        // A profile integer is read as a signed 32-bit number; a range that runs past it (an address, a
        // frequency) takes the unsigned reading.
        if (!p_bagText && !r.holds(*value) && r.max > INT32_MAX)
            value = static_cast<int64_t>(dword);
        return check == e_checkKinds || r.holds(*value) ? std::string() : outside(section, key, r, *value);
    }
    case e_storedReal: {
        const RealRange& r = declared.real;
        const std::optional<double> value = text ? storedRealOf(*text) : std::nullopt;
        if (!value)
            return notANumber(r.page, r.what, shown);
        return check == e_checkKinds || storedRealHolds(r, *value) ? std::string()
                                                                   : outside(section, key, r, *value);
    }
    case e_storedFlag: {
        static const ValueRange flag{"", "", 0, 1, betweenWarning};
        ValueRange r = flag;
        r.page = declared.page;
        r.what = declared.what;
        if (p_bagText) {
            if (*p_bagText == "true" || *p_bagText == "false")
                return {};
            return "its stored setting " + quoted(declared.what) + " of the " + declared.page + " page (" +
                   quoted(*p_bagText) + ") is neither \"true\" nor \"false\".";
        }
        if (!isDword)
            return notANumber(r.page, r.what, shown);
        const int64_t value = static_cast<int32_t>(dword);
        return check == e_checkKinds || r.holds(value) ? std::string() : outside(section, key, r, value);
    }
    case e_storedText:
        if (!text)
            return "its stored setting " + quoted(key) + " of " + quoted(section) + " is not a text.";
        return {};
    case e_storedBinary:
        return {};
    }
    return {};
}

// The lines of a stored property bag as the records read them (Persistent::loadProperties): "NumProps", and
// the lines "P1" to "P<NumProps>", each split at its first and second "=", the parts trimmed.
std::string bagRefusal(const std::string& section, const RegKey& key, const StoredSection& declared,
                       StoredCheck check)
{
    const RegValue* p_count = key.findValue("NumProps");
    if (p_count == nullptr)
        return {};
    const std::optional<uint32_t> count = p_count->asDword();
    ValueRange lines = BAG_LINES;
    lines.page = section.c_str();
    if (!count)
        return "its " + quoted("NumProps") + " of " + quoted(section) + " is not a number.";
    if (!lines.holds(static_cast<int32_t>(*count)))
        return outside(section, "NumProps", lines, static_cast<int32_t>(*count));
    Properties trim;
    for (const auto& [name, value] : key.values()) {
        if (regNameEqual(name, "NumProps"))
            continue;
        // The section's own values are checked beside the bag.
        if (!nameMatches("P#", name))
            continue;
        const long line = std::strtol(name.c_str() + 1, nullptr, 10);
        // Lines above the count are left from a longer bag and never read.
        if (line < 1 || line > static_cast<long>(*count))
            continue;
        const std::optional<std::string> text = value.asString();
        if (!text)
            return "its property line " + quoted(name) + " of " + quoted(section) + " is not a text.";
        const std::size_t first = text->find('=');
        std::string valueText;
        if (first != std::string::npos) {
            const std::size_t second = text->find('=', first + 1);
            valueText =
                text->substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        }
        const std::string propName = trim.trimValue(text->substr(0, first).c_str()).c_str();
        if (propName.empty())
            continue;
        const std::string propValue = trim.trimValue(valueText.c_str()).c_str();
        // A name the record does not know is kept in the bag and read by nothing (the configuration
        // objects read their properties by name).
        const StoredValue* p_declared = findIn(declared.bag, propName);
        if (p_declared == nullptr)
            continue;
        if (std::string refusal = valueRefusal(section, propName, *p_declared, nullptr, &propValue, check);
            !refusal.empty())
            return refusal;
    }
    return {};
}

const StoredSection* findSection(const std::string& name, bool perInstance)
{
    for (const StoredSection& s : storedCatalogue())
        if (s.perInstance == perInstance && nameMatches(s.name, name))
            return &s;
    return nullptr;
}

// The values of a section the program reads; a section it does not read, the keys below a section and the
// values it does not know are read by nothing and taken as they are.
std::string sectionRefusal(const std::string& name, bool perInstance, const RegKey& key, StoredCheck check)
{
    const StoredSection* p_section = findSection(name, perInstance);
    if (p_section == nullptr)
        return {};
    if (!p_section->bag.empty())
        if (std::string refusal = bagRefusal(name, key, *p_section, check); !refusal.empty())
            return refusal;
    for (const auto& [valueName, value] : key.values()) {
        if (!p_section->bag.empty() && (regNameEqual(valueName, "NumProps") || nameMatches("P#", valueName)))
            continue;
        const StoredValue* p_declared = findIn(p_section->values, valueName);
        if (p_declared == nullptr)
            continue;
        if (std::string refusal = valueRefusal(name, valueName, *p_declared, &value, nullptr, check);
            !refusal.empty())
            return refusal;
    }
    return {};
}

bool isInstanceKey(const std::string& name)
{
    if (name.size() != 1 || name[0] < '0' || name[0] >= '0' + AppInstanceOpts::MAX_INSTANCES)
        return false;
    return true;
}

}  // namespace

const std::vector<StoredSection>& storedCatalogue()
{
    static const std::vector<StoredSection> catalogue = gather();
    return catalogue;
}

const StoredValue* findStoredValue(const std::string& section, bool perInstance, const std::string& key,
                                   bool inBag)
{
    const StoredSection* p_section = findSection(section, perInstance);
    if (p_section == nullptr)
        return nullptr;
    if (!inBag && !p_section->bag.empty() && regNameEqual(key, "NumProps")) {
        static const StoredValue count = wholeValue("NumProps", BAG_LINES);
        return &count;
    }
    return findIn(inBag ? p_section->bag : p_section->values, key);
}

std::string storedValuesRefusal(const RegKey& app, StoredCheck check)
{
    // The values of the program's key itself and of an instance's key are read by nothing.
    for (const auto& entry : app.subKeys()) {
        const RegKey& section = *entry.second;
        if (!isInstanceKey(section.name())) {
            if (std::string refusal = sectionRefusal(section.name(), false, section, check); !refusal.empty())
                return refusal;
            continue;
        }
        for (const auto& recordEntry : section.subKeys()) {
            const RegKey& record = *recordEntry.second;
            if (std::string refusal = sectionRefusal(record.name(), true, record, check); !refusal.empty())
                return refusal;
        }
    }
    return {};
}
