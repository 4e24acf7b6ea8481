#include "common/sys/Thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/util/Exc.h"

namespace {

// Numbers the Thread objects as they are constructed; names only identify threads.
std::atomic<int> g_threadCount{0};

// Nice values that stand for the priority levels -2 .. 2.
constexpr int NICE_OF_LEVEL[5] = {10, 5, 0, -5, -10};

}  // namespace

Thread::Thread(Runnable* target, const char* name)
{
    init(target, name);
}

Thread::Thread(const char* name)
{
    init(nullptr, name);
}

Thread::Thread()
{
    init(nullptr, nullptr);
}

void Thread::init(Runnable* target, const char* name)
{
    p_target_ = target != nullptr ? target : this;
    const int number = ++g_threadCount;
    if (name != nullptr)
        setName(name);
    else
        std::snprintf(name_, sizeof name_, "Thread-%d", number);
}

Thread::~Thread()
{
    // Owners stop the thread first. A finished body that was never stopped still has to be
    // joined before its Thread disappears.
    if (thread_.joinable()) {
        running_.store(false);
        wake_.set();
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

void Thread::threadProc(Thread* p_this)
{
    assert(p_this != 0);
    try {
        p_this->p_target_->run();
    } catch (...) {
        // A body reports its own failures; an escaping exception only ends the thread.
    }
    p_this->running_.store(false);
    p_this->alive_.store(false);
}

void Thread::start()
{
    CriticalSectionGuard guard(lock_);
    if (thread_.joinable())
        return;
    running_.store(true);
    alive_.store(true);
    try {
        thread_ = std::thread(&Thread::threadProc, this);
    } catch (const std::system_error& e) {
        running_.store(false);
        alive_.store(false);
        throw STDCExc("_beginthreadex()", e.code().value());
    }
}

void Thread::join()
{
    if (thread_.get_id() == std::this_thread::get_id())
        return;  // the body itself: it ends once it sees running cleared
    thread_.join();
    alive_.store(false);
}

void Thread::stop()
{
    CriticalSectionGuard guard(lock_);
    if (!thread_.joinable())
        return;
    running_.store(false);
    interrupt();
    join();
}

void Thread::requestStop()
{
    running_.store(false);
    yield();
}

void Thread::interrupt()
{
    wake_.set();
    yield();
}

void Thread::sleep(int ms)
{
    if (ms == 0) {
        yield();
        return;
    }
    // Registered before the flag is read: a stop between the body's loop test and this sleep is
    // seen here, and a stop after it wakes the wait.
    EventWaiter waiter(wake_);
    if (alive_.load() && !running_.load())
        return;
    waiter.wait(ms);
}

void Thread::killIfBlocked()
{
    bool released = false;
    {
        CriticalSectionGuard guard(lock_);
        if (!blocked_.load() || !thread_.joinable())
            return;
        running_.store(false);
        interrupt();
        if (thread_.get_id() != std::this_thread::get_id()) {
            join();
            released = true;
        }
    }
    if (released) {
        blocked_.store(false);
        onKilled();
    }
}

void Thread::setName(const char* name)
{
    if (name == nullptr)
        return;
    std::memset(name_, 0, sizeof name_);
    std::strncpy(name_, name, sizeof name_ - 1);
}

void Thread::sleepMs(int ms)
{
    if (ms <= 0)
        yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Thread::sleepUs(unsigned us)
{
    sleepMs(static_cast<int>(us / 1000));
}

void Thread::yield()
{
    std::this_thread::yield();
}

int Thread::getPriority()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    if (nice == -1 && errno != 0)
        return 0;
    if (nice >= NICE_OF_LEVEL[0])
        return -2;
    if (nice >= NICE_OF_LEVEL[1])
        return -1;
    if (nice > NICE_OF_LEVEL[3])
        return 0;
    if (nice > NICE_OF_LEVEL[4])
        return 1;
    return 2;
}

bool Thread::setPriority(int level)
{
    if (level < -2 || level > 2)
        level = 0;
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), NICE_OF_LEVEL[level + 2]) == 0;
}

unsigned Thread::currentProcessId()
{
    return static_cast<unsigned>(::getpid());
}

unsigned Thread::currentThreadId()
{
    return static_cast<unsigned>(::gettid());
}
