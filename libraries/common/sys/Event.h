#pragma once

#include <mutex>

class EventWaiter;

// Something a thread can wait on. Each event owns a pollable file descriptor (an eventfd) that is
// readable exactly while the event is signalled, so that callers can poll() it together with other
// descriptors (for example a serial port and its cancel event); see EventWaiter for how to do that
// without losing an auto event's signal. Events are not copied.
class Waitable {
public:
    static constexpr int WAIT_SIGNALLED = 0;
    static constexpr int WAIT_TIMEOUT = 258;
    static constexpr int WAIT_FAILED = -1;
    static constexpr int INFINITE_WAIT = -1;

    Waitable();  // no handle: wait answers WAIT_FAILED
    virtual ~Waitable();  // closes the handle
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;

    // Waits until the event is signalled or ms milliseconds have passed; a negative ms waits
    // without limit, 0 only tests. Returns 0 when signalled (an auto event's signal is consumed),
    // 258 on time-out, -1 when the wait failed or there is no handle.
    virtual int wait(int ms);

    // The pollable descriptor (readable exactly while signalled), -1 when there is none. It stays
    // owned by the event; only read it through EventWaiter::take.
    int getHandle() const { return fd_; }
    // Stores a descriptor that the object then owns and closes (a previous one is closed). Waiting
    // on a foreign descriptor only polls it for reading and never consumes anything.
    void setHandle(int fd);

protected:
    enum class Mode {
        Manual,  // signalled until reset; waits consume nothing
        Pulse,  // a signal reaches only threads waiting at that moment, and only one of them
        Sticky,  // signalled until exactly one wait consumes it
    };

    // Creates the eventfd, not signalled. Throws STDCExc when the system has no descriptor left.
    void createEvent(Mode mode);
    // Makes the event signalled (Manual, Sticky); 0 without a handle, else 1.
    int signal();
    // Releases one present waiter, if any; remembered by no one else (Pulse); 0 without a handle.
    int pulse();
    // Makes the event not signalled; 0 without a handle, else 1.
    int unsignal();

private:
    friend class EventWaiter;

    void addWaiter();
    void removeWaiter();
    // True when a signal is pending; consumes it unless the event is manual-reset.
    bool take();

    int fd_ = -1;
    bool ownEvent_ = false;  // fd_ is an eventfd created by createEvent
    Mode mode_ = Mode::Manual;
    std::mutex stateMutex_;  // guards waiters_, pending_ and every write/read of the eventfd
    int waiters_ = 0;  // threads registered through EventWaiter
    int pending_ = 0;  // the eventfd's counter (signals not yet consumed)
};

// The abstract event: a Waitable that can be set.
class Event : public Waitable {
public:
    // Non-zero on success, 0 without a handle.
    virtual int set() = 0;
};

// Manual-reset event, not signalled at construction: set releases every present and future
// waiter until reset. The name is accepted for compatibility and ignored (events are unnamed).
class ManualEvent : public Event {
public:
    explicit ManualEvent(const char* name = nullptr);
    int set() override;
    int reset();
};

// Auto-reset event with pulse semantics: set releases one thread that is waiting at that moment
// (including a registered EventWaiter); when none waits the signal is lost. The wake event of
// every Thread.
class AutoEvent : public Event {
public:
    explicit AutoEvent(const char* name = nullptr);
    int set() override;

protected:
    AutoEvent(Mode mode, const char* name);
};

// Auto-reset event whose set is remembered: it stays signalled until exactly one wait consumes it.
class StickyAutoEvent : public AutoEvent {
public:
    explicit StickyAutoEvent(const char* name = nullptr);
    int set() override;
};

// Registers the calling thread as a waiter of an event for its own lifetime, for callers that
// poll() the event's descriptor together with other descriptors, or that must check a condition
// after registering so that a set between the check and the wait is not lost:
//
//     EventWaiter waiter(cancelEvent);
//     pollfd fds[2] = {{portFd, POLLIN, 0}, {waiter.fd(), POLLIN, 0}};
//     poll(fds, 2, timeoutMs);
//     if ((fds[1].revents & POLLIN) && waiter.take()) { /* cancelled */ }
//
// While registered, a pulse of an AutoEvent is kept for this waiter; a signal that this waiter did
// not take is dropped when it unregisters (a pulse is never remembered for later waiters).
class EventWaiter {
public:
    explicit EventWaiter(Waitable& waitable);
    ~EventWaiter();
    EventWaiter(const EventWaiter&) = delete;
    EventWaiter& operator=(const EventWaiter&) = delete;

    int fd() const { return waitable_.getHandle(); }
    // After poll() reported fd() readable: true when the event is signalled for this waiter; the
    // signal of an auto event is consumed (false when another waiter took it first).
    bool take();
    // Waitable::wait within this registration.
    int wait(int ms);

private:
    Waitable& waitable_;
};
