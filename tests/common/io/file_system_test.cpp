/*
 * Checks the path helpers that test, create and remove files and directories, each of which
 * answers with a bool. Every test works below its own temporary directory, and path() turns a
 * relative name into a full one there. Results are confirmed with other helpers of the same set,
 * for instance isDirectory after makeDirectories. Two tests also read errno, which must still hold
 * the cause when a helper returns false.
 */
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/io/File.h"

namespace {

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "filesystem_XXXXXX").string();
        // Creates the directory under a unique name, written into templ in place.
        ASSERT_NE(nullptr, ::mkdtemp(templ.data()));
        dir_ = templ;
    }
    void TearDown() override
    {
        // Give back write permission first, so that nothing read-only is left behind.
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            // Deleting an entry needs write permission on the directory that holds it, not on the
            // entry itself, so regular files are left as they are.
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        }
        fs::remove_all(dir_);
    }

    std::string path(const std::string& rel) const { return (dir_ / rel).string(); }
    // The parent directory must exist already, because opening an ofstream creates no directories.
    std::string touch(const std::string& rel) const
    {
        const std::string p = path(rel);
        std::ofstream(p) << "x";
        return p;
    }

    fs::path dir_;
};

TEST_F(FileSystemTest, NullPathsAreFalse)
{
    EXPECT_FALSE(fileExists(nullptr));
    EXPECT_FALSE(isReadable(nullptr));
    EXPECT_FALSE(isWritable(nullptr));
    EXPECT_FALSE(isDirectory(nullptr));
    EXPECT_FALSE(isNonEmpty(nullptr));
    EXPECT_FALSE(makeDirectory(nullptr));
    EXPECT_FALSE(makeDirectories(nullptr));
    EXPECT_FALSE(makeDirectories(""));
    EXPECT_FALSE(removeFile(nullptr));
    EXPECT_FALSE(unlinkFile(nullptr));
    EXPECT_FALSE(removeDirectory(nullptr));
    // isNonEmpty judges the text of the path: "a" counts although the test creates nothing of that
    // name.
    EXPECT_FALSE(isNonEmpty(""));
    EXPECT_TRUE(isNonEmpty("a"));
}

TEST_F(FileSystemTest, AccessChecksOfFilesAndDirectories)
{
    const std::string file = touch("data.csv");
    const std::string missing = path("missing.csv");
    EXPECT_TRUE(fileExists(file.c_str()));
    EXPECT_TRUE(isReadable(file.c_str()));
    EXPECT_TRUE(isWritable(file.c_str()));
    EXPECT_FALSE(isDirectory(file.c_str()));
    EXPECT_FALSE(fileExists(missing.c_str()));
    EXPECT_FALSE(isReadable(missing.c_str()));
    EXPECT_FALSE(isWritable(missing.c_str()));
    EXPECT_FALSE(isDirectory(missing.c_str()));
    // Existence covers directories too; isDirectory is what tells them from files.
    EXPECT_TRUE(fileExists(dir_.c_str()));
}

// Every directory counts, whatever its permission bits or name.
TEST_F(FileSystemTest, IsDirectoryForEveryKindOfDirectory)
{
    const std::string plain = path("plain");
    const std::string readOnly = path("readonly");
    const std::string hidden = path(".hidden");
    for (const std::string& d : {plain, readOnly, hidden})
        ASSERT_TRUE(makeDirectory(d.c_str())) << d;
    // 0555 takes write permission away from everyone, which must not change what the path is taken
    // for.
    ASSERT_EQ(0, ::chmod(readOnly.c_str(), 0555));
    for (const std::string& d : {plain, readOnly, hidden})
        EXPECT_TRUE(isDirectory(d.c_str())) << d;
    EXPECT_TRUE(isDirectory((plain + "/").c_str()));
}

