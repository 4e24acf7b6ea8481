#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>

// An owned file descriptor, closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset();

private:
    int fd_ = -1;
};

// The file operations of the registry store. Folders are opened one name at a time when a path is too
// long for the system's calls, so paths of any length work; every failure throws RegistryError with the
// path and the system's text.
class RegFs {
public:
    // The user's home folder (userHomeDirectory(), common/sys/UserFolders.h): $HOME when set, else the
    // user's entry in the password database; empty when neither is known. Never throws.
    static std::string homeFolder();

    // Splits a path into its folder ("." when none) and file name (empty when the path ends in "/").
    static std::pair<std::string, std::string> splitPath(const std::string& path);

    // Opens a folder, creating missing folders (mode 0700) when asked.
    static UniqueFd openDirectory(const std::string& dir, bool create);

    // Opens a file for reading; an empty descriptor when it does not exist.
    static UniqueFd openForReading(const std::string& path);

    // stat() of a path; false when it does not exist.
    static bool statPath(const std::string& path, struct stat& st);

    // Reads a whole file; throws when it holds more than `limit` bytes.
    static std::string readAll(int fd, const std::string& path, std::size_t limit);

    // Replaces the file `name` in the folder by `data` in one step: a temporary file beside it is written,
    // flushed to disk and renamed over it, and the folder is flushed. With `notBefore`, the new file's
    // modification time is made later than it, so that the file's (inode, size, time) never repeats.
    // Returns the new file's status.
    static struct stat replaceFile(int dirFd, const std::string& name, std::string_view data, mode_t mode,
                                   const struct timespec* notBefore, const std::string& path);

    // Removes the temporary files that replaceFile() left for `name` in the folder when its process died
    // before the rename; those of live processes (this one included) stay. Call it only while no process
    // that has died can be writing there, under the lock that every writer of `name` holds. Returns how
    // many were removed.
    static std::size_t removeDeadWritersFiles(int dirFd, const std::string& name, const std::string& path);
};
