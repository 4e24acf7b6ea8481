/*
 * Opens, reads and atomically replaces files through folder descriptors instead of whole paths, so
 * that paths beyond the system's length limit still work. A plain call on the full path is tried
 * first, and ENAMETOOLONG leads to a walk that opens one folder at a time. Writing goes through a
 * temporary file whose name carries the writer's process id, and the clean-up reads that id back
 * to find files whose writer is dead. Both sides build the name from the same prefix, so its form
 * must change in both together.
 */
#include "qtx2gui/platform/registry/RegFs.h"

#include "common/sys/UserFolders.h"
#include "qtx2gui/platform/registry/RegistryError.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep nothing.
    if (this != &other) {
        reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    reset();
}

void UniqueFd::reset()
{
    if (fd_ >= 0) {
        ::close(fd_);
        // Forgetting the number makes a second reset() harmless; otherwise the destructor could
        // close a descriptor that the system has since given to someone else.
        fd_ = -1;
    }
}

namespace {

// Drops empty names and ".", so "/a//./b" gives "a" and "b". A ".." is kept, because after a
// symbolic link only the system knows which folder it leads to.
std::vector<std::string> pathNames(const std::string& dir)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < dir.size()) {
        std::size_t end = dir.find('/', start);
        if (end == std::string::npos) {
            end = dir.size();
        }
        if (end > start && dir.compare(start, end - start, ".") != 0) {
            names.push_back(dir.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

}  // namespace

std::string RegFs::homeFolder()
{
    return userHomeDirectory();
}

// Works on the text alone: "a" gives "." and "a", "/a" gives "/" and "a", and "a/b/" gives "a/b"
// and an empty name.
std::pair<std::string, std::string> RegFs::splitPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

namespace {

// Opens a folder, one name at a time when its path is too long; on failure an empty descriptor, with the
// errno value and the part of the path that failed.
UniqueFd tryOpenDirectory(const std::string& dir, bool create, int& err, std::string& failed)
{
    // An empty path stands for the current folder; it also keeps front() below from being called
    // on an empty string.
    const std::string start = dir.empty() ? std::string(".") : dir;
    failed = start;
    UniqueFd fd(::open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    err = errno;
    // Only two failures are worth the walk: a path that is too long, and a missing folder that may
    // be created. On success `err` holds a stale errno, so callers must test the descriptor first.
    if (fd || (err != ENAMETOOLONG && !(err == ENOENT && create))) {
        return fd;
    }
    const bool absolute = start.front() == '/';
    fd = UniqueFd(::open(absolute ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        err = errno;
        return fd;
    }
    // The part walked so far, kept for the error text: "/a/b" grows as "/a", "/a/b", and "a/b" as
    // "./a", "./a/b".
    std::string walked = absolute ? "" : ".";
    for (const std::string& name : pathNames(start)) {
        walked += "/" + name;
        int next = ::openat(fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST means that another process made the folder after our failed open, which is as
            // good as making it here.
            if (::mkdirat(fd.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
                err = errno;
                failed = walked;
                return UniqueFd();
            }
            next = ::openat(fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (next < 0) {
            err = errno;
            failed = walked;
            return UniqueFd();
        }
        // The assignment closes the parent folder, so the walk holds only one descriptor between
        // steps, however deep the path is.
        fd = UniqueFd(next);
    }
    return fd;
}

}  // namespace

UniqueFd RegFs::openDirectory(const std::string& dir, bool create)
{
    int err = 0;
    std::string failed;
    UniqueFd fd = tryOpenDirectory(dir, create, err, failed);
    if (!fd) {
        // The wording follows the cause: with `create`, EACCES reads "cannot create the folder",
        // while ENOENT reads "cannot open" in both modes.
        throw RegistryError::fromErrno(
            std::string(err == ENOENT || !create ? "cannot open" : "cannot create") + " the folder \"" +
                failed + "\"",
            err);
    }
    return fd;
}

UniqueFd RegFs::openForReading(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Saved at once, since later calls may overwrite errno.
    int err = errno;
    if (!fd && err == ENAMETOOLONG) {
        const auto [dir, name] = splitPath(path);
        std::string failed;
        // The folder is opened by the walk and the file relative to it, so the system sees only
        // short names. If the folder fails, `err` takes over its error and is judged below like
        // one of the file itself.
        UniqueFd dirFd = tryOpenDirectory(dir, false, err, failed);
        if (dirFd) {
            fd = UniqueFd(::openat(dirFd.get(), name.c_str(), O_RDONLY | O_CLOEXEC));
            err = errno;
        }
    }
    // ENOTDIR counts as missing too: when "a" is a file, "a/b" cannot exist. Other errors, such as
    // a refused permission, must not look like an absent file.
    if (!fd && err != ENOENT && err != ENOTDIR) {
        throw RegistryError::fromErrno("cannot open \"" + path + "\"", err);
    }
    return fd;
}

bool RegFs::statPath(const std::string& path, struct stat& st)
{
    if (::stat(path.c_str(), &st) == 0) {
        return true;
    }
    int err = errno;
    if (err == ENAMETOOLONG) {
        const auto [dir, name] = splitPath(path);
        std::string failed;
        UniqueFd dirFd = tryOpenDirectory(dir, false, err, failed);
        if (dirFd) {
            // The flag 0 follows symbolic links, as stat() does on the short path.
            if (::fstatat(dirFd.get(), name.c_str(), &st, 0) == 0) {
                return true;
            }
            err = errno;
        }
    }
    if (err == ENOENT || err == ENOTDIR) {
        return false;
    }
    throw RegistryError::fromErrno("cannot read the status of \"" + path + "\"", err);
}

std::string RegFs::readAll(int fd, const std::string& path, std::size_t limit)
{
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw RegistryError::fromErrno("cannot read \"" + path + "\"", errno);
        }
        if (n == 0) {
            return data;
        }
        data.append(buf, static_cast<std::size_t>(n));
        // The limit is checked against the bytes read, not a size asked for beforehand, so a file
        // that grows meanwhile is stopped too. Exactly `limit` bytes pass, and at most one buffer
        // is held beyond it before the throw.
        if (data.size() > limit) {
            throw RegistryError("cannot read \"" + path + "\": the file is larger than " +
                                std::to_string(limit) + " bytes");
        }
    }
}

namespace {

// Temporary files are "<prefix><pid>-<n>": hidden, named after the file they replace (".registry" for a
// name too long to take a suffix) and after their writer.
std::string tempPrefix(const std::string& name)
{
    // A name of 200 characters grows to 206 here, which leaves room for the process id and counter
    // within the usual limit of 255.
    return (name.size() > 200 ? std::string(".registry") : "." + name) + ".tmp-";
}

// The writer in "<pid>-<n>"; 0 when the text is not of that form.
pid_t tempWriter(std::string_view rest)
{
    long long pid = 0;
    const auto [pidEnd, pidErr] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // The cast back and forth refuses a number that does not fit pid_t. "12-3" gives 12, while
    // "12", "-5-3" and "12-3x" give 0, so a foreign file that merely shares the prefix is left
    // alone.
    if (pidErr != std::errc() || pid <= 0 || static_cast<pid_t>(pid) != pid ||
        pidEnd == rest.data() + rest.size() || *pidEnd != '-') {
        return 0;
    }
    const char* const end = rest.data() + rest.size();
    unsigned long long n = 0;
    const auto [nEnd, nErr] = std::from_chars(pidEnd + 1, end, n);
    return nErr == std::errc() && nEnd == end ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

struct stat RegFs::replaceFile(int dirFd, const std::string& name, std::string_view data, mode_t mode,
                               const struct timespec* notBefore, const std::string& path)
{
    // Shared by all threads of the process, so that two of them writing the same file get
    // different temporary names.
    static std::atomic<unsigned> counter{0};
    const std::string prefix = tempPrefix(name);
    std::string tmpName;
    UniqueFd fd;
    for (int attempt = 0; !fd; ++attempt) {
        tmpName = prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // O_EXCL refuses a name that already exists, even as a symbolic link, so nobody else's
        // file is written to. The process umask still applies to `mode`.
        fd = UniqueFd(::openat(dirFd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        // A name can be taken by the leftover of an earlier process with the same id; the next
        // counter value is then tried, and the loop gives up after more than 100 clashes.
        if (!fd && (errno != EEXIST || attempt > 100)) {
            throw RegistryError::fromErrno("cannot create a temporary file beside \"" + path + "\"", errno);
        }
    }
    const auto fail = [&](const std::string& what) {
        // Saved before unlinkat(), which may change errno and so hide the real cause.
        const int err = errno;
        ::unlinkat(dirFd, tmpName.c_str(), 0);
        throw RegistryError::fromErrno(what + " \"" + path + "\"", err);
    };
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot write");
        }
        // write() may take only part of the data, so the loop goes on from where it stopped.
        done += static_cast<std::size_t>(n);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        fail("cannot write");
    }
    // An equal time is moved as well, since the caller tells versions apart by inode, size and
    // time, and a file system may reuse an inode within one clock tick.
    if (notBefore != nullptr &&
        (st.st_mtim.tv_sec < notBefore->tv_sec ||
         (st.st_mtim.tv_sec == notBefore->tv_sec && st.st_mtim.tv_nsec <= notBefore->tv_nsec))) {
        struct timespec times[2] = {{0, UTIME_OMIT}, *notBefore};
        // One nanosecond later with carry: 10 s and 999999999 ns becomes 11 s and 0 ns.
        if (++times[1].tv_nsec >= 1000000000) {
            times[1].tv_nsec = 0;
            ++times[1].tv_sec;
        }
        // The second fstat() fetches the time as the file system stored it, so the returned status
        // matches what a later stat() sees.
        if (::futimens(fd.get(), times) != 0 || ::fstat(fd.get(), &st) != 0) {
            fail("cannot set the time of");
        }
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (::fsync(fd.get()) != 0) {
        fail("cannot flush");
    }
    fd.reset();
    if (::renameat(dirFd, tmpName.c_str(), dirFd, name.c_str()) != 0) {
        fail("cannot replace");
    }
    // The rename is done; a folder that cannot be flushed (some file systems refuse) loses nothing.
    ::fsync(dirFd);
    return st;
}

std::size_t RegFs::removeDeadWritersFiles(int dirFd, const std::string& name, const std::string& path)
{
    const std::string folder = splitPath(path).first;
    // A descriptor of its own, because the directory stream takes it over and closes it, while
    // `dirFd` stays with the caller.
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        throw RegistryError::fromErrno("cannot list the folder \"" + folder + "\"", errno);
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd), &::closedir);
    if (!dir) {
        // fdopendir() takes the descriptor only when it succeeds, so here it must still be closed
        // by hand.
        const int err = errno;
        ::close(listFd);
        throw RegistryError::fromErrno("cannot list the folder \"" + folder + "\"", err);
    }
    const std::string prefix = tempPrefix(name);
    const pid_t self = ::getpid();
    // Names are collected first and removed after the listing, since removing entries during
    // readdir() may disturb what it returns.
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view entryName = entry->d_name;
        if (entryName.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const pid_t writer = tempWriter(entryName.substr(prefix.size()));
        // Signal 0 only tests whether the process exists. ESRCH alone proves it gone; EPERM means
        // that it lives under another user, and its file stays.
        if (writer > 0 && writer != self && ::kill(writer, 0) != 0 && errno == ESRCH) {
            dead.emplace_back(entryName);
        }
    }
    std::size_t removed = 0;
    for (const std::string& entryName : dead) {
        if (::unlinkat(dirFd, entryName.c_str(), 0) == 0) {
            ++removed;
        } else if (errno != ENOENT) {
            throw RegistryError::fromErrno("cannot remove \"" + (folder == "/" ? std::string() : folder) +
                                               "/" + entryName + "\"",
                                           errno);
        }
    }
    return removed;
}