TEST_F(FileSystemTest, MakeDirectoryCreatesOneLevelOnly)
{
    const std::string one = path("one");
    EXPECT_TRUE(makeDirectory(one.c_str()));
    EXPECT_FALSE(makeDirectory(one.c_str()));  // it exists already
    // errno is read straight after the failed call, before another call can overwrite it.
    EXPECT_EQ(EEXIST, errno);
    // The parent "a" is missing. The call must fail and must not leave "a" behind as a side
    // effect.
    EXPECT_FALSE(makeDirectory(path("a/b").c_str()));
    EXPECT_FALSE(isDirectory(path("a").c_str()));
}

// rel and expected differ where the separators are not plain single slashes, so the result is
// looked up under its normal form.
struct DirsCase {
    const char* name;
    const char* rel;  // given to makeDirectories below the test folder
    const char* expected;  // a directory that must exist afterwards
};

TEST_F(FileSystemTest, MakeDirectoriesCreatesTheMissingLevels)
{
    // These two levels exist beforehand, so the first case has to step over them and create just
    // "03" and "01". Asking for levels that all exist succeeds, whereas makeDirectory fails on an
    // existing directory.
    ASSERT_TRUE(makeDirectory(path("TRK").c_str()));
    ASSERT_TRUE(makeDirectory(path("TRK/2024").c_str()));
    const DirsCase cases[] = {
        {"deeper levels under existing ones", "TRK/2024/03/01", "TRK/2024/03/01"},
        {"all levels exist", "TRK/2024", "TRK/2024"},
        {"trailing separator", "SP/run/", "SP/run"},
        {"backslash separators", "TD\\a\\b", "TD/a/b"},
        {"mixed and doubled separators", "X\\y//z", "X/y/z"},
    };
    for (const DirsCase& c : cases) {
        EXPECT_TRUE(makeDirectories(path(c.rel).c_str())) << c.name;
        EXPECT_TRUE(isDirectory(path(c.expected).c_str())) << c.name;
    }
    // A backslash is an ordinary name character on POSIX systems, so a path passed on unconverted
    // would create one entry called "TD\a" instead of two levels.
    EXPECT_FALSE(fileExists(path("TD\\a").c_str()));  // no directory named with a backslash
}

TEST_F(FileSystemTest, MakeDirectoriesFailsWhereAFileIsInTheWay)
{
    // The file blocks the path both as a middle level and as the last one. The existing entry is
    // not enough for success, because it is no directory, and it must not be replaced by one.
    touch("blocker");
    EXPECT_FALSE(makeDirectories(path("blocker/sub").c_str()));
    EXPECT_FALSE(makeDirectories(path("blocker").c_str()));
    EXPECT_FALSE(isDirectory(path("blocker").c_str()));
}

TEST_F(FileSystemTest, RemovingFilesAndDirectories)
{
    const std::string a = touch("a.txt");
    const std::string b = touch("b.txt");
    const std::string sub = path("sub");
    ASSERT_TRUE(makeDirectory(sub.c_str()));

    EXPECT_TRUE(removeFile(a.c_str()));
    EXPECT_FALSE(fileExists(a.c_str()));
    EXPECT_FALSE(removeFile(a.c_str()));
    EXPECT_EQ(ENOENT, errno);
    EXPECT_TRUE(unlinkFile(b.c_str()));
    EXPECT_FALSE(fileExists(b.c_str()));

    // The directory is still empty here, so the refusal comes from its type and not from its
    // content.
    EXPECT_FALSE(removeFile(sub.c_str()));  // a directory is not a file
    EXPECT_TRUE(isDirectory(sub.c_str()));
    // With a file inside, removeDirectory must refuse rather than delete the content; once the
    // file is gone, the same call succeeds.
    touch("sub/inner");
    EXPECT_FALSE(removeDirectory(sub.c_str()));  // not empty
    EXPECT_TRUE(removeFile(path("sub/inner").c_str()));
    EXPECT_TRUE(removeDirectory(sub.c_str()));
    EXPECT_FALSE(fileExists(sub.c_str()));
}

}  // namespace
