/*
 * Checks the options for saving data files: loading and storing them, the limits on the custom
 * output columns, and the file and folder names built from them. Stored values are checked as they
 * load, so a damaged registry gives defaults or a shorter column list. File names depend on the
 * local time zone and folders on the home directory, so those tests fix TZ and HOME with a guard
 * object that undoes the change at the end of its scope. Names that become folders are cleaned,
 * and the tables list input and result side by side.
 */
#include "qtx2gui/source/regopts/SaveFileOpts.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "qtxcomm/regopts/RegOptsTestUtil.h"
#include "support/OptsPeer.h"

namespace {

// Sets an environment variable for one scope and puts the old value back.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name)
    {
        // Copies the old text, because the pointer from getenv() may no longer be valid once
        // setenv() has changed the variable.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value, 1);
        ::tzset();
    }
    // A variable that did not exist before is removed, not set to an empty text. tzset() runs
    // again because the C library keeps the zone it worked out from TZ.
    ~EnvOverride()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
        ::tzset();
    }
    // A copy would put the old value back a second time, at the wrong moment, so copying is ruled
    // out.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* name_;
    // Empty when the variable was not set, which is different from set to an empty text.
    std::optional<std::string> old_;
};

class SaveFileOptsTest : public ProfileTest {};

// Returns just the columns that the record reports. The 32 places are more than the 21 columns it
// keeps at most, so nothing is cut off here.
std::vector<int> optionsOf(const SaveFileOpts& opts)
{
    int out[32] = {};
    const int n = opts.getCustomOutputOptions(out, 32);
    return std::vector<int>(out, out + n);
}

// 20 April 2021, 15:30:07 UTC.
std::time_t aprilTwentieth()
{
    // tm counts years from 1900 and months from 0, so 3 is April. timegm() takes the fields as UTC
    // whatever TZ says, which keeps the moment the same in each test.
    std::tm t{};
    t.tm_year = 2021 - 1900;
    t.tm_mon = 3;
    t.tm_mday = 20;
    t.tm_hour = 15;
    t.tm_min = 30;
    t.tm_sec = 7;
    return ::timegm(&t);
}

}  // namespace

TEST_F(SaveFileOptsTest, AnEmptySectionLoadsTheDefaults)
{
    SaveFileOpts opts;
    // Both values are moved off their defaults first, so the checks below show that load() really
    // resets them when nothing is stored.
    opts.setTriggersToSeparateFiles(false);
    opts.setRun(4);
    opts.load();
    EXPECT_FALSE(opts.isAutoSaveEnabled());
    EXPECT_EQ(0, OptsPeer::getFileFmt(opts));
    EXPECT_FALSE(opts.isHeaderEnabled());
    EXPECT_TRUE(opts.isTriggersToSeparateFiles());
    EXPECT_EQ(0, opts.getRun());
    EXPECT_EQ("", opts.getRootDir());
    for (int i = 0; i < SaveFileOpts::NUM_FOLDER_NAMES; ++i) {
        EXPECT_EQ("", opts.getFolderName(i));
    }
    EXPECT_FALSE(opts.isCustomTrackingOutputEnabled());
    EXPECT_EQ(std::vector<int>{}, optionsOf(opts));
}

