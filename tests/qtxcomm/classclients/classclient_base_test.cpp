// The transaction every class client runs: refusals, local failures, commands that cannot be built,
// replies that do not decode, the shared lock, and clients without a link or a lock.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "qtx/client/QTXCTypes.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx/source/HostCfgObj.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/CCSupervisor.h"
#include "qtx2gui/qtxcomm/CCTrigger.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtxcomm/classclients/ClassClientFixture.h"
#include "support/ReplyTimeout.h"

namespace cctest {
namespace {

// Whether another thread can take the lock now.
bool isFree(CriticalSection& lock)
{
    bool free = false;
    std::thread probe([&] {
        free = lock.try_lock();
        if (free) {
            lock.unlock();
        }
    });
    probe.join();
    return free;
}

TEST(NAKExcTest, CarriesTheCodeInItsMessageAndCopies)
{
    const NAKExc refusal(9);
    EXPECT_EQ(9, refusal.getErrorCode());
    EXPECT_STREQ("NAK error code=9", refusal.getMessage());
    const LocalNAKExc local(12);
    EXPECT_EQ(12, local.getErrorCode());
    EXPECT_STREQ("Local QTX2 error code=12", local.getMessage());

    const LocalNAKExc copy(local);
    EXPECT_EQ(12, copy.getErrorCode());
    EXPECT_STREQ("Local QTX2 error code=12", copy.getMessage());
    NAKExc assigned(1);
    assigned = refusal;
    EXPECT_EQ(9, assigned.getErrorCode());
    EXPECT_STREQ("NAK error code=9", assigned.getMessage());

    // A handler of NAKExc also catches the local kind.
    int caught = -1;
    try {
        throw LocalNAKExc(0);
    } catch (const NAKExc& exc) {
        caught = exc.getErrorCode();
        EXPECT_STREQ("Local QTX2 error code=0", exc.getMessage());
    }
    EXPECT_EQ(0, caught);
}

using TransactionTest = ClassClientTest;

TEST_F(TransactionTest, ARefusalBecomesNAKExcWithTheHostsCodeAndFreesTheLock)
{
    CCAttnConfig attn(client(), &lock_);
    host_->nakNext(9);
    EXPECT_EQ(9, hostRefusal([&] { attn.getObjCopy(); }));
    EXPECT_TRUE(isFree(lock_));
    // The client stays usable.
    attn.getObjCopy();
    EXPECT_EQ(2u, commands().size());
}

TEST_F(TransactionTest, LocalFailuresBecomeLocalNAKExcWithTheLocalCode)
{
    CCAttnConfig attn(client(), &lock_);
    EXPECT_EQ(100000, MCClassClient::REPLY_TIMEOUT_MS);
    const replytimeout::Shortened shortTimeout(300);

    host_->stallNext(1);
    EXPECT_EQ(0, localFailure([&] { attn.getObjCopy(); }));
    EXPECT_TRUE(isFree(lock_));

    host_->badCheckWordNext();
    EXPECT_EQ(12, localFailure([&] { attn.getObjCopy(); }));

    // After both the next transaction goes through.
    attn.getObjCopy();

    host_->dropNow();
    EXPECT_EQ(0, localFailure([&] { attn.getObjCopy(); }));
    EXPECT_TRUE(isFree(lock_));
}

// What a caller shows: the code, and for a local failure the link's cause in the message.
TEST_F(TransactionTest, FailuresCarryTheirCauseToTheCaller)
{
    struct Case {
        const char* what;
        std::function<void(StandInHost&)> cue;
        bool local;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"refused", [](StandInHost& h) { h.nakNext(9); }, false, 9, "NAK error code=9"},
        {"stalled", [](StandInHost& h) { h.stallNext(1); }, true, 0,
         "Local QTX2 error code=0: No reply within 300 ms."},
        {"dropped", [](StandInHost& h) { h.dropNow(); }, true, 0,
         "Local QTX2 error code=0: The host closed the connection."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCAttnConfig attn(client(), &lock_);
        const replytimeout::Shortened shortTimeout(300);
        c.cue(*host_);
        int code = -1;
        std::string message;
        bool local = false;
        try {
            attn.getObjCopy();
        } catch (const LocalNAKExc& exc) {
            local = true;
            code = exc.getErrorCode();
            message = exc.getMessage();
        } catch (const NAKExc& exc) {
            code = exc.getErrorCode();
            message = exc.getMessage();
        }
        EXPECT_EQ(c.local, local);
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.message, message);
        EXPECT_TRUE(isFree(lock_));
    }
    // After the drop every further transaction names the same cause.
    CCSupervisor supervisor(client(), &lock_);
    try {
        supervisor.getStatus();
        ADD_FAILURE() << "a dropped link answered";
    } catch (const LocalNAKExc& exc) {
        EXPECT_STREQ("Local QTX2 error code=0: The host closed the connection.", exc.getMessage());
    }
}

TEST_F(TransactionTest, ACommandThatCannotBeBuiltIsNotSent)
{
    const uint64_t before = host_->packetCount();
    CCHostConfig host(client(), &lock_);
    EXPECT_EQ(e_mcerrInvalidLength, localFailure([&] { host.setDateTime(nullptr); }));
    CCThresholdTrigger threshold(client(), &lock_, 1);
    char text[4] = "xyz";
    EXPECT_EQ(e_mcerrInvalidParam, localFailure([&] { threshold.getDescription(text, 0); }));
    EXPECT_STREQ("xyz", text);  // a size of 0 leaves no room to write into
    EXPECT_EQ(before, host_->packetCount());
    EXPECT_TRUE(isFree(lock_));
}

TEST_F(TransactionTest, AReplyThatDoesNotDecodeIsAFailureNotAnInitialValue)
{
    // Attenuators whose object copy is one byte short, a supervisor whose status is two bytes, a
    // DAQ instance whose count is one byte: each read raises the decoder's code.
    script(e_qtxclsAttnCfg).onGetObjCopy = [](HostCall& c) {
        c.reply.putBytes("\x01\x02\x03", 3);
        return e_mcerrSuccess;
    };
    script(e_mcclsSupervisor).onGetAttrib = [](HostCall& c) {
        c.reply.putU16(0x1234);
        return e_mcerrSuccess;
    };
    script(e_qtxclsSweepDAQ).onGetAttrib = [](HostCall& c) {
        c.reply.putU8(7);
        return e_mcerrSuccess;
    };

    CCAttnConfig attn(client(), &lock_);
    attn.getCfg().setVoltage(20);
    EXPECT_EQ(e_mcerrInvalidLength, localFailure([&] { attn.getObjCopy(); }));
    EXPECT_EQ(20, attn.getCfg().getVoltage());  // not replaced by a half-read form

    CCSupervisor supervisor(client(), &lock_);
    EXPECT_EQ(e_mcerrNoRoom, localFailure([&] { supervisor.getStatus(); }));

    CCSweepDAQ sweep(client(), &lock_);
    EXPECT_EQ(e_mcerrNoRoom, localFailure([&] { sweep.getNumDatasets(); }));
    EXPECT_TRUE(isFree(lock_));
}

TEST_F(TransactionTest, WithoutAClientNothingIsSentAndNothingRaised)
{
    const uint64_t before = host_->packetCount();
    CCAttnConfig attn(nullptr, &lock_);
    attn.getCfg().setVoltage(17);
    attn.getObjCopy();
    attn.setObjCopy();
    attn.saveAsDefaults();
    EXPECT_EQ(17, attn.getCfg().getVoltage());

    CCHostConfig host(nullptr, nullptr);
    EXPECT_EQ(0, host.setFpgaMode(1));
    CCSweepDAQ sweep(nullptr, &lock_);
    EXPECT_EQ(0, sweep.getNumDatasets());
    CCSupervisor supervisor(nullptr, &lock_);
    supervisor.start(5);
    EXPECT_EQ(0u, supervisor.getStatus());
    CCThresholdTrigger threshold(nullptr, &lock_, 2);
    char text[8] = "old";
    EXPECT_EQ(text, threshold.getDescription(text, sizeof text));
    EXPECT_STREQ("", text);

    EXPECT_EQ(before, host_->packetCount());
    EXPECT_TRUE(isFree(lock_));
}

// A QTXClient without a link under a class client is a programming error: caught by an assertion in
// debug builds, a local failure with its cause otherwise.
TEST(ClassClientWithoutLinkDeathTest, AssertsInDebugBuilds)
{
    QTXClient noLink(nullptr);
    CCSupervisor supervisor(&noLink, nullptr);
#ifdef NDEBUG
    try {
        supervisor.getStatus();
        ADD_FAILURE() << "a client without a link answered";
    } catch (const LocalNAKExc& exc) {
        EXPECT_STREQ("Local QTX2 error code=0: No link to the host.", exc.getMessage());
    }
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(supervisor.getStatus(), "class client used without a link");
#endif
}

TEST_F(TransactionTest, WithoutALockTheTransactionsRunUnlocked)
{
    CCAttnConfig attn(client(), nullptr);
    attn.getObjCopy();
    attn.getCfg().setCurrent(9);
    attn.setObjCopy();
    CriticalSectionGuard hold(host_->state().lock());
    EXPECT_EQ(9, host_->state().instrument().attnCfg().getCurrent());
}

}  // namespace
}  // namespace cctest
