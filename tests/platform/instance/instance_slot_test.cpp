// Instance slots across processes: programs started at once take distinct slots, a ninth gets none,
// the slot of a killed program is free again, and the registry mask follows the slots held.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/registry/RegistryTestUtil.h"
#include "qtx2gui/platform/instance/InstanceSlot.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

namespace {

// A child process that takes a slot, reports it on a pipe and holds it until the parent writes a
// byte on the other pipe (later children inherit the pipes, so an end of file would not come) or
// kills it.
struct Child {
    pid_t pid = -1;
    int reportFd = -1;
    int holdFd = -1;

    static Child spawn(bool useManager)
    {
        int report[2];
        int hold[2];
        if (::pipe(report) != 0 || ::pipe(hold) != 0) {
            return {};
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(report[0]);
            ::close(hold[1]);
            int slot = -1;
            if (useManager) {
                slot = QTXMngr::getInstance()->initInstance() ? QTXMngr::getInstance()->getInstanceNum() : -1;
            } else {
                static InstanceSlot held;
                slot = held.acquire();
            }
            const signed char byte = static_cast<signed char>(slot);
            [[maybe_unused]] ssize_t n = ::write(report[1], &byte, 1);
            char c = 0;
            n = ::read(hold[0], &c, 1);  // until the parent says so
            if (useManager) {
                QTXMngr::getInstance()->releaseInstance();
            }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        return Child{pid, report[0], hold[1]};
    }
    int slot() const
    {
        signed char byte = -2;
        return ::read(reportFd, &byte, 1) == 1 ? byte : -2;
    }
    void release()
    {
        const char go = 1;
        [[maybe_unused]] const ssize_t n = ::write(holdFd, &go, 1);
        ::close(holdFd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(reportFd);
    }
    void kill()
    {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(holdFd);
        ::close(reportFd);
    }
};

class InstanceSlots : public ProfileTest {
protected:
    InstanceSlots() { ::setenv("QTX2_INSTANCE_DIR", (dir_.path() + "/slots").c_str(), 1); }
    ~InstanceSlots() override { ::unsetenv("QTX2_INSTANCE_DIR"); }
    TempDir dir_;
};

TEST_F(InstanceSlots, ProgramsStartedAtOnceTakeDistinctSlotsAndANinthGetsNone)
{
    std::vector<Child> children;
    for (int i = 0; i < InstanceSlot::MAX_SLOTS; ++i) {
        children.push_back(Child::spawn(false));
    }
    std::set<int> slots;
    for (const Child& c : children) {
        slots.insert(c.slot());
    }
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}), slots);
    InstanceSlot ninth;
    EXPECT_EQ(-1, ninth.acquire());
    struct stat st {};
    ASSERT_EQ(0, ::stat(InstanceSlot::folder().c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);

    // A killed program's slot is free at once.
    children[3].kill();
    const int freed = ninth.acquire();
    EXPECT_GE(freed, 0);
    EXPECT_EQ(1u, slots.count(freed));
    for (size_t i = 0; i < children.size(); ++i) {
        if (i != 3) {
            children[i].release();
        }
    }
}

TEST_F(InstanceSlots, TheMaskHoldsTheSlotsOfTheRunningPrograms)
{
    AppInstanceOpts mask;
    // A stale mask from a program that crashed: the first program alone writes its own bit.
    ASSERT_TRUE(mask.setAppInstancesCode(0xFF));
    Child first = Child::spawn(true);
    ASSERT_EQ(0, first.slot());
    EXPECT_EQ(0x01, mask.getAppInstancesCode());
    Child second = Child::spawn(true);
    ASSERT_EQ(1, second.slot());
    EXPECT_EQ(0x03, mask.getAppInstancesCode());
    first.release();
    EXPECT_EQ(0x02, mask.getAppInstancesCode());
    // The first slot is free again: the next program takes it, not slot 2.
    Child third = Child::spawn(true);
    EXPECT_EQ(0, third.slot());
    EXPECT_EQ(0x03, mask.getAppInstancesCode());
    second.kill();
    third.release();
    EXPECT_EQ(0x00, mask.getAppInstancesCode() & 0x01);
}

}  // namespace
