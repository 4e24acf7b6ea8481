/*
 * Keeps the capture file options as one registry record and builds capture folder paths and file
 * names from them. load and save carry the same keys between the store and the fields, each inside
 * one scope, and the custom output codes travel as a single text that loadOptions parses and
 * formatOptions writes. makeDataFolder and makeDataFileName work from the fields alone, so they
 * reflect the last load or setter call, saved or not. Folder texts pass through the dot-level and
 * path-component helpers on their way into a path.
 */
#include "qtx2gui/source/regopts/SaveFileOpts.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/io/PathComponent.h"
#include "qtx/source/QTXProperties.h"
#include "qtx2gui/platform/registry/RegFs.h"
#include "qtx2gui/source/regopts/StoredValues.h"

namespace {

// The order must match TOOL, OPER, RECIPE and BATCH below: the same index picks the stored key
// here and the entry of folderNames_.
const char* const FOLDER_KEYS[SaveFileOpts::NUM_FOLDER_NAMES] = {"Tool", "Oper", "Recipe", "Batch"};
const ValueRange FILE_FORMAT{"File Options", "file type", 0, 1, betweenWarning};
constexpr int TOOL = 0;
constexpr int OPER = 1;
constexpr int RECIPE = 2;
constexpr int BATCH = 3;
// Characters of an option item that count.
constexpr std::size_t OPTION_ITEM_CHARS = 9;

// A "." or ".." level of a folder the user gave becomes a plain name, so the path never climbs out of the root;
// other levels stay as typed.
std::string withoutDotLevels(const std::string& path)
{
    if (!pathcomp::hasDotComponent(path))
        return path;
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash find gives npos, which min turns into the end of the path. For
        // "a/../b" the parts are "a", ".." and "b", and only the middle one is replaced.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        out += part == "." || part == ".." ? pathcomp::safePathComponent(part) : part;
        if (end < path.size())
            out += '/';
        start = end + 1;
    }
    return out;
}

// A name may hold slashes and so add several levels. An empty one adds nothing, not even a slash,
// which keeps empty levels out of the path.
void appendUserFolder(std::string& path, const std::string& name)
{
    if (!name.empty()) {
        path += withoutDotLevels(name);
        path += '/';
    }
}

// Text from the host (a trigger description's parts) is one folder level, never a path.
void appendHostFolder(std::string& path, const char* name)
{
    if (name != nullptr && *name != '\0') {
        const std::string level = pathcomp::safePathComponent(name);
        // Tested again because the cleaned name, not the given one, decides whether there is a
        // level to add.
        if (!level.empty()) {
            path += level;
            path += '/';
        }
    }
}

}  // namespace

std::string userHomeFolder()
{
    const std::string home = RegFs::homeFolder();
    return home.empty() ? "/" : home;
}

SaveFileOpts::SaveFileOpts() : Persistent("SaveFileOpts") {}

bool SaveFileOpts::isUsableRootDir(const std::string& folder)
{
    return !pathcomp::hasDotComponent(folder);
}

std::string SaveFileOpts::rootDirRefusal(const std::string& folder)
{
    return "the capture folder " + folder +
           " has a \".\" or \"..\" level, which could lead outside the folder it names: choose another "
           "one in File > File Options.";
}

void SaveFileOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    IsAsEn_ = getProfileBool("IsAsEn", false);
    // Another file type is taken as the first.
    const int fmt = getProfileInt("FileFmt", 0);
    // Read with getProfileInt rather than getDeclaredInt because the fallback is not the nearest
    // bound: a stored 7 becomes 0 here, where holding it to the range 0 to 1 would give 1.
    FileFmt_ = fmt == 0 || fmt == 1 ? fmt : 0;
    takeOutside("FileFmt", fmt, FILE_FORMAT, FileFmt_);
    IsHeaderEn_ = getProfileBool("IsHeaderEn", false);
    TriggersToSeparateFiles_ = getProfileBool("TriggersToSeparateFiles", true);
    Run_ = getDeclaredInt("Run", 0);
    RootDir_ = getProfileString("RootDir");
    for (int i = 0; i < NUM_FOLDER_NAMES; ++i) {
        loadFolderName(i);
    }
    CustomTrackingOutputIsEnabled_ = getProfileBool("CustomTrackingOutput.IsEnabled", false);
    loadOptions();
}

