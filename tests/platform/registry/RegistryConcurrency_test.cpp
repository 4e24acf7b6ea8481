#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"

#include "platform/registry/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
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

    constexpr int COUNT = 1000;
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
