/*
 * Lends one descriptor to transfers as a shared pointer, so that the source can give it up while a
 * call still uses it.
 */
#include "common/io/DescriptorStreamSource.h"

#include <unistd.h>

SharedDescriptor::~SharedDescriptor()
{
    // Only a descriptor marked by close() is closed here; one whose source was destroyed without
    // close() stays open.
    if (closed_.load() && fd_ >= 0) {
        ::close(fd_);
    }
}

DescriptorStreamSource::DescriptorStreamSource(int fd)
{
    store(fd);
}

DescriptorStreamSource::DescriptorStreamSource(DescriptorStreamSource& other)
{
    CriticalSectionGuard guard(other.lock_);
    handle_ = std::move(other.handle_);
    other.handle_.reset();
}

DescriptorStreamSource::~DescriptorStreamSource() = default;

void DescriptorStreamSource::close()
{
    CriticalSectionGuard guard(lock_);
    if (!handle_) {
        return;
    }
    // Must come before releaseDevice(): a transfer woken there checks the mark and would otherwise
    // go back to waiting.
    handle_->markClosed();
    releaseDevice(handle_->get());
    handle_.reset();
}

bool DescriptorStreamSource::isOpen() const
{
    CriticalSectionGuard guard(lock_);
    return handle_ != nullptr;
}

std::shared_ptr<SharedDescriptor> DescriptorStreamSource::acquire() const
{
    CriticalSectionGuard guard(lock_);
    return handle_;
}

void DescriptorStreamSource::store(int fd)
{
    CriticalSectionGuard guard(lock_);
    if (!handle_ && fd >= 0) {
        handle_ = std::make_shared<SharedDescriptor>(fd);
    }
}

int DescriptorStreamSource::descriptor() const
{
    CriticalSectionGuard guard(lock_);
    return handle_ ? handle_->get() : -1;
}