bool SaveFileOpts::save()
{
    WriteScope scope(*this);
    writeProfileBool("IsAsEn", IsAsEn_);
    writeProfileInt("FileFmt", FileFmt_);
    writeProfileBool("IsHeaderEn", IsHeaderEn_);
    writeProfileBool("TriggersToSeparateFiles", TriggersToSeparateFiles_);
    writeProfileInt("Run", Run_);
    writeProfileString("RootDir", RootDir_);
    for (int i = 0; i < NUM_FOLDER_NAMES; ++i) {
        saveFolderName(i);
    }
    writeProfileBool("CustomTrackingOutput.IsEnabled", CustomTrackingOutputIsEnabled_);
    writeProfileString("CustomTrackingOutput.Options", formatOptions());
    // The results of the single writes are not looked at; commit answers for all of them.
    return scope.commit();
}

void SaveFileOpts::loadFolderName(int index)
{
    if (index >= 0 && index < NUM_FOLDER_NAMES) {
        folderNames_[static_cast<std::size_t>(index)] = getProfileString(FOLDER_KEYS[index]);
    }
}

bool SaveFileOpts::saveFolderName(int index)
{
    if (index < 0 || index >= NUM_FOLDER_NAMES) {
        return false;
    }
    return writeProfileString(FOLDER_KEYS[index], folderNames_[static_cast<std::size_t>(index)]);
}

std::string SaveFileOpts::getFolderName(int index) const
{
    return index >= 0 && index < NUM_FOLDER_NAMES ? folderNames_[static_cast<std::size_t>(index)]
                                                  : std::string();
}

void SaveFileOpts::setFolderName(int index, const std::string& name)
{
    if (index >= 0 && index < NUM_FOLDER_NAMES) {
        folderNames_[static_cast<std::size_t>(index)] = name;
    }
}

// Reads the stored flag afresh and leaves IsAsEn_ and the other fields as they are.
bool SaveFileOpts::loadIsAsEn()
{
    return getProfileBool("IsAsEn", false);
}

// Empty and rejected items also use up one of the MAX_OUTPUT_OPTIONS passes, so numOptions_ cannot
// outgrow that limit. For "3;;7;12" the items are "3", an empty one and "7"; "12" has no closing
// ";" and is dropped.
void SaveFileOpts::loadOptions()
{
    const std::string text = getProfileString("CustomTrackingOutput.Options");
    numOptions_ = 0;
    std::size_t pos = 0;
    // An item is the text before the next ";"; what follows the last ";" is no item.
    for (int examined = 0; examined < MAX_OUTPUT_OPTIONS; ++examined) {
        const std::size_t end = text.find(';', pos);
        if (end == std::string::npos) {
            break;
        }
        const std::string item = text.substr(pos, std::min(end - pos, OPTION_ITEM_CHARS));
        // Steps past the whole item, even when only its first nine characters were taken.
        pos = end + 1;
        if (item.empty()) {
            continue;
        }
        const int32_t code = QTXProperties::strToInt(item.c_str());
        if (code >= 0 && code <= MAX_OUTPUT_CODE) {
            options_[static_cast<std::size_t>(numOptions_++)] = code;
        }
    }
}

// Each code is closed with ";", the last one too, because loadOptions ignores text after the last
// ";". Codes 3 and 7 give "3;7;".
std::string SaveFileOpts::formatOptions() const
{
    std::string text;
    for (int i = 0; i < numOptions_; ++i) {
        text += std::to_string(static_cast<unsigned>(options_[static_cast<std::size_t>(i)]));
        text += ';';
    }
    return text;
}

