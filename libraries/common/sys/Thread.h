#pragma once

#include <atomic>
#include <thread>

#include "common/sys/CriticalSection.h"
#include "common/sys/Event.h"

// Something that a Thread can run.
class Runnable {
public:
    virtual ~Runnable() = default;
    virtual void run() = 0;
};

// The worker-thread base. A Thread runs its own run() or that of a Runnable handed to it. Stopping
// is cooperative: bodies loop while isRunning() and wait with sleep() (or on another event with a
// time-out); stop() clears the flag, wakes the body and joins it. No thread is ever killed: a body
// stuck in a blocking read is released by closing its stream.
//
// States: created (no system thread) -> start -> started -> body returns -> finished -> stop ->
// created again (start may run it anew).
class Thread : public Runnable {
public:
    static constexpr int NAME_SIZE = 256;

    // A null target runs the Thread's own run(). A null name gives "Thread-%d" with the
    // process-wide count of constructed Thread objects (every construction advances it).
    Thread(Runnable* target, const char* name);
    explicit Thread(const char* name);
    Thread();
    // Neither stops nor waits for a body that still runs (owners call stop first); a finished
    // thread that was never stopped is joined.
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Does nothing when a system thread exists (started or finished); otherwise sets running and
    // starts the body. Throws STDCExc ("_beginthreadex()" and errno's text) when the system cannot
    // create the thread; running is then cleared.
    virtual void start();
    // Called after killIfBlocked released a blocked body. Does nothing here.
    virtual void onKilled() {}

    // Clears running, wakes the body and waits until it has ended; then the Thread is created
    // again. Nothing when not started. Called by the body itself it only asks the body to end
    // (it cannot wait for itself); the owner's later stop joins it.
    void stop();
    // Clears running and yields; does not wait.
    void requestStop();
    bool isRunning() const { return running_.load(); }
    void setRunning(bool running) { running_.store(running); }
    // Wakes the body when it is inside sleep() at that moment (otherwise no lasting effect),
    // then yields.
    void interrupt();
    // The body's interruptible sleep on the wake event: at most ms milliseconds (negative: until
    // woken); returns early on interrupt() and at once once running has been cleared. 0 yields.
    void sleep(int ms);
    // Set by the body around a call that may block without end.
    void setBlocked(bool blocked) { blocked_.store(blocked); }
    bool isBlocked() const { return blocked_.load(); }
    // When the body is marked blocked: clears running, wakes it and waits until it has ended (its
    // stream must have been closed, which releases the blocked read), leaves the Thread created,
    // clears blocked and calls onKilled. Nothing otherwise. Nothing is terminated.
    void killIfBlocked();

    // Copies at most 255 characters; null leaves the name unchanged.
    void setName(const char* name);
    const char* getName() const { return name_; }
    // true from start until the body has returned.
    bool isAlive() const { return alive_.load(); }

    // Calling-thread services.
    static void sleepMs(int ms);  // negative or 0: yields
    static void sleepUs(unsigned us);  // us / 1000 ms; below 1000 µs it only yields
    static void yield();
    // The calling thread's priority level (-2 lowest .. 2 highest), mapped from its nice value.
    static int getPriority();
    // Levels -2, -1, 0, 1, 2 are lowest, below normal, normal, above normal, highest; any other
    // level means normal. false when the system refuses (raising priority needs privileges).
    static bool setPriority(int level);
    static unsigned currentProcessId();
    static unsigned currentThreadId();

private:
    static void threadProc(Thread* p_this);
    void init(Runnable* target, const char* name);
    // Waits for the system thread unless it is the calling one; leaves the Thread created.
    // Under lock_.
    void join();

    std::thread thread_;  // not joinable while created
    std::atomic<bool> alive_{false};
    Runnable* p_target_ = nullptr;  // not owned; this when none was given
    std::atomic<bool> running_{false};
    AutoEvent wake_;
    std::atomic<bool> blocked_{false};
    char name_[NAME_SIZE] = {};
    CriticalSection lock_;  // serialises start, stop and killIfBlocked
};
