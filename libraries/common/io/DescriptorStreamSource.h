#pragma once

#include <memory>

#include "common/io/SharedDescriptor.h"
#include "common/io/Stream.h"
#include "common/sys/CriticalSection.h"

// The open end of a device reached through one file descriptor (a socket, a terminal): the
// descriptor (none = closed) and the lock that guards its changes. Transfers hold the descriptor
// through acquire() for the length of one call; it is closed when the source is closed and the
// last transfer has let go of it.
class DescriptorStreamSource : public StreamSource {
public:
    // Does not close the descriptor.
    ~DescriptorStreamSource() override;

    // Marks the descriptor closed, lets the device release blocked transfers (releaseDevice) and
    // gives it up; nothing when none is held.
    void close() override;
    bool isOpen() const override;
    // The descriptor for one transfer; null when none is held.
    std::shared_ptr<SharedDescriptor> acquire() const;

protected:
    DescriptorStreamSource() = default;
    explicit DescriptorStreamSource(int fd);
    // Takes over other's descriptor; other is left without one.
    explicit DescriptorStreamSource(DescriptorStreamSource& other);

    // Stores the descriptor only when none is held.
    void store(int fd);
    // The descriptor, -1 when none is held.
    int descriptor() const;
    // Called by close(), under the lock, after the descriptor was marked closed: wakes transfers
    // blocked on it and gives up what the device holds for this process.
    virtual void releaseDevice(int fd) = 0;

private:
    std::shared_ptr<SharedDescriptor> handle_;
    mutable CriticalSection lock_;
};
