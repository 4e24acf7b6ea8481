// How often a folder was opened (as a listing of its names opens it), counted by the kernel (inotify) from the
// folder above it: what the program did to the disk, not what it believes it did. The folder need not exist yet.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace testfiles {

class FolderOpens {
public:
    // Counts the opens of the folder `name` in `parent` from now on.
    FolderOpens(const std::string& parent, const std::string& name)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(name)
    {
        if (fd_ >= 0)
            // Its closes too: the kernel merges an event into an identical one still unread before it, and a
            // close between two opens keeps them apart.
            watch_ = ::inotify_add_watch(fd_, parent.c_str(), IN_OPEN | IN_CLOSE_NOWRITE | IN_ONLYDIR);
    }
    ~FolderOpens()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    // The watch is set: counts can be had.
    bool watching() const { return fd_ >= 0 && watch_ >= 0; }

    // The opens since the start.
    uint64_t count()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* p_event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((p_event->mask & IN_OPEN) != 0 && (p_event->mask & IN_ISDIR) != 0 && p_event->len > 0 &&
                    std::strcmp(p_event->name, name_.c_str()) == 0)
                    ++opens_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + p_event->len);
            }
        }
        return opens_;
    }

private:
    int fd_;
    int watch_ = -1;
    std::string name_;
    uint64_t opens_ = 0;
};

}  // namespace testfiles