TEST_F(SaveFileOptsTest, RoundTripUsesTheSectionAndNames)
{
    SaveFileOpts opts;
    opts.setAutoSaveEnabled(true);
    opts.setFileFmt(1);
    opts.setHeaderEnabled(true);
    opts.setTriggersToSeparateFiles(false);
    opts.setRun(3);
    opts.setRootDir("/srv/qtx data");
    const char* names[] = {"etch-7", "ann", "r12", "L7"};
    for (int i = 0; i < 4; ++i) {
        // Index 3, "L7", is the name stored as Batch; 0, 1 and 2 are Tool, Oper and Recipe.
        opts.setFolderName(i, names[i]);
    }
    opts.setCustomTrackingOutputEnabled(true);
    const int columns[] = {0, 3, 7};
    opts.setCustomOutputOptions(columns, 3);
    ASSERT_TRUE(opts.save());

    const std::string s = section("SaveFileOpts");
    EXPECT_EQ(sorted({"Batch", "CustomTrackingOutput.IsEnabled", "CustomTrackingOutput.Options", "FileFmt",
                      "IsAsEn", "IsHeaderEn", "Oper", "Recipe", "RootDir", "Run", "Tool",
                      "TriggersToSeparateFiles"}),
              storedNames(s));
    // Each number is followed by a semicolon, the last one too. The loader depends on it, as the
    // "3;7" case of the next test shows.
    EXPECT_EQ("0;3;7;", storedText(s, "CustomTrackingOutput.Options"));
    EXPECT_EQ("L7", storedText(s, "Batch"));
    EXPECT_EQ(0, storedInt(s, "TriggersToSeparateFiles"));

    SaveFileOpts loaded;
    loaded.load();
    EXPECT_TRUE(loaded.isAutoSaveEnabled());
    EXPECT_TRUE(loaded.loadIsAsEn());
    EXPECT_EQ(1, OptsPeer::getFileFmt(loaded));
    EXPECT_TRUE(loaded.isHeaderEnabled());
    EXPECT_FALSE(loaded.isTriggersToSeparateFiles());
    EXPECT_EQ(3, loaded.getRun());
    EXPECT_EQ("/srv/qtx data", loaded.getRootDir());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(names[i], loaded.getFolderName(i));
    }
    // Indexes outside the names, on either side, read as an empty text, and setting one is
    // ignored.
    EXPECT_EQ("", loaded.getFolderName(4));
    EXPECT_EQ("", loaded.getFolderName(-1));
    loaded.setFolderName(7, "ignored");
    EXPECT_TRUE(loaded.isCustomTrackingOutputEnabled());
    EXPECT_EQ((std::vector<int>{0, 3, 7}), optionsOf(loaded));
}