int SaveFileOpts::getCustomOutputOptions(int* p_selectedOptions, int capacity) const
{
    assert(p_selectedOptions != 0 && "p_selectedOptions != 0");
    if (p_selectedOptions == nullptr || numOptions_ < 1) {
        return 0;
    }
    // A negative capacity counts as 0, so nothing is copied.
    const int n = std::max(0, std::min({numOptions_, MAX_OUTPUT_OPTIONS, capacity}));
    std::copy_n(options_.begin(), n, p_selectedOptions);
    return n;
}

void SaveFileOpts::setCustomOutputOptions(const int* p_selectedOptions, int count)
{
    assert(p_selectedOptions != 0 && "p_selectedOptions != 0");
    if (p_selectedOptions == nullptr) {
        return;
    }
    numOptions_ = std::clamp(count, 0, MAX_OUTPUT_OPTIONS);
    std::copy_n(p_selectedOptions, numOptions_, options_.begin());
}

// With Run_ 12, runAdvance 1, batch "B7" and a sweep at 15:30:05 on 20 April 2021 the name is
// "SP_2021-04-20_153005_B7_Run13". sweep wins over timeDomain when both are set. If the local time
// cannot be formed, the time part is left empty.
std::string SaveFileOpts::makeDataFileName(std::time_t time, bool sweep, bool timeDomain,
                                           int runAdvance) const
{
    std::string timePart;
    std::tm local{};
    if (::localtime_r(&time, &local) != nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "%d-%.2d-%.2d_%.2d%.2d%.2d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        timePart = text;
    }
    std::string batchPart;
    if (!folderNames_[BATCH].empty()) {
        batchPart = "_" + folderNames_[BATCH];
    }
    const char* prefix = sweep ? "SP_" : timeDomain ? "TD_" : "TRK_";
    // Added as long long, so a Run_ at the top of the int range does not overflow when advanced.
    return prefix + timePart + batchPart + "_Run" + std::to_string(static_cast<long long>(Run_) + runAdvance);
}

// The levels are root, tool, operator, middle, then the recipe, or fallback when no recipe is set.
// Root "/data", tool "T1", no operator, middle "Etch" and recipe "R5" give "/data/T1/Etch/R5/".
// The batch goes into the file name instead.
std::string SaveFileOpts::makeDataFolder(const char* middle, const char* fallback) const
{
    // userHomeFolder answers "/" when there is no home, so the root text is never empty here.
    std::string path = withoutDotLevels(RootDir_.empty() ? userHomeFolder() : RootDir_);
    if (path.back() != '/') {
        path += '/';
    }
    appendUserFolder(path, folderNames_[TOOL]);
    appendUserFolder(path, folderNames_[OPER]);
    appendHostFolder(path, middle);
    if (!folderNames_[RECIPE].empty()) {
        appendUserFolder(path, folderNames_[RECIPE]);
    } else {
        appendHostFolder(path, fallback);
    }
    return path;
}

// The range given for "Run" is the one getDeclaredInt applies in load, so the keys here must stay
// equal to those load and save use.
StoredSection SaveFileOpts::storedValues()
{
    static const ValueRange RUN{"File Options", "run number", 0, INT32_MAX, betweenWarning};
    return {"SaveFileOpts",
            true,
            {flagValue("IsAsEn", "File Options", "auto-save"), wholeValue("FileFmt", FILE_FORMAT),
             flagValue("IsHeaderEn", "File Options", "file naming"),
             flagValue("TriggersToSeparateFiles", "File Options", "triggers to separate files"),
             wholeValue("Run", RUN), textValue("RootDir"), textValue("Tool"), textValue("Oper"),
             textValue("Recipe"), textValue("Batch"),
             flagValue("CustomTrackingOutput.IsEnabled", "Custom Output", "custom output"),
             textValue("CustomTrackingOutput.Options")},
            {}};
}
