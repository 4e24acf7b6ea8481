/*
 * Checks how directory paths are created and how file names are cleaned and tested. The path tests
 * work in a temporary folder and judge by the returned flag and by stat, covering repeats,
 * failures and racing callers. The name test runs one table of inputs through both name functions,
 * so cleaning and validity are checked on the same text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "platform/registry/RegistryTestUtil.h"
#include "qtx2gui/source/ui/FileNameUtil.h"

namespace {

bool isDir(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The hook is a lambda without captures, so the counts it raises live at namespace scope.
int g_cursorShows = 0;
int g_cursorHides = 0;

}  // namespace

TEST(MakeDirPath, CreatesMissingLevelsAndAcceptsExistingOnes)
{
    TempDir dir;
    g_cursorShows = g_cursorHides = 0;
    setFileNameWaitCursorHook([](bool show) { ++(show ? g_cursorShows : g_cursorHides); });
    EXPECT_TRUE(makeDirPath(""));
    const std::string deep = dir.path() + "/TRK/Tool/Recipe";
    EXPECT_TRUE(makeDirPath(deep));
    EXPECT_TRUE(isDir(deep));
    EXPECT_TRUE(makeDirPath(deep + "/"));
    EXPECT_TRUE(makeDirPath(deep));
    EXPECT_EQ(g_cursorShows, g_cursorHides);
    // Three calls showed the cursor: the one that created the folders and the two that found them
    // in place.
    EXPECT_EQ(3, g_cursorShows);  // the empty path returns at once
    setFileNameWaitCursorHook(nullptr);
}

TEST(MakeDirPath, FailsBelowAFileAndWhereItCannotCreate)
{
    TempDir dir;
    const std::string file = dir.file("plain");
    {
        std::ofstream(file) << "x";
    }
    EXPECT_FALSE(makeDirPath(file + "/sub"));
    ::chmod(dir.path().c_str(), 0500);
    if (::geteuid() != 0) {  // root creates whatever the mode says
        EXPECT_FALSE(makeDirPath(dir.path() + "/a/b"));
    }
    ::chmod(dir.path().c_str(), 0700);
}

TEST(MakeDirPath, AFolderMadeMeanwhileByAnotherCounts)
{
    // Several callers race for the same new levels: each of them must see success.
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        const std::string path = dir.path() + "/x/y/z";
        bool results[4] = {};
        std::thread threads[4];
        for (int i = 0; i < 4; ++i) {
            // i is captured by value, so each thread writes its own element of results while the
            // loop moves on.
            threads[i] = std::thread([&, i] { results[i] = makeDirPath(path); });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        for (const bool r : results) {
            EXPECT_TRUE(r);
        }
        EXPECT_TRUE(isDir(path));
    }
}

TEST(FileNames, CleaningAndTestingNames)
{
    struct Case {
        const char* text;
        const char* cleaned;
        bool valid;
    };
    // Blanks around a name are trimmed but do not make it invalid, as "\tname\t" shows; text of
    // blanks alone is invalid.
    const Case cases[] = {
        {"  a:b*c  ", "abc", false}, {"\\/:*?\"<>|", "", false},
        {"Run 12", "Run 12", true},  {"   ", "", false},
        {"\tname\t", "name", true},  {"a/b", "ab", false},
        {"x|y", "xy", false},        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cleaned, removeInvalidFileChars(c.text)) << c.text;
        EXPECT_EQ(c.valid, isValidFileName(c.text)) << c.text;
    }
    EXPECT_FALSE(isValidFileName(nullptr));
}
