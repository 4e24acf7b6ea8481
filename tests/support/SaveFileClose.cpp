#include "support/SaveFileClose.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<saveclose::FileCloser> g_closer{nullptr};
// The descriptor whose close the closer runs on this thread (-1: none).
thread_local int t_closing = -1;

int systemClose(int fd)
{
    using CloseFn = int (*)(int);
    static const CloseFn next = reinterpret_cast<CloseFn>(::dlsym(RTLD_NEXT, "close"));
    if (next != nullptr)
        return next(fd);
    return static_cast<int>(::syscall(SYS_close, fd));
}

// The descriptor's open file holds a flock(2) lock.
bool holdsLock(int fd)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fdinfo/%d", fd);
    const int info = ::open(path, O_RDONLY | O_CLOEXEC);
    if (info < 0)
        return false;
    char text[2048];
    const ssize_t n = ::read(info, text, sizeof text - 1);
    systemClose(info);
    if (n <= 0)
        return false;
    text[n] = '\0';
    return std::strstr(text, "FLOCK") != nullptr;
}

// A descriptor of a regular ".csv" file whose lock another descriptor of this process holds too: a descriptor
// duplicated from the one that locked the file (only one open file can hold a file's exclusive lock).
bool isSavesOwnDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n < 5)
        return false;
    target[n] = '\0';
    if (std::strcmp(target + n - 4, ".csv") != 0)
        return false;
    struct stat own {};
    if (::fstat(fd, &own) != 0 || !S_ISREG(own.st_mode) || !holdsLock(fd))
        return false;
    DIR* p_fds = ::opendir("/proc/self/fd");
    if (p_fds == nullptr)
        return false;
    bool shared = false;
    while (const dirent* p_entry = ::readdir(p_fds)) {
        char* end = nullptr;
        const long other = std::strtol(p_entry->d_name, &end, 10);
        if (end == p_entry->d_name || *end != '\0' || other == fd || other == ::dirfd(p_fds))
            continue;
        struct stat st {};
        if (::fstat(static_cast<int>(other), &st) == 0 && st.st_dev == own.st_dev &&
            st.st_ino == own.st_ino && holdsLock(static_cast<int>(other))) {
            shared = true;
            break;
        }
    }
    ::closedir(p_fds);
    return shared;
}

}  // namespace

void saveclose::setFileCloser(FileCloser closer)
{
    g_closer.store(closer);
}

extern "C" int close(int fd)
{
    const saveclose::FileCloser closer = g_closer.load();
    if (closer == nullptr || fd == t_closing || !isSavesOwnDescriptor(fd))
        return systemClose(fd);
    const int outer = t_closing;
    t_closing = fd;
    const int closed = closer(fd);
    t_closing = outer;
    return closed;
}
