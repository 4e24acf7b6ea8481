/*
 * Keeps a parsed copy of one registry file and shares that file with other processes. Reads reload
 * the copy only when the file's stamp has changed; changes run under an exclusive lock on a
 * separate lock file and end in an atomic replacement. The order matters: take the mutex, follow
 * symbolic links, take the file lock, reload if needed, then change and write. A damaged file is
 * renamed aside and its readable values are kept. After a failed change the copy is marked
 * invalid, so that the next call reads the disk again.
 */
#include "qtx2gui/platform/registry/RegistryStore.h"

#include "common/sys/UserFolders.h"
#include "qtx2gui/platform/registry/RegFile.h"
#include "qtx2gui/platform/registry/RegFs.h"
#include "qtx2gui/platform/registry/RegistryError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Larger files are no registry of this program; refusing them keeps a stray file from eating memory.
constexpr std::size_t MAX_FILE_SIZE = 64u * 1024u * 1024u;

// Local time in digits with the largest unit first, so backup names of one file sort by age.
std::string timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

// Holds flock() on the lock file for one scope. Without `required`, a lock file that cannot be opened
// (a read-only folder) leaves the guard without a lock: readers still see whole files, since every file
// is put in place by a rename.
class RegistryStore::LockGuard {
public:
    // Takes the lock on the store's shared descriptor. The caller holds the store's mutex, because
    // that descriptor is opened and closed here without further protection.
    LockGuard(RegistryStore& store, int operation, bool required)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            int fd = -1;
            try {
                fd = store.lockFd(required);
            } catch (const RegistryError&) {
                if (required) {
                    throw;
                }
            }
            if (fd < 0) {
                return;
            }
            // A signal may interrupt the wait, which is then simply resumed.
            while (::flock(fd, operation) != 0) {
                if (errno != EINTR) {
                    if (required) {
                        throw RegistryError::fromErrno("cannot lock \"" + store.lockPath_ + "\"", errno);
                    }
                    return;
                }
            }
            // A lock file removed and made anew by someone else would no longer exclude anybody.
            struct stat held {};
            struct stat onDisk {};
            if (::fstat(fd, &held) != 0 || !RegFs::statPath(store.lockPath_, onDisk) ||
                (held.st_dev == onDisk.st_dev && held.st_ino == onDisk.st_ino)) {
                // Set only once the lock is held, so the destructor never unlocks something that
                // this guard did not lock.
                fd_ = fd;
                return;
            }
            ::flock(fd, LOCK_UN);
            // Closing makes the next attempt open the file that now bears the name, instead of
            // locking the removed one again.
            store.closeLockFd();
        }
        throw RegistryError("cannot lock \"" + store.lockPath_ + "\": the lock file keeps being replaced");
    }
    // Only unlocks; the descriptor belongs to the store and stays open for the next guard.
    ~LockGuard()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
        }
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    int fd_ = -1;
};

bool RegistryStore::FileStamp::sameFile(const FileStamp& other) const
{
    if (exists != other.exists) {
        return false;
    }
    // Two missing files count as the same, which keeps an empty copy valid while there is no file.
    // Inode and time together reveal a replacement even when the size is unchanged.
    return !exists || (dev == other.dev && ino == other.ino && size == other.size &&
                       mtime.tv_sec == other.mtime.tv_sec && mtime.tv_nsec == other.mtime.tv_nsec);
}

// Looks only at the text of the path and does not touch the disk, so a store can be made before
// its file or folder exists.
RegistryStore::RegistryStore(std::string filePath) : givenPath_(std::move(filePath)), path_(givenPath_)
{
    if (path_.empty()) {
        throw std::invalid_argument("the registry file needs a path");
    }
    auto [dir, name] = RegFs::splitPath(path_);
    if (name.empty() || name == "." || name == "..") {
        throw std::invalid_argument("the registry file path \"" + path_ + "\" names a folder");
    }
    dirPath_ = std::move(dir);
    fileName_ = std::move(name);
    lockPath_ = path_ + ".lock";
}

