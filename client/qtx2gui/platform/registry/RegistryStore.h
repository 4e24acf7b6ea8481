#pragma once

#include "qtx2gui/platform/registry/RegKey.h"
#include "qtx2gui/platform/registry/RegValue.h"

#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The registry: keys nested by "\" below the root keys ("HKEY_CURRENT_USER\Software\..."), holding
// DWORD, string and binary values, kept in one "REGEDIT4" file.
//
// Every change is one transaction under an exclusive flock() on "<file>.lock" beside the file: the current
// file is read, the change applied, a temporary file written, flushed and renamed over the file. So any
// number of threads and processes may share the file without losing each other's values. Readers keep a
// parsed copy, refreshed (under a shared lock) only when the file's inode, size or modification time has
// changed, so reading many values costs one stat() each.
//
// A file that cannot be read as a registry file (an empty one included), or a folder in the file's place, is
// kept beside it ("<file>.damaged-<date>-<time>"), a message with its path goes to standard error, and the
// store goes on with the values that could be read. Each writer removes the temporary copies that writers
// killed mid-write left (".<file>.tmp-<pid>-<n>").
//
// A file that is a symbolic link stays one: the store reads, writes and locks the file the link points at
// (followed again on every access, so a link that is moved to another file is followed there).
//
// Key paths are full paths starting with a root key; they and value names compare without regard to ASCII
// case. Invalid paths or names throw std::invalid_argument; failures of the file system throw
// RegistryError with their cause. Calling the store from inside update() throws std::logic_error.
class RegistryStore {
public:
    explicit RegistryStore(std::string filePath);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // ${QTX2_REGISTRY} when set, else userConfigFolder()/registry.reg (common/sys/UserFolders.h:
    // ${XDG_CONFIG_HOME:-$HOME/.config}/qtx2gui, the password database's home when HOME is unset).
    // Throws RegistryError when no folder is known.
    static std::string defaultPath();

    // The path the store was made with.
    const std::string& path() const { return givenPath_; }

    std::optional<RegValue> getValue(std::string_view key, std::string_view name);
    // A copy of the key with all below it, read from one state of the file.
    std::optional<RegKey> readKey(std::string_view key);

    void setValue(std::string_view key, std::string_view name, const RegValue& value);
    // True when the value existed.
    bool deleteValue(std::string_view key, std::string_view name);
    // Deletes the key with all below it; true when it existed.
    bool deleteKey(std::string_view key);
    void createKey(std::string_view key);

    // Several changes in one transaction: `change` gets the whole tree (its sub-keys are the root keys) and
    // returns whether it changed anything; nothing is written when it did not. When `change` throws, nothing
    // is written and the exception goes on.
    void update(const std::function<bool(RegKey& root)>& change);

    // Writes the key with all below it to a "REGEDIT4" file (replaced in one step, missing folders
    // created). Throws RegistryError when the key does not exist or the file cannot be written.
    void exportKey(std::string_view key, const std::string& filePath);

    // Imports a registry file ("REGEDIT4" or version 5, UTF-16 or UTF-8) in one transaction: its values,
    // keys and deletions. With `underKey`, every key the file names must lie at or below it. A file with any
    // error changes nothing and throws RegistryError naming the line.
    void importFile(const std::string& filePath, std::string_view underKey = {});

private:
    struct FileStamp {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        std::timespec mtime{};
        mode_t mode = 0600;
        bool sameFile(const FileStamp& other) const;
    };
    class LockGuard;

    static FileStamp toStamp(const struct stat& st);
    static void checkKey(std::string_view key);
    FileStamp statFile() const;
    int lockFd(bool create);
    void closeLockFd();
    void checkNotInUpdate() const;
    void followLink();
    void refresh();
    bool load(bool repair);
    void keepDamaged(const RegKey& salvaged, const std::string& damage);
    std::string storedPath(const std::vector<std::string>& names) const;

    std::string givenPath_;
    std::string path_;  // the file itself: givenPath_ with its symbolic links followed
    std::string dirPath_;
    std::string fileName_;
    std::string lockPath_;

    std::recursive_mutex mutex_;
    RegKey root_;
    FileStamp stamp_;
    bool cacheValid_ = false;
    bool cacheDamaged_ = false;  // the file is damaged and could not be kept aside
    bool inUpdate_ = false;
    int lockFd_ = -1;
    pid_t lockPid_ = 0;  // process that opened lockFd_ (a forked child must open its own)
};
