#pragma once

#include <mutex>

// The lock that every object shared between threads owns. Re-entrant: the holder may enter again
// and must leave as many times as it entered; other threads block in enter until it has left
// completely. Also a Lockable (lock/unlock/try_lock), so std::lock_guard and std::unique_lock work.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();  // must not be held then
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Blocks without time-out. Throws CriticalSectionExc when the system refuses the lock (it is
    // then not held).
    void enter();
    // Releases one level of the calling thread's hold. Only the holder may leave.
    void leave();

    void lock() { enter(); }
    void unlock() { leave(); }
    // Enters when the lock is free or already held by the caller; false otherwise.
    bool try_lock() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

// Scoped hold of a CriticalSection: enters on construction, leaves on destruction (also when the
// work in between throws).
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CriticalSection& cs) : cs_(cs) { cs_.enter(); }
    ~CriticalSectionGuard() { cs_.leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection& cs_;
};