TEST_F(SaveFileOptsTest, StoredValuesAreCheckedAsTheyLoad)
{
    struct Case {
        std::string options;
        std::vector<int> columns;
    };
    std::vector<int> twentyOne(21, 1);
    std::string thirtyItems;
    for (int i = 0; i < 30; ++i) {
        thirtyItems += "1;";
    }
    // Columns run from 0 to 20. In "3;x;25;;7;" the x counts as 0, while 25 and the empty item are
    // dropped. "3;7" loses the 7 because no semicolon ends it, and thirty items stop at 21. The
    // long number gives 1, the value of its first nine characters, not 12345.
    const Case cases[] = {
        {"3;x;25;;7;", {3, 0, 7}}, {"3;7", {3}}, {thirtyItems, twentyOne}, {"20;21;-1;", {20}},
        {"0000000012345;", {1}},   {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        putText(section("SaveFileOpts"), "CustomTrackingOutput.Options", c.options);
        SaveFileOpts opts;
        opts.load();
        EXPECT_EQ(c.columns, optionsOf(opts));
    }

    // 5 is no known format, so the load falls back to 0.
    putInt(section("SaveFileOpts"), "FileFmt", 5);
    SaveFileOpts opts;
    opts.load();
    EXPECT_EQ(0, OptsPeer::getFileFmt(opts));
}

TEST_F(SaveFileOptsTest, OutputColumnCountsAreLimited)
{
    SaveFileOpts opts;
    int in[25];
    for (int i = 0; i < 25; ++i) {
        // The remainder keeps the values within 0 to 20, so the number of columns, 25, is the one
        // thing over the limit.
        in[i] = i % 21;
    }
    opts.setCustomOutputOptions(in, 25);
    EXPECT_EQ(21u, optionsOf(opts).size());
    int out[4] = {};
    // A buffer smaller than the list is filled and no more: four columns are returned, the last
    // being 3.
    EXPECT_EQ(4, opts.getCustomOutputOptions(out, 4));
    EXPECT_EQ(3, out[3]);
    // A negative count empties the list.
    opts.setCustomOutputOptions(in, -2);
    EXPECT_EQ(0, opts.getCustomOutputOptions(out, 4));
}

TEST_F(SaveFileOptsTest, DataFileNamesFollowTheCaptureAndTheLocalTime)
{
    // With this zone the local time equals UTC, so the expected names show 15:30:07 as given.
    EnvOverride tz("TZ", "UTC0");
    SaveFileOpts opts;
    opts.setRun(3);
    opts.setFolderName(3, "L7");
    const std::time_t t = aprilTwentieth();
    EXPECT_EQ("TRK_2021-04-20_153007_L7_Run3", opts.makeDataFileName(t, false, false));
    EXPECT_EQ("SP_2021-04-20_153007_L7_Run3", opts.makeDataFileName(t, true, false));
    EXPECT_EQ("TD_2021-04-20_153007_L7_Run3", opts.makeDataFileName(t, false, true));
    // With both flags set the first one decides, and the prefix is SP and not TD.
    EXPECT_EQ("SP_2021-04-20_153007_L7_Run3", opts.makeDataFileName(t, true, true));
    // An empty name drops out together with its underscore, so the time is followed directly by
    // "_Run12".
    opts.setFolderName(3, "");
    opts.setRun(12);
    EXPECT_EQ("TRK_2021-04-20_153007_Run12", opts.makeDataFileName(t, false, false));
    {
        // EST5 lies five hours behind UTC, which turns 15:30:07 into 10:30:07. The end of the
        // block brings UTC0 back for the last check.
        EnvOverride est("TZ", "EST5");
        EXPECT_EQ("TRK_2021-04-20_103007_Run12", opts.makeDataFileName(t, false, false));
    }
    // 1609459200 is midnight UTC at the start of 2021; month, day and time are padded with zeros.
    EXPECT_EQ("TRK_2021-01-01_000000_Run12", opts.makeDataFileName(1609459200, false, false));
}

TEST_F(SaveFileOptsTest, DataFoldersAreBuiltFromTheRootAndTheNames)
{
    // An empty root falls back to HOME, so it is fixed here to keep the result off the real user's
    // folder.
    EnvOverride home("HOME", "/home/tester");
    struct Case {
        const char* root;
        const char* tool;
        const char* oper;
        const char* recipe;
        const char* middle;
        const char* fallback;
        const char* folder;
    };
    // The order is root, tool, oper, middle, recipe: "/data", "T1", "Op", "SP", "R9" give
    // /data/T1/Op/SP/R9/. The fallback stands in for an empty recipe only. Empty or null parts add
    // no level, and a root that already ends in a slash doesn't get a second one.
    const Case cases[] = {
        {"", "", "", "", "TRK", "Default", "/home/tester/TRK/Default/"},
        {"", "", "", "", nullptr, nullptr, "/home/tester/"},
        {"/data/", "", "", "", "", "", "/data/"},
        {"/data", "T1", "Op", "R9", "SP", "Default", "/data/T1/Op/SP/R9/"},
        {"/data", "T1", "", "", "TD", "Default", "/data/T1/TD/Default/"},
        {"/", "", "Op", "", "", "", "/Op/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SaveFileOpts opts;
        opts.setRootDir(c.root);
        opts.setFolderName(0, c.tool);
        opts.setFolderName(1, c.oper);
        opts.setFolderName(2, c.recipe);
        // Set in every case to show that the fourth name never becomes a folder; it belongs to the
        // file name.
        opts.setFolderName(3, "BatchNeverAFolder");
        EXPECT_EQ(c.folder, opts.makeDataFolder(c.middle, c.fallback));
    }
}

TEST_F(SaveFileOptsTest, DataFoldersNeverClimbOutOfTheRoot)
{
    EnvOverride home("HOME", "/home/tester");
    struct Case {
        const char* root;
        const char* tool;
        const char* middle;
        const char* fallback;
        const char* folder;
    };
    // In the middle part and the fallback, characters such as slash, backslash, colon, ">" and
    // line break become "_", so "/etc/x" is the single level "_etc_x". A leading dot of "../" is
    // replaced too, and a bare ".." becomes "__". In the root and the tool a slash still separates
    // levels: "/data/../etc" turns into /data/__/etc and is not resolved to /etc.
    const Case cases[] = {
        // Parts of a trigger description are one folder level each.
        {"/data", "", "../../../../tmp/evil", "y", "/data/_._.._.._.._tmp_evil/y/"},
        {"", "", "..", "/etc/x", "/home/tester/__/_etc_x/"},
        {"/data", "T1", "a\nb", "c\\d", "/data/T1/a_b/c_d/"},
        {"/data", "", ".", "Lot:7>w", "/data/_/Lot_7_w/"},
        // Names the user gave keep their levels; a "." or ".." level among them becomes a plain name.
        {"/data/../etc", "..", "", "", "/data/__/etc/__/"},
        {"/data", "site/T1", "", "", "/data/site/T1/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SaveFileOpts opts;
        opts.setRootDir(c.root);
        opts.setFolderName(0, c.tool);
        EXPECT_EQ(c.folder, opts.makeDataFolder(c.middle, c.fallback));
    }
    SaveFileOpts opts;
    opts.setRootDir("/data");
    // A single level is cut to 255 characters, the usual limit for one file name on Linux. The
    // root in front of it does not count, and the null fallback adds no further level.
    const std::string longName(300, 'w');
    EXPECT_EQ("/data/" + std::string(255, 'w') + "/", opts.makeDataFolder(longName.c_str(), nullptr));
}
