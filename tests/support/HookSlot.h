// One hook that tests install in place of what the program does, read from any thread: swapped and read under a
// lock of its own. The hook is copied out before it runs, so that it may install another.
#pragma once

#include <mutex>
#include <utility>

template <class Hook>
class HookSlot {
public:
    // Installs the hook (an empty one: the program's own behaviour again); returns the previous one.
    Hook swap(Hook hook)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(hook_, hook);
        return hook;
    }
    Hook get() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return hook_;
    }

private:
    mutable std::mutex mutex_;
    Hook hook_;
};
