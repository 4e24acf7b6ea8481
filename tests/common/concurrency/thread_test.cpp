#include "common/sys/Thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/sys/Event.h"
#include "common/sys/HRTimer.h"
#include "common/concurrency/WaitBounds.h"

namespace {

// A body in the system's usual shape: loop while running, one step of work, an interruptible sleep.
class LoopThread : public Thread {
public:
    explicit LoopThread(int sleepMs, const char* name = "Loop") : Thread(name), sleepMs_(sleepMs) {}
    ~LoopThread() override { stop(); }

    void run() override
    {
        ++starts;
        while (isRunning()) {
            ++steps;
            inLoop.set();
            sleep(sleepMs_);
        }
    }

    std::atomic<int> starts{0};
    std::atomic<int> steps{0};
    ManualEvent inLoop;

private:
    int sleepMs_;
};

int numberOf(const Thread& t)
{
    const std::string name = t.getName();
    EXPECT_EQ(0u, name.rfind("Thread-", 0)) << name;
    return std::atoi(name.c_str() + 7);
}

TEST(ThreadTest, NamesCountEveryConstructedThread)
{
    struct Idle : Thread {
        Idle() = default;
        explicit Idle(const char* name) : Thread(name) {}
        void run() override {}
    };
    Idle first;
    Idle second;
    Idle analyzer("Analyzer");
    Idle fourth;
    const int n = numberOf(first);
    EXPECT_EQ(n + 1, numberOf(second));
    EXPECT_STREQ("Analyzer", analyzer.getName());
    EXPECT_EQ(n + 3, numberOf(fourth));

    analyzer.setName(nullptr);
    EXPECT_STREQ("Analyzer", analyzer.getName());
    const std::string longName(300, 'n');
    analyzer.setName(longName.c_str());
    EXPECT_EQ(longName.substr(0, 255), std::string(analyzer.getName()));
}

TEST(ThreadTest, StartTwiceRunsOneBodyAndStopMakesItStartable)
{
    LoopThread t(5);
    t.stop();  // never started: nothing happens
    EXPECT_FALSE(t.isRunning());

    t.start();
    t.start();
    ASSERT_EQ(Waitable::WAIT_SIGNALLED, t.inLoop.wait(LONG_MS));
    EXPECT_TRUE(t.isRunning());
    EXPECT_TRUE(t.isAlive());
    t.stop();
    EXPECT_EQ(1, t.starts.load());
    EXPECT_FALSE(t.isRunning());
    EXPECT_FALSE(t.isAlive());

    t.inLoop.reset();
    t.start();
    ASSERT_EQ(Waitable::WAIT_SIGNALLED, t.inLoop.wait(LONG_MS));
    t.stop();
    EXPECT_EQ(2, t.starts.load());
}

TEST(ThreadTest, StopDuringALongSleepReturnsPromptly)
{
    LoopThread t(60000);
    t.start();
    ASSERT_EQ(Waitable::WAIT_SIGNALLED, t.inLoop.wait(LONG_MS));
    Thread::sleepMs(20);  // now inside sleep
    HRTimer timer;
    timer.start();
    t.stop();
    EXPECT_LT(timer.elapsedMs(), 5000.0);
    EXPECT_EQ(1, t.steps.load());
}

// A stop that comes between the body's loop test and its sleep is not lost: without that, one of
// these stops would wait out a full minute.
TEST(ThreadTest, StopRightAfterStartNeverWaitsOutASleep)
{
    LoopThread t(60000);
    HRTimer timer;
    timer.start();
    for (int i = 0; i < 50; ++i) {
        t.start();
        t.stop();
    }
    EXPECT_LT(timer.elapsedMs(), 30000.0);
}

TEST(ThreadTest, InterruptWakesTheSleepButTheBodyGoesOn)
{
    LoopThread t(60000);
    t.start();
    ASSERT_EQ(Waitable::WAIT_SIGNALLED, t.inLoop.wait(LONG_MS));
    HRTimer timer;
    timer.start();
    while (t.steps.load() < 2 && timer.elapsedMs() < LONG_MS) {
        t.interrupt();
        Thread::sleepMs(5);
    }
    EXPECT_GE(t.steps.load(), 2);
    EXPECT_TRUE(t.isRunning());
    t.stop();
}

TEST(ThreadTest, InterruptOutsideSleepHasNoLastingEffect)
{
    struct Idle : Thread {
        void run() override {}
    } t;
    t.interrupt();
    HRTimer timer;
    timer.start();
    t.sleep(100);
    EXPECT_GE(timer.elapsedMs(), 99.0);
}

TEST(ThreadTest, RunsTheGivenRunnable)
{
    struct Job : Runnable {
        void run() override { done.set(); }
        ManualEvent done;
    } job;
    // run() of the Thread itself is never called when a target is given.
    struct Runner : Thread {
        explicit Runner(Runnable* target) : Thread(target, "Job") {}
        void run() override { ADD_FAILURE() << "the Thread's own body ran"; }
    } t(&job);
    t.start();
    EXPECT_EQ(Waitable::WAIT_SIGNALLED, job.done.wait(LONG_MS));
    t.stop();
    EXPECT_FALSE(t.isRunning());
}

TEST(ThreadTest, BodyThatThrowsEndsTheThreadQuietly)
{
    struct Thrower : Thread {
        void run() override { throw std::runtime_error("body failed"); }
    } t;
    t.start();
    HRTimer timer;
    timer.start();
    while (t.isAlive() && timer.elapsedMs() < LONG_MS)
        Thread::sleepMs(1);
    EXPECT_FALSE(t.isAlive());
    EXPECT_FALSE(t.isRunning());
    t.stop();
    t.start();  // startable again
    t.stop();
    EXPECT_FALSE(t.isRunning());
}

// A body may stop its own thread: it returns instead of waiting for itself, and the owner's stop
// joins the thread.
TEST(ThreadTest, StopFromTheBodyItselfDoesNotDeadlock)
{
    struct SelfStopper : Thread {
        void run() override
        {
            stop();
            stopped.set();
        }
        ManualEvent stopped;
    } t;
    t.start();
    EXPECT_EQ(Waitable::WAIT_SIGNALLED, t.stopped.wait(LONG_MS));
    t.stop();
    EXPECT_FALSE(t.isAlive());
    EXPECT_FALSE(t.isRunning());
}

// A listener blocked in a read: closing its stream releases it, and killIfBlocked then leaves the
// Thread created and calls onKilled, without terminating anything.
class PipeReader : public Thread {
public:
    explicit PipeReader(int fd) : Thread("Reader"), fd_(fd) {}
    ~PipeReader() override { stop(); }

