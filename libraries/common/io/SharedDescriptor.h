#pragma once

#include <atomic>

// A device descriptor shared by its stream source and the transfers under way on it. The source
// marks it closed; the descriptor itself is closed when the last holder lets go. A transfer that
// still holds it therefore never reads or writes a descriptor number that the process has reused
// for another file after the close, and it can tell a local close from the peer's doing.
// A descriptor that was never marked closed is left open (destroying a source closes nothing).
class SharedDescriptor {
public:
    explicit SharedDescriptor(int fd) : fd_(fd) {}
    ~SharedDescriptor();
    SharedDescriptor(const SharedDescriptor&) = delete;
    SharedDescriptor& operator=(const SharedDescriptor&) = delete;

    int get() const { return fd_; }
    // Set once the owner has closed the device (by this process, not by the peer).
    bool isClosed() const { return closed_.load(); }
    void markClosed() { closed_.store(true); }

private:
    int fd_;
    std::atomic<bool> closed_{false};
};
