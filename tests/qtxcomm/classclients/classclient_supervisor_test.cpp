// The supervisor class client against the stand-in host: start and stop in each run mode, the
// status read and cleared, the refresh order, and a start whose run mode is refused.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "qtx2gui/qtxcomm/CCSupervisor.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/SimReceiver.h"
#include "qtxcomm/classclients/ClassClientFixture.h"

namespace cctest {
namespace {

using SupervisorClientTest = ClassClientTest;

// Whether another thread can take both the shared lock and the supervisor record's lock now.
bool locksAreFree(CriticalSection& shared)
{
    bool free = false;
    // The locks are tried from a second thread, because the calling thread may itself be the one
    // still holding them and its own attempt would prove nothing.
    std::thread probe([&] {
        const bool a = shared.try_lock();
        const bool b = MCCSupervisorClass::getClassRecordLock().try_lock();
        // Each lock is given back only if it was obtained, so the probe leaves both as it found
        // them.
        if (a) {
            shared.unlock();
        }
        if (b) {
            MCCSupervisorClass::getClassRecordLock().unlock();
        }
        free = a && b;
    });
    // The join must come before free is read, and it keeps the captured references alive while the
    // thread runs.
    probe.join();
    return free;
}

TEST_F(SupervisorClientTest, StartsAndStopsInEveryRunMode)
{
    CCSupervisor supervisor(client(), &lock_);
    for (const uint8_t mode : {uint8_t{5}, uint8_t{2}, uint8_t{6}}) {
        SCOPED_TRACE(static_cast<int>(mode));
        host_->clearReceived();
        supervisor.start(mode);
        const std::vector<Bytes> sent = commands();
        ASSERT_EQ(2u, sent.size());
        // The run mode is written before the start function is executed, so the receiver starts in
        // the mode asked for.
        EXPECT_EQ((Bytes{e_mcsvcSetAttrib, e_mcclsSupervisor, 0, e_mccsupRunMode, mode}), sent[0]);
        EXPECT_EQ((Bytes{e_mcsvcExecute, e_mcclsSupervisor, 0, e_mccsupFnStart}), sent[1]);
        {
            CriticalSectionGuard hold(host_->state().lock());
            EXPECT_TRUE(host_->state().instrument().receiver().isRunning());
            EXPECT_EQ(mode, host_->state().instrument().receiver().runMode());
        }
        // The host's state was checked directly above. The refresh now brings the same facts over
        // the link into the client.
        supervisor.refresh();
        EXPECT_TRUE(supervisor.isRunning());
        EXPECT_EQ(mode, supervisor.getRunMode());

        supervisor.stop();
        supervisor.refresh();
        EXPECT_FALSE(supervisor.isRunning());
        // The guard lasts until the end of this pass, so it is placed after the last client call
        // for the mode.
        CriticalSectionGuard hold(host_->state().lock());
        EXPECT_FALSE(host_->state().instrument().receiver().isRunning());
    }
}

TEST_F(SupervisorClientTest, ARefusedRunModeIsNeverStarted)
{
    CCSupervisor supervisor(client(), &lock_);
    // The refusal hits the run-mode write. The single recorded command shows that the start was
    // never sent.
    host_->nakNext(11);
    EXPECT_EQ(11, hostRefusal([&] { supervisor.start(5); }));
    EXPECT_EQ(1u, commands().size());
    // The error leaves start early, and both locks must be released on that path too, or the next
    // caller would wait for them.
    EXPECT_TRUE(locksAreFree(lock_));
    CriticalSectionGuard hold(host_->state().lock());
    EXPECT_FALSE(host_->state().instrument().receiver().isRunning());
}

TEST_F(SupervisorClientTest, TheStatusIsReadAndCleared)
{
    CCSupervisor supervisor(client(), &lock_);
    host_->injectArcRecord();
    const uint32_t status = supervisor.getStatus();
    // The other status bits may be set as well, so only the one in question is masked out and
    // compared.
    EXPECT_EQ(SimReceiver::STATUS_TRANSIENT, status & SimReceiver::STATUS_TRANSIENT);
    EXPECT_EQ(SimReceiver::STATUS_ARC_WAITING, status & SimReceiver::STATUS_ARC_WAITING);
    EXPECT_EQ(status, supervisor.getLastStatus());

    supervisor.clearStatus();
    EXPECT_EQ(0u, supervisor.getStatus() & SimReceiver::STATUS_TRANSIENT);
    // The clear is the second command, right after the first status read, so getLastStatus
    // answered from memory without asking the host.
    EXPECT_EQ((Bytes{e_mcsvcExecute, e_mcclsSupervisor, 0, e_mccsupFnClearStatus}), commands()[1]);

    host_->nakNext(18);
    EXPECT_EQ(18, hostRefusal([&] { supervisor.getStatus(); }));
    EXPECT_TRUE(locksAreFree(lock_));
}

TEST_F(SupervisorClientTest, RefreshReadsStatusErrorWarningRunModeAndRunning)
{
    CCSupervisor supervisor(client(), &lock_);
    supervisor.refresh();
    std::vector<uint8_t> ids;
    for (const Bytes& cmd : commands()) {
        EXPECT_EQ(e_mcsvcGetAttrib, cmd[0]);
        EXPECT_EQ(0, cmd[2]);
        ids.push_back(cmd[3]);
    }
    // In the order of the test's name: status 3, error 5, warning 4, run mode 1, running 2.
    EXPECT_EQ((std::vector<uint8_t>{3, 5, 4, 1, 2}), ids);
    EXPECT_EQ(0u, supervisor.getError());
    EXPECT_EQ(0u, supervisor.getWarning());

    // A failure skips the steps after it.
    host_->clearReceived();
    // The status read passes and the error read is refused, so two commands are sent and the
    // remaining three reads are left out.
    host_->passNext(1);
    host_->nakNext(18);
    EXPECT_EQ(18, hostRefusal([&] { supervisor.refresh(); }));
    EXPECT_EQ(2u, commands().size());
}

}  // namespace
}  // namespace cctest
