/*
 * Claims one of a fixed number of numbered slots by holding a file lock on an open descriptor.
 * acquire() makes the folder, then tries the lock files in ascending order and keeps the first
 * descriptor it can lock; release(), also run by the destructor, unlocks and closes it. fd_ and
 * slot_ are set and cleared together, so both are -1 when no slot is held.
 */
#include "qtx2gui/platform/instance/InstanceSlot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace {

[[noreturn]] void fail(const std::string& what, int err)
{
    throw std::system_error(err, std::generic_category(), what);
}

// Creates the folder with mode 0700 when it is absent; an existing one must be a folder.
void makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0) {
        return;
    }
    // Saved at once because stat() below may overwrite errno.
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return;
    }
    fail("cannot create the instance folder " + path, err == EEXIST ? ENOTDIR : err);
}

}  // namespace

InstanceSlot::~InstanceSlot()
{
    release();
}

std::string InstanceSlot::folder()
{
    if (const char* dir = std::getenv("QTX2_INSTANCE_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    // A relative path is ignored, so a value such as "run/user" falls through to the /tmp folder.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run == '/') {
        return std::string(run) + "/qtx2gui";
    }
    return "/tmp/qtx2gui-" + std::to_string(::getuid());
}

std::string InstanceSlot::lockPath(int i)
{
    return folder() + "/slot-" + std::to_string(i) + ".lock";
}

int InstanceSlot::acquire()
{
    if (slot_ >= 0) {
        return slot_;
    }
    makeFolder(folder());
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const std::string path = lockPath(i);
        // O_CLOEXEC keeps a program started from this one from inheriting the descriptor, which
        // would hold the lock after this process ends.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            fail("cannot open the instance lock file " + path, errno);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            slot_ = i;
            return i;
        }
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK && err != EINTR) {
            fail("cannot lock the instance lock file " + path, err);
        }
    }
    return -1;
}

void InstanceSlot::release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
    slot_ = -1;
}

int InstanceSlot::heldByOthers() const
{
    int mask = 0;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        // flock treats a separately opened descriptor of the same file as a rival even within one
        // process, so probing the own slot would report it as held by others.
        if (i == slot_) {
            continue;
        }
        const int fd = ::open(lockPath(i).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            continue;  // never created: nobody holds it
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::flock(fd, LOCK_UN);
        } else if (errno == EWOULDBLOCK) {
            // With slots 0 and 3 held elsewhere the mask is 1 + 8 = 9.
            mask |= 1 << i;
        }
        ::close(fd);
    }
    return mask;
}