    void run() override
    {
        char byte;
        while (isRunning()) {
            setBlocked(true);
            reading.set();
            const ssize_t n = ::read(fd_, &byte, 1);
            setBlocked(false);
            if (n <= 0)
                break;
        }
    }
    void onKilled() override { ++killed; }

    ManualEvent reading;
    std::atomic<int> killed{0};

private:
    int fd_;
};

TEST(ThreadTest, KillIfBlockedReleasesAClosedReaderAndCallsOnKilled)
{
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    PipeReader reader(fds[0]);
    reader.start();
    ASSERT_EQ(Waitable::WAIT_SIGNALLED, reader.reading.wait(LONG_MS));

    // The close path: ask it to stop, close the stream (here while killIfBlocked already waits),
    // release it.
    reader.requestStop();
    std::thread closer([&] {
        Thread::sleepMs(50);
        ::close(fds[1]);
    });
    reader.killIfBlocked();
    closer.join();
    EXPECT_EQ(1, reader.killed.load());
    EXPECT_FALSE(reader.isAlive());
    EXPECT_FALSE(reader.isBlocked());
    reader.stop();  // already created: nothing to do
    ::close(fds[0]);
}

TEST(ThreadTest, KillIfBlockedDoesNothingToAThreadThatIsNotBlocked)
{
    struct Watched : LoopThread {
        Watched() : LoopThread(5) {}
        void onKilled() override { ++killed; }
        std::atomic<int> killed{0};
    } t;
    t.killIfBlocked();  // not started
    t.start();
    ASSERT_EQ(Waitable::WAIT_SIGNALLED, t.inLoop.wait(LONG_MS));
    t.killIfBlocked();
    EXPECT_EQ(0, t.killed.load());
    EXPECT_TRUE(t.isRunning());
    t.stop();
}

TEST(ThreadTest, RequestStopEndsTheLoopWithoutWaiting)
{
    LoopThread t(1);
    t.start();
    ASSERT_EQ(Waitable::WAIT_SIGNALLED, t.inLoop.wait(LONG_MS));
    t.requestStop();
    EXPECT_FALSE(t.isRunning());
    HRTimer timer;
    timer.start();
    while (t.isAlive() && timer.elapsedMs() < LONG_MS)
        Thread::sleepMs(1);
    EXPECT_FALSE(t.isAlive());
    t.stop();
}

TEST(ThreadTest, StaticSleepsAndIds)
{
    HRTimer timer;
    timer.start();
    Thread::sleepUs(2500);
    EXPECT_GE(timer.elapsedMs(), 1.9);
    Thread::sleepUs(999);  // only yields
    Thread::sleepMs(0);
    Thread::sleepMs(-5);

    EXPECT_EQ(static_cast<unsigned>(::getpid()), Thread::currentProcessId());
    const unsigned mine = Thread::currentThreadId();
    unsigned other = mine;
    std::thread([&] { other = Thread::currentThreadId(); }).join();
    EXPECT_NE(mine, other);
}

// Priorities change only the calling thread, so each case runs on a thread of its own.
TEST(ThreadTest, PriorityLevels)
{
    struct Case {
        int level;
        int expected;
    };
    // Lowering is always allowed; raising needs privileges and is not tried.
    if (Thread::getPriority() != 0)
        GTEST_SKIP() << "the tests run at a lowered priority";
    const Case cases[] = {{0, 0}, {5, 0}, {-7, 0}, {-1, -1}, {-2, -2}};
    for (const Case& c : cases) {
        bool ok = false;
        int read = 99;
        std::thread([&] {
            ok = Thread::setPriority(c.level);
            read = Thread::getPriority();
        }).join();
        EXPECT_TRUE(ok) << c.level;
        EXPECT_EQ(c.expected, read) << c.level;
    }
}

}  // namespace
