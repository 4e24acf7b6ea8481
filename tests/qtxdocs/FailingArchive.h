#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "qtx2gui/platform/archive/CArchive.h"

// An archive for storing whose file takes only `room` more bytes, then fails as a full disk does.
class FailingArchive : public CArchive {
public:
    FailingArchive(int fd, long room, unsigned bufferSize, const char* name)
        : CArchive(fd, store, bufferSize, name), room_(room)
    {}

protected:
    long rawWrite(const void* p_buf, size_t count) override
    {
        if (room_ <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const long n = std::min(static_cast<long>(count), room_);
        room_ -= n;
        return CArchive::rawWrite(p_buf, static_cast<size_t>(n));
    }

private:
    long room_;
};