// Points path_, the folder, the name and the lock at the file that the given path's symbolic links lead
// to, so that a write renames the new file over the link's target, not over the link, and every store of
// that file takes the same lock. A path that cannot be followed (a loop, a path too long) is used as it is:
// the write then fails or replaces the link, as it would without this step. Needs mutex_.
void RegistryStore::followLink()
{
    std::string target = givenPath_;
    // The bound ends a chain of links that leads back to itself.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A missing target ends the chain as well, so a link to a file not yet written still leads
        // to the place where it belongs.
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            break;
        }
        // One byte more than the reported length makes a cut-off visible: for a length of 5 the
        // buffer holds 6, and a result of 6 means that the link grew meanwhile. Some file systems
        // report 0, and then 255 is assumed.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
            target = givenPath_;
            break;
        }
        link.resize(static_cast<std::size_t>(n));
        if (link.front() != '/') {
            // A relative link counts from the folder that holds it: "/a/b" pointing to "c" leads
            // to "/a/c".
            const std::string dir = RegFs::splitPath(target).first;
            link = (dir == "/" ? std::string() : dir) + "/" + link;
        }
        target = std::move(link);
    }
    auto [dir, name] = RegFs::splitPath(target);
    // In the usual case nothing has moved, and the open lock descriptor and the parsed copy stay
    // in use.
    if (target == path_ || name.empty() || name == "." || name == "..") {
        return;
    }
    path_ = std::move(target);
    dirPath_ = std::move(dir);
    fileName_ = std::move(name);
    lockPath_ = path_ + ".lock";
    // The descriptor and the copy both belong to the former target. Keeping the first would lock
    // the wrong file, and keeping the second would show another file's values.
    closeLockFd();
    cacheValid_ = false;
}

RegistryStore::~RegistryStore()
{
    closeLockFd();
}

std::string RegistryStore::defaultPath()
{
    // A variable that is set but empty counts as not set.
    if (const char* path = std::getenv("QTX2_REGISTRY"); path != nullptr && *path != '\0') {
        return path;
    }
    const std::string config = userConfigFolder();
    if (config.empty()) {
        throw RegistryError(
            "cannot find the registry file: neither HOME nor the user's home folder is known");
    }
    return config + "/registry.reg";
}

RegistryStore::FileStamp RegistryStore::toStamp(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    // Drops the file type and keeps the permission bits, which update() hands to the replacement
    // file.
    stamp.mode = st.st_mode & 07777;
    return stamp;
}

// Checks the form of the whole path first, then its first name. A path without a separator is
// tested whole, because substr() with npos takes everything.
void RegistryStore::checkKey(std::string_view key)
{
    RegKey::checkPath(key);
    if (!RegFile::isRootKeyName(key.substr(0, key.find('\\')))) {
        throw std::invalid_argument("registry key \"" + std::string(key) +
                                    "\" does not start with a root key such as HKEY_CURRENT_USER");
    }
}

RegistryStore::FileStamp RegistryStore::statFile() const
{
    struct stat st {};
    // A missing file gives the default stamp, the same one that load() stores for it.
    return RegFs::statPath(path_, st) ? toStamp(st) : FileStamp{};
}

