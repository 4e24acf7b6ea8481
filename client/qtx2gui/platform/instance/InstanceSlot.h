// The instance slot of a running program: up to MAX_SLOTS programs run at once on one machine, each
// holding one slot for its whole life. Slot i is an exclusive, non-blocking flock on its own lock
// file "slot-<i>.lock" in the slot folder; the kernel releases the lock when the process ends, also
// by a crash, so a slot is never left taken by a program that no longer runs.
//
// The slot folder: $QTX2_INSTANCE_DIR when set (tests), else ${XDG_RUNTIME_DIR}/qtx2gui, else
// /tmp/qtx2gui-<uid>; it is created with mode 0700.
#pragma once

#include <string>

class InstanceSlot {
public:
    static constexpr int MAX_SLOTS = 8;

    InstanceSlot() = default;
    // Releases the slot.
    ~InstanceSlot();
    InstanceSlot(const InstanceSlot&) = delete;
    InstanceSlot& operator=(const InstanceSlot&) = delete;

    // Takes the lowest free slot: its number (0 to 7), or -1 when all are held by other processes.
    // A slot already held by this object is kept and returned. Throws std::system_error with the
    // path and errno's text when the folder or a lock file cannot be made or opened.
    int acquire();
    // Gives the slot back (nothing when none is held).
    void release();
    // The slot held, or -1.
    int slot() const { return slot_; }
    // The slots other than this object's that a process holds now, one bit per slot.
    int heldByOthers() const;

    // The folder of the lock files (not created).
    static std::string folder();
    // The lock file of slot i.
    static std::string lockPath(int i);

private:
    int fd_ = -1;
    int slot_ = -1;
};
