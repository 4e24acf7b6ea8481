#include "common/sys/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "common/util/Exc.h"

// Every read and write of an event's eventfd happens under stateMutex_, and pending_ mirrors the
// counter, so the descriptor is readable exactly while a signal is pending. The eventfd is in
// semaphore mode: one read consumes one signal.

Waitable::Waitable() = default;

Waitable::~Waitable()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Waitable::setHandle(int fd)
{
    std::lock_guard<std::mutex> guard(stateMutex_);
    if (fd_ >= 0 && fd_ != fd)
        ::close(fd_);
    fd_ = fd;
    ownEvent_ = false;
    mode_ = Mode::Manual;
    pending_ = 0;
}

void Waitable::createEvent(Mode mode)
{
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (fd < 0)
        throw STDCExc("eventfd()", errno);
    setHandle(fd);
    ownEvent_ = true;
    mode_ = mode;
}

namespace {

void writeSignal(int fd)
{
    const std::uint64_t one = 1;
    ssize_t n;
    do {
        n = ::write(fd, &one, sizeof one);
    } while (n < 0 && errno == EINTR);
    assert(n == static_cast<ssize_t>(sizeof one));
    (void)n;
}

void readSignal(int fd)
{
    std::uint64_t value = 0;
    ssize_t n;
    do {
        n = ::read(fd, &value, sizeof value);
    } while (n < 0 && errno == EINTR);
    assert(n == static_cast<ssize_t>(sizeof value));
    (void)n;
}

}  // namespace

int Waitable::signal()
{
    std::lock_guard<std::mutex> guard(stateMutex_);
    if (fd_ < 0 || !ownEvent_)
        return 0;
    if (pending_ == 0) {
        writeSignal(fd_);
        pending_ = 1;
    }
    return 1;
}

int Waitable::pulse()
{
    std::lock_guard<std::mutex> guard(stateMutex_);
    if (fd_ < 0 || !ownEvent_)
        return 0;
    // One signal for each waiter that has none yet; nothing when no one waits.
    if (waiters_ > pending_) {
        writeSignal(fd_);
        ++pending_;
    }
    return 1;
}

int Waitable::unsignal()
{
    std::lock_guard<std::mutex> guard(stateMutex_);
    if (fd_ < 0 || !ownEvent_)
        return 0;
    for (; pending_ > 0; --pending_)
        readSignal(fd_);
    return 1;
}

void Waitable::addWaiter()
{
    std::lock_guard<std::mutex> guard(stateMutex_);
    ++waiters_;
}

void Waitable::removeWaiter()
{
    std::lock_guard<std::mutex> guard(stateMutex_);
    --waiters_;
    // A pulse meant for a waiter that leaves without taking it is not kept for later ones.
    if (ownEvent_ && mode_ == Mode::Pulse) {
        for (; pending_ > waiters_; --pending_)
            readSignal(fd_);
    }
}

bool Waitable::take()
{
    std::lock_guard<std::mutex> guard(stateMutex_);
    if (fd_ < 0 || !ownEvent_ || pending_ == 0)
        return false;
    if (mode_ != Mode::Manual) {
        readSignal(fd_);
        --pending_;
    }
    return true;
}

int Waitable::wait(int ms)
{
    EventWaiter waiter(*this);
    return waiter.wait(ms);
}

EventWaiter::EventWaiter(Waitable& waitable) : waitable_(waitable)
{
    waitable_.addWaiter();
}

EventWaiter::~EventWaiter()
{
    waitable_.removeWaiter();
}

bool EventWaiter::take()
{
    if (!waitable_.ownEvent_) {
        // A foreign descriptor: readable means signalled, nothing to consume.
        pollfd pfd{waitable_.fd_, POLLIN, 0};
        return waitable_.fd_ >= 0 && ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0;
    }
    return waitable_.take();
}

int EventWaiter::wait(int ms)
{
    using Clock = std::chrono::steady_clock;
    const int fd = waitable_.fd_;
    if (fd < 0)
        return Waitable::WAIT_FAILED;
    const bool forever = ms < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : ms);

    for (;;) {
        int timeout = -1;
        if (!forever) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd pfd{fd, POLLIN, 0};
        int r = ::poll(&pfd, 1, timeout);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Waitable::WAIT_FAILED;
        }
        if (r == 0) {
            // A signal that arrived just as the time ran out still counts.
            return take() ? Waitable::WAIT_SIGNALLED : Waitable::WAIT_TIMEOUT;
        }
        if (pfd.revents & (POLLERR | POLLNVAL))
            return Waitable::WAIT_FAILED;
        if (!waitable_.ownEvent_)
            return Waitable::WAIT_SIGNALLED;
        if (take())
            return Waitable::WAIT_SIGNALLED;
        // Another waiter took the signal first: wait on for the rest of the time.
        if (!forever && Clock::now() >= deadline)
            return Waitable::WAIT_TIMEOUT;
    }
}

ManualEvent::ManualEvent(const char*)
{
    createEvent(Mode::Manual);
}

int ManualEvent::set()
{
    return signal();
}

int ManualEvent::reset()
{
    return unsignal();
}

AutoEvent::AutoEvent(const char* name) : AutoEvent(Mode::Pulse, name) {}

AutoEvent::AutoEvent(Mode mode, const char*)
{
    createEvent(mode);
}

int AutoEvent::set()
{
    return pulse();
}

StickyAutoEvent::StickyAutoEvent(const char* name) : AutoEvent(Mode::Sticky, name) {}

int StickyAutoEvent::set()
{
    return signal();
}