// Returns the lock descriptor, which stays open between calls. `create` concerns the folder only;
// the lock file itself is made whenever the folder permits.
int RegistryStore::lockFd(bool create)
{
    if (lockFd_ >= 0 && lockPid_ == ::getpid()) {
        return lockFd_;
    }
    // A descriptor inherited through fork() shares its lock with the parent: open our own.
    closeLockFd();
    UniqueFd dir = RegFs::openDirectory(dirPath_, create);
    const std::string lockName = fileName_ + ".lock";
    // Opened relative to the folder, so a long path works here too. O_CLOEXEC keeps programs
    // started later from inheriting the descriptor and with it the lock.
    int fd = ::openat(dir.get(), lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // flock() needs no write access: a lock file we may only read still excludes.
        fd = ::openat(dir.get(), lockName.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        throw RegistryError::fromErrno("cannot open \"" + lockPath_ + "\"", errno);
    }
    lockFd_ = fd;
    // Remembered so that a child process after fork() notices that the descriptor is not its own.
    lockPid_ = ::getpid();
    return lockFd_;
}

void RegistryStore::closeLockFd()
{
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

// The recursive mutex lets the same thread in again, so this flag is what stops a callback from
// reloading the tree it is just changing. Other threads wait at the mutex and do not see the flag
// set.
void RegistryStore::checkNotInUpdate() const
{
    if (inUpdate_) {
        throw std::logic_error("the registry store was called from inside its own update()");
    }
}

// Brings the parsed copy up to date with the file. Needs mutex_.
void RegistryStore::refresh()
{
    checkNotInUpdate();
    // Must come before a lock is taken, since it may switch to another lock file and close the
    // current descriptor.
    followLink();
    const FileStamp now = statFile();
    // The common case ends here with one stat of the file and no lock.
    if (cacheValid_ && now.sameFile(stamp_)) {
        return;
    }
    {
        // The braces release the shared lock before the exclusive one is requested. Both guards
        // use the same descriptor, so if they overlapped, the inner one's unlock would also end
        // the outer one's lock.
        LockGuard lock(*this, LOCK_SH, false);
        if (load(false)) {
            return;
        }
    }
    LockGuard lock(*this, LOCK_EX, false);
    // Reads the file once more instead of trusting the first result, as another process may have
    // repaired it between the two locks.
    load(true);
}

// Reads and parses the file. A damaged file, or a folder or other non-file in the file's place, is set aside
// only with `repair` (under the exclusive lock); without it, returns false for such a file and leaves the
// copy as it was.
bool RegistryStore::load(bool repair)
{
    struct stat st {};
    bool exists = RegFs::statPath(path_, st);
    UniqueFd fd;
    // Only a regular file is opened: a folder fails every read, a pipe would block.
    if (exists && S_ISREG(st.st_mode)) {
        fd = RegFs::openForReading(path_);
        // The file may vanish between the status call and the open; it is then treated as missing.
        exists = static_cast<bool>(fd);
        // Asks the opened file again, so the stamp belongs to the bytes that are read and not to a
        // file renamed into place meanwhile.
        if (fd && ::fstat(fd.get(), &st) != 0) {
            throw RegistryError::fromErrno("cannot read \"" + path_ + "\"", errno);
        }
    }
    if (!exists) {
        // No file means an empty registry, and that is a valid copy: later reads keep it until a
        // file appears.
        root_ = RegKey();
        stamp_ = FileStamp{};
        cacheValid_ = true;
        cacheDamaged_ = false;
        return true;
    }
    const FileStamp stamp = toStamp(st);
    RegKey tree;
    std::string damage;
    if (!S_ISREG(st.st_mode)) {
        damage = S_ISDIR(st.st_mode) ? "is a folder, not a registry file" : "is not a regular file";
    } else {
        const std::string bytes = RegFs::readAll(fd.get(), path_, MAX_FILE_SIZE);
        fd.reset();
        // An empty file is as damaged as a blank one: the parser says "the file is empty".
        std::vector<std::string> errors;
        RegFile::load(bytes, tree, errors);
        if (!errors.empty()) {
            // Only the first error is quoted; with three errors the text ends in "and 2 more
            // errors".
            damage = "is damaged (" + errors.front();
            if (errors.size() > 1) {
                damage += " and " + std::to_string(errors.size() - 1) + " more errors";
            }
            damage += ")";
        }
    }
    if (damage.empty()) {
        cacheDamaged_ = false;
    } else {
        if (!repair) {
            return false;
        }
        try {
            // Sets the copy and its stamp itself, hence the return without passing through the
            // assignments at the end.
            keepDamaged(tree, damage);
            return true;
        } catch (const RegistryError& e) {
            std::fprintf(stderr,
                         "QTX2_GUI registry: \"%s\" %s and cannot be kept aside (%s); the values that could "
                         "be read are used, and changes are refused until the file is repaired or removed\n",
                         path_.c_str(), damage.c_str(), e.what());
            // The stamp of the damaged file is still stored below, so reads do not parse it again
            // until it changes. Changes check this flag and try the repair anew.
            cacheDamaged_ = true;
        }
    }
    // Reached only after everything above has worked, so an exception on the way leaves the former
    // copy in place.
    root_ = std::move(tree);
    stamp_ = stamp;
    cacheValid_ = true;
    return true;
}

// Renames what is in the file's place to "<name>.damaged-<date>-<time>" and writes what could be read in
// its place. `damage` says what is wrong with it ("is damaged (line 7: ...)").
void RegistryStore::keepDamaged(const RegKey& salvaged, const std::string& damage)
{
    UniqueFd dir = RegFs::openDirectory(dirPath_, false);
    const std::string base = fileName_ + ".damaged-" + timeStamp();
    std::string backup = base;
    struct stat st {};
    // Adds "-2", "-3" and so on while the name is taken, as with two damaged files in one second.
    // A dangling link also counts as taken because links are not followed.
    for (int n = 2; ::fstatat(dir.get(), backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0; ++n) {
        backup = base + "-" + std::to_string(n);
    }
    const std::string backupPath = (dirPath_ == "/" ? std::string() : dirPath_) + "/" + backup;
    // Nothing has been changed yet at this point, so the caller can still fall back to using the
    // damaged file unchanged.
    if (::renameat(dir.get(), fileName_.c_str(), dir.get(), backup.c_str()) != 0) {
        throw RegistryError::fromErrno("cannot rename it to \"" + backupPath + "\"", errno);
    }
    const std::size_t count = salvaged.totalValueCount();
    const std::string rest =
        count == 0 ? std::string("the registry starts empty")
                   : "the registry goes on with the " + std::to_string(count) + " values that could be read";
    std::fprintf(stderr, "QTX2_GUI registry: \"%s\" %s; it is kept as \"%s\", and %s\n", path_.c_str(),
                 damage.c_str(), backupPath.c_str(), rest.c_str());
    // Set before the write, so the values that were read survive in memory even if writing them
    // fails.
    root_ = salvaged;
    cacheValid_ = true;
    cacheDamaged_ = false;
    try {
        stamp_ = toStamp(
            RegFs::replaceFile(dir.get(), fileName_, RegFile::formatAll(salvaged), 0600, nullptr, path_));
    } catch (const RegistryError& e) {
        // The file is gone now; the next change writes the values that were read.
        std::fprintf(stderr, "QTX2_GUI registry: %s\n", e.what());
        // The stamp of a missing file matches the state on disk, so later reads keep the salvaged
        // values instead of loading an empty registry.
        stamp_ = FileStamp{};
    }
}

// Rebuilds a path in the spelling the tree holds, so an export asked for as
// "hkey_current_user\abc" can carry "HKEY_CURRENT_USER\Abc". It ends with the first name that is
// not found.
std::string RegistryStore::storedPath(const std::vector<std::string>& names) const
{
    std::string path;
    const RegKey* key = &root_;
    for (const std::string& name : names) {
        const auto it = key->subKeys().find(name);
        key = it == key->subKeys().end() ? nullptr : it->second.get();
        if (!path.empty()) {
            path += '\\';
        }
        path += key != nullptr ? key->name() : name;
        if (key == nullptr) {
            break;
        }
    }
    return path;
}

std::optional<RegValue> RegistryStore::getValue(std::string_view key, std::string_view name)
{
    // Done before the lock and the file are touched, so a wrong argument costs nothing and fails
    // in the same way whatever the file holds.
    checkKey(key);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    refresh();
    const RegKey* found = root_.findKey(key);
    const RegValue* value = found != nullptr ? found->findValue(name) : nullptr;
    // A copy is returned because a pointer into the tree could dangle after the next reload.
    return value != nullptr ? std::optional<RegValue>(*value) : std::nullopt;
}

std::optional<RegKey> RegistryStore::readKey(std::string_view key)
{
    checkKey(key);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    refresh();
    const RegKey* found = root_.findKey(key);
    // Copies the whole subtree under the mutex, so the caller holds a snapshot that later changes
    // do not reach.
    return found != nullptr ? std::optional<RegKey>(*found) : std::nullopt;
}

void RegistryStore::setValue(std::string_view key, std::string_view name, const RegValue& value)
{
    checkKey(key);
    // Checked here rather than left to the callback, where a throw would discard the parsed copy.
    RegKey::checkValueName(name);
    // Setting what is already there returns false and writes nothing. A key created on the way has
    // no values yet, so the result is then true and the new key is saved.
    update([&](RegKey& root) { return root.createKey(key).setValue(name, value); });
}

bool RegistryStore::deleteValue(std::string_view key, std::string_view name)
{
    checkKey(key);
    bool existed = false;
    // The result leaves through `existed`, since update() itself returns nothing; a missing key or
    // value also skips the write.
    update([&](RegKey& root) {
        RegKey* found = root.findKey(key);
        existed = found != nullptr && found->removeValue(name);
        return existed;
    });
    return existed;
}

bool RegistryStore::deleteKey(std::string_view key)
{
    checkKey(key);
    bool existed = false;
    update([&](RegKey& root) {
        existed = root.removeKey(key);
        return existed;
    });
    return existed;
}

void RegistryStore::createKey(std::string_view key)
{
    checkKey(key);
    update([&](RegKey& root) {
        // Looked up first because RegKey::createKey() does not tell whether it made anything, and
        // an existing key should cause no write.
        if (root.findKey(key) != nullptr) {
            return false;
        }
        root.createKey(key);
        return true;
    });
}

// Runs `change` on the tree and saves the file when it returns true. The callback must report
// every change: after false the altered tree would stay in memory without reaching the disk.
void RegistryStore::update(const std::function<bool(RegKey& root)>& change)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    checkNotInUpdate();
    followLink();
    LockGuard lock(*this, LOCK_EX, true);
    // Compared again under the exclusive lock, because until then another process could have
    // replaced the file. Working on an old copy would silently undo its changes.
    if (!cacheValid_ || cacheDamaged_ || !statFile().sameFile(stamp_)) {
        load(true);
    }
    // Writing now would overwrite the only copy of the damaged file, so the change is refused.
    if (cacheDamaged_) {
        throw RegistryError("cannot change \"" + path_ +
                            "\": the file is damaged and could not be kept aside");
    }
    bool changed = false;
    inUpdate_ = true;
    try {
        changed = change(root_);
    } catch (...) {
        inUpdate_ = false;
        // The callback may have stopped half-way, so the tree is no longer trusted and the next
        // call reads the file again.
        cacheValid_ = false;
        throw;
    }
    inUpdate_ = false;
    if (!changed) {
        return;
    }
    try {
        UniqueFd dir = RegFs::openDirectory(dirPath_, true);
        // Under the exclusive lock no writer is half-way: the temporary copies of dead ones go.
        try {
            RegFs::removeDeadWritersFiles(dir.get(), fileName_, path_);
        } catch (const RegistryError& e) {
            std::fprintf(stderr, "QTX2_GUI registry: %s\n", e.what());
        }
        // The new file takes over the permissions of the old one, or 0600 when there was none, and
        // gets a later time than it. Other processes thus notice the change even if the inode
        // number is reused.
        const struct stat written = RegFs::replaceFile(dir.get(), fileName_, RegFile::formatAll(root_),
                                                       stamp_.exists ? stamp_.mode : 0600,
                                                       stamp_.exists ? &stamp_.mtime : nullptr, path_);
        stamp_ = toStamp(written);
    } catch (...) {
        // The tree now holds a change that may not be on disk; dropping it keeps readers from
        // seeing values that were never saved.
        cacheValid_ = false;
        throw;
    }
}

void RegistryStore::exportKey(std::string_view key, const std::string& filePath)
{
    checkKey(key);
    const std::vector<std::string> names = RegKey::splitPath(key);
    const std::string context = "cannot export \"" + std::string(key) + "\" to \"" + filePath + "\"";
    std::string text;
    try {
        // The mutex is held only while the text is built, so a slow target disk does not hold up
        // other threads.
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        refresh();
        const RegKey* found = root_.findKey(key);
        if (found == nullptr) {
            // Caught just below, where the names of the key and the target file are put before it.
            throw RegistryError("the key does not exist");
        }
        text = RegFile::format(*found, storedPath(names));
    } catch (const RegistryError& e) {
        throw RegistryError(context + ": " + e.what());
    }
    const auto [dir, name] = RegFs::splitPath(filePath);
    if (name.empty() || name == "." || name == "..") {
        throw RegistryError(context + ": the path names a folder");
    }
    try {
        UniqueFd dirFd = RegFs::openDirectory(dir, true);
        // The process umask narrows 0666, to 0644 under a umask of 022. An export is an ordinary
        // file, unlike the registry itself, which starts out with 0600.
        RegFs::replaceFile(dirFd.get(), name, text, 0666, nullptr, filePath);
    } catch (const RegistryError& e) {
        throw RegistryError(context + ": " + e.what());
    }
}

void RegistryStore::importFile(const std::string& filePath, std::string_view underKey)
{
    // An empty `underKey` sets no limit: the list of names stays empty and each entry counts as
    // inside.
    if (!underKey.empty()) {
        checkKey(underKey);
    }
    const std::vector<std::string> under = RegKey::splitPath(underKey);
    const std::string context = "cannot import \"" + filePath + "\"";
    RegFileContent content;
    try {
        UniqueFd fd = RegFs::openForReading(filePath);
        if (!fd) {
            // A missing file is an error here, whereas the registry's own file may be absent.
            throw RegistryError::fromErrno("cannot open it", ENOENT);
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) {
            throw RegistryError::fromErrno("cannot read it", errno);
        }
        // A folder can be opened for reading, so it has to be recognised before readAll().
        if (S_ISDIR(st.st_mode)) {
            throw RegistryError::fromErrno("cannot read it", EISDIR);
        }
        content = RegFile::parse(RegFs::readAll(fd.get(), filePath, MAX_FILE_SIZE));
    } catch (const RegistryError& e) {
        throw RegistryError(context + ": " + e.what());
    }
    // One unreadable line refuses the whole import, so a damaged file is not applied in part.
    if (!content.errors.empty()) {
        std::string more;
        if (content.errors.size() > 1) {
            more = " (and " + std::to_string(content.errors.size() - 1) + " more errors)";
        }
        throw RegistryError(context + ": " + content.errors.front() + more + "; nothing was imported");
    }
    // The entries are all checked before update() runs, so a key outside the limit leaves the
    // registry untouched.
    for (const RegFileEntry& entry : content.entries) {
        const std::vector<std::string> names = RegKey::splitPath(entry.key);
        // Whole names are compared, not text: under "HKEY_CURRENT_USER\A", the key
        // "hkey_current_user\a\B" passes with three names against two, while
        // "HKEY_CURRENT_USER\AB" fails at the second name.
        bool inside = names.size() >= under.size();
        for (std::size_t i = 0; inside && i < under.size(); ++i) {
            inside = regNameEqual(names[i], under[i]);
        }
        if (!inside) {
            throw RegistryError(context + ": line " + std::to_string(entry.line) + ": the key \"" +
                                entry.key + "\" lies outside \"" + std::string(underKey) +
                                "\"; nothing was imported");
        }
    }
    try {
        // One update for the whole list means one lock and at most one write, so other processes
        // see either none of the import or all of it.
        update([&](RegKey& root) { return RegFile::apply(content.entries, root); });
    } catch (const RegistryError& e) {
        throw RegistryError(context + ": " + e.what());
    }
}
