#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"

#include "platform/registry/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <dirent.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const SECTION = "0\\ConnOpts";

// Runs `work` in a child process; returns a pid to hand to exitCodeOf.
template <typename Work>
pid_t spawn(Work work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool ok = work();
        ::_exit(ok ? 0 : 1);
    }
    return pid;
}

int exitCodeOf(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool writeMany(AppProfile& profile, const std::string& prefix, int count)
{
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        ok = profile.writeProfileInt(SECTION, numbered(prefix, i), i * 3 + 1) && ok;
    }
    return ok;
}

// The names in a folder that start with `prefix`.
std::vector<std::string> namesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0) {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

}  // namespace

// Both processes use the one store object, as a forked program would: the child must not share the parent's
// lock.
TEST(RegistryConcurrencyTest, TwoProcessesWritingOneSectionLoseNothing)
{
    TempDir dir;
    const std::string path = dir.file("registry.reg");
    RegistryStore store(path);
    AppProfile profile(store);
    ASSERT_TRUE(profile.writeProfileInt(SECTION, "Start", 1));

    // Each write rewrites and syncs the whole file, so the time grows with the square of the count. A child
    // sharing the parent's lock, a shared lock for writing, a writer keeping its copy without looking at the
    // file's stamp, a stamp of the second only, or a stamp read before the lock each lose writes at 50 a
    // side already, in every run; 200 leaves a wide margin at a tenth of the time of 1000.
    constexpr int COUNT = 200;
    const pid_t child = spawn([&] { return writeMany(profile, "Child", COUNT); });
    ASSERT_GT(child, 0);
    const bool parentOk = writeMany(profile, "Parent", COUNT);
    EXPECT_EQ(0, exitCodeOf(child));
    EXPECT_TRUE(parentOk);

    RegistryStore fresh(path);
    AppProfile reader(fresh);
    int lost = 0;
    for (int i = 0; i < COUNT; ++i) {
        for (const char* prefix : {"Child", "Parent"}) {
            const int value = reader.getProfileInt(SECTION, numbered(prefix, i), -1);
            if (value != i * 3 + 1 && ++lost <= 5) {
                ADD_FAILURE() << prefix << i << " reads " << value;
            }
        }
    }
    EXPECT_EQ(0, lost);
    EXPECT_EQ(1, reader.getProfileInt(SECTION, "Start", -1));
}

TEST(RegistryConcurrencyTest, ReaderSeesAnotherProcessWrite)
{
    TempDir dir;
    const std::string path = dir.file("registry.reg");
    RegistryStore store(path);
    AppProfile profile(store);
    ASSERT_TRUE(profile.writeProfileString(SECTION, "TCPIPHost", "host-00"));
    ASSERT_EQ("host-00", profile.getProfileString(SECTION, "TCPIPHost"));

    // Values of one length written twice in quick succession: the file keeps its size and a freed inode may
    // come back within one tick of the file system's clock; each write must still show.
    for (int round = 1; round <= 20; ++round) {
        const std::string value = numbered(round < 10 ? "host-0" : "host-", round);
        const pid_t child = spawn([&] {
            RegistryStore own(path);
            AppProfile writer(own);
            return writer.writeProfileString(SECTION, "TCPIPHost", "host-xx") &&
                   writer.writeProfileString(SECTION, "TCPIPHost", value);
        });
        ASSERT_EQ(0, exitCodeOf(child));
        ASSERT_EQ(value, profile.getProfileString(SECTION, "TCPIPHost")) << "round " << round;
    }
}

TEST(RegistryConcurrencyTest, ThreadsShareOneStore)
{
    TempDir dir;
    RegistryStore store(dir.file("registry.reg"));
    AppProfile profile(store);
    ASSERT_TRUE(profile.writeProfileInt(SECTION, "Shared", 0));

    constexpr int WRITERS = 4;
    constexpr int COUNT = 100;
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < WRITERS; ++w) {
        threads.emplace_back([&, w] { writeMany(profile, numbered("W", w) + "_", COUNT); });
    }
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&] {
            while (!done.load()) {
                if (profile.getProfileInt(SECTION, "Shared", -1) != 0) {
                    ++badReads;
                }
            }
        });
    }
    for (int w = 0; w < WRITERS; ++w) {
        threads[w].join();
    }
    done = true;
    for (std::size_t t = WRITERS; t < threads.size(); ++t) {
        threads[t].join();
    }

    EXPECT_EQ(0, badReads.load());
    RegistryStore fresh(dir.file("registry.reg"));
    AppProfile reader(fresh);
    for (int w = 0; w < WRITERS; ++w) {
        for (int i = 0; i < COUNT; ++i) {
            const std::string key = numbered(numbered("W", w) + "_", i);
            EXPECT_EQ(i * 3 + 1, reader.getProfileInt(SECTION, key, -1)) << key;
        }
    }
}

// A writer killed between writing its temporary copy of the store and renaming it leaves the copy behind; the
// next write removes it, and only the copies of writers that are gone.
TEST(RegistryConcurrencyTest, CopyOfAWriterKilledMidWriteGoesWithTheNextWrite)
{
    TempDir dir;
    const std::string path = dir.file("registry.reg");
    RegistryStore store(path);
    AppProfile profile(store);
    // A store of some size keeps each write long enough to be caught half-way.
    const std::vector<std::uint8_t> block(256 * 1024, 0x5a);
    ASSERT_TRUE(profile.writeProfileBinary(SECTION, "Block", block));

    std::string leftover;
    for (int attempt = 0; attempt < 50 && leftover.empty(); ++attempt) {
        const pid_t child = spawn([&] {
            RegistryStore own(path);
            AppProfile writer(own);
            for (int i = 0; i < 100000; ++i) {
                writer.writeProfileInt(SECTION, "Counter", i);
            }
            return true;
        });
        ASSERT_GT(child, 0);
        const std::string prefix = ".registry.reg.tmp-" + std::to_string(child) + "-";
        std::vector<std::string> copies;
        while (copies.empty() && ::waitpid(child, nullptr, WNOHANG) == 0) {
            copies = namesStartingWith(dir.path(), prefix);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The kill may have come after the rename: then try again.
        copies = namesStartingWith(dir.path(), prefix);
        if (!copies.empty()) {
            leftover = copies.front();
        }
    }
    ASSERT_NE("", leftover) << "no writer was caught half-way";

    // Beside it: the copy of a live writer, and names that are no copies of this store.
    const std::string live = ".registry.reg.tmp-" + std::to_string(::getppid()) + "-3";
    const std::vector<std::string> others = {live, "registry.reg.tmp-1-1", ".registry.reg.tmp-x",
                                             ".other.reg.tmp-1-1"};
    for (const std::string& name : others) {
        writeFileBytes(dir.file(name), "x");
    }
    ASSERT_TRUE(profile.writeProfileInt(SECTION, "After", 1));

    std::vector<std::string> copies = namesStartingWith(dir.path(), ".registry.reg.tmp-");
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ((std::vector<std::string>{live, ".registry.reg.tmp-x"}), copies);
    for (const std::string& name : others) {
        EXPECT_EQ("x", readFileBytes(dir.file(name))) << name;
    }
    RegistryStore fresh(path);
    AppProfile reader(fresh);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(reader.getProfileBinary(SECTION, "Block", bytes));
    EXPECT_EQ(block, bytes);
    EXPECT_EQ(1, reader.getProfileInt(SECTION, "After", -1));
}
