/*
 * Holds one named list of text lines and converts it between memory, packet bytes and a text file.
 * Public methods that touch the list take lock_ and call one another while holding it, so the lock
 * must be re-entrant. For files, takePath stores the path, readFile or writeFile opens it,
 * building a default path if none is set, and readLines or writeLines moves the text. Packet and
 * line methods report failure as 0 or false; file methods throw.
 */
#include "libpnp/source/IOPointListObj.h"

#include <sys/stat.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/io/IOExc.h"
#include "libpnp/source/SensorPoint.h"
#include "marncomm/source/MCWire.h"

namespace {

// Blanks and non-printing characters: space, the ASCII controls and DEL. Bytes from 0x80 up are
// parts of UTF-8 characters and stay.
bool isTrimmed(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
}

// Closes the file on every way out of a scope, including the exceptions thrown by fail.
struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f != nullptr) {
            std::fclose(f);
        }
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

IOPointListObj::IOPointListObj()
{
    setDefaults();
}

IOPointListObj::~IOPointListObj() = default;

// Clears the name, the count and the lines; the file path stays.
void IOPointListObj::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    std::memset(name_, 0, sizeof(name_));
    count_ = 0;
    std::memset(lines_, 0, sizeof(lines_));
}

void IOPointListObj::copy(const MCObject&)
{
    // A string literal is never null, so its negation always fails the assertion. With NDEBUG
    // defined the call does nothing.
    assert(!"IOPointListObj::copy is not supported");
}

bool IOPointListObj::equals(const MCObject&)
{
    assert(!"IOPointListObj::equals is not supported");
    return false;
}

int IOPointListObj::size()
{
    CriticalSectionGuard guard(lock_);
    // The extra byte is the line count, which stands between the name and the lines.
    int n = stringSize(name_) + 1;
    for (int i = 0; i < count_; ++i) {
        n += stringSize(lines_[i]);
    }
    return n;
}

int IOPointListObj::serialize(uint8_t* buf, int max)
{
    CriticalSectionGuard guard(lock_);
    // The full size is checked once up front, so the writes below need no checks of their own.
    if (buf == nullptr || max < size()) {
        return 0;
    }
    int pos = writeString(buf, max, name_);
    buf[pos++] = count_;
    for (int i = 0; i < count_; ++i) {
        pos += writeString(buf + pos, max - pos, lines_[i]);
    }
    return pos;
}

int IOPointListObj::deserialize(const uint8_t* buf, int len)
{
    CriticalSectionGuard guard(lock_);
    // Resetting first means that a refused packet leaves an empty list, not a mix of old and new.
    setDefaults();
    if (buf == nullptr || len < 2) {
        return 0;
    }
    int pos = readString(buf, len, name_, NAME_SIZE);
    // Reaching len here means the count byte after the name is absent.
    if (pos == 0 || pos >= len) {
        setDefaults();
        return 0;
    }
    const int counted = buf[pos++];
    // Lines beyond MAX_LINES are not read, and the returned position then ends after the last line
    // kept.
    const int n = counted < MAX_LINES ? counted : MAX_LINES;
    for (int i = 0; i < n; ++i) {
        const int used = pos < len ? readString(buf + pos, len - pos, lines_[i], LINE_SIZE) : 0;
        if (used == 0) {
            setDefaults();
            return 0;
        }
        pos += used;
    }
    // The count is set only after each line has been read; until then the list counts as empty.
    count_ = static_cast<uint8_t>(n);
    return pos;
}

bool IOPointListObj::addLine(const char* text)
{
    CriticalSectionGuard guard(lock_);
    if (text == nullptr || count_ >= MAX_LINES) {
        return false;
    }
    const size_t len = std::strlen(text);
    // The length is tested before trimming, so a line that is too long only because of its blanks
    // is refused as well.
    if (len >= static_cast<size_t>(LINE_SIZE)) {
        return false;
    }
    size_t first = 0;
    size_t last = len;
    // first and last enclose the text that remains: for two blanks, "a b" and one blank they end
    // at 2 and 5, and three characters are copied.
    while (first < last && isTrimmed(text[first])) {
        ++first;
    }
    while (last > first && isTrimmed(text[last - 1])) {
        --last;
    }
    // A blank line takes no slot.
    if (last == first) {
        return false;
    }
    char* slot = lines_[count_];
    // The cleared slot supplies the terminator, since the text is shorter than LINE_SIZE.
    std::memset(slot, 0, LINE_SIZE);
    std::memcpy(slot, text + first, last - first);
    ++count_;
    return true;
}

bool IOPointListObj::setLine(int index, const char* text)
{
    CriticalSectionGuard guard(lock_);
    // Only an existing line can be replaced; an index equal to the count is refused. Unlike
    // addLine, this keeps outer blanks.
    if (text == nullptr || index < 0 || index >= count_ ||
        std::strlen(text) >= static_cast<size_t>(LINE_SIZE)) {
        return false;
    }
    copyPointText(lines_[index], LINE_SIZE, text);
    return true;
}

bool IOPointListObj::getLine(int index, char* buf, int size)
{
    CriticalSectionGuard guard(lock_);
    // A line that does not fit is refused, not cut: 10 characters need a size of at least 11.
    if (buf == nullptr || index < 0 || index >= count_ ||
        std::strlen(lines_[index]) >= static_cast<size_t>(size)) {
        return false;
    }
    copyPointText(buf, size, lines_[index]);
    return true;
}

int IOPointListObj::getCount()
{
    CriticalSectionGuard guard(lock_);
    return count_;
}

void IOPointListObj::setName(const char* text)
{
    CriticalSectionGuard guard(lock_);
    std::memset(name_, 0, sizeof(name_));
    copyPointText(name_, NAME_SIZE, text);
}

void IOPointListObj::getName(char* buf, int size)
{
    CriticalSectionGuard guard(lock_);
    copyPointText(buf, size, name_);
}

std::string IOPointListObj::name()
{
    CriticalSectionGuard guard(lock_);
    return name_;
}

void IOPointListObj::setFilePath(const char* path)
{
    CriticalSectionGuard guard(lock_);
    filePath_ = path != nullptr ? path : "";
}

void IOPointListObj::getFilePath(char* buf, int size)
{
    CriticalSectionGuard guard(lock_);
    copyPointText(buf, size, filePath_.c_str());
}

std::string IOPointListObj::filePath()
{
    CriticalSectionGuard guard(lock_);
    return filePath_;
}

bool IOPointListObj::setNameFromPath(const char* path)
{
    CriticalSectionGuard guard(lock_);
    // The old name is gone even when the path turns out to give none.
    std::memset(name_, 0, sizeof(name_));
    if (path == nullptr) {
        return false;
    }
    const char* start = path;
    // Finds the part after the last separator of either kind; the name then ends at its first dot,
    // so "lists/yard.v2.csv" gives "yard".
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            start = p + 1;
        }
    }
    int n = 0;
    while (start[n] != '\0' && start[n] != '.' && n < NAME_SIZE - 1) {
        name_[n] = start[n];
        ++n;
    }
    // A path ending in a separator, or a file name starting with a dot, yields no name.
    return n > 0;
}

std::string IOPointListObj::defaultFolder()
{
    const char* home = std::getenv("HOME");
    std::string folder = (home != nullptr && home[0] != '\0') ? home : "";
    // Without HOME the folder starts at the root directory.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder + "data/qtx_app_persist/QTX_plugins_files/IO_config_files/";
}

bool IOPointListObj::makeFilePath()
{
    CriticalSectionGuard guard(lock_);
    // A path already set wins, so a later change of name does not change the file used.
    if (!filePath_.empty()) {
        return true;
    }
    if (name_[0] == '\0') {
        return false;
    }
    filePath_ = defaultFolder() + name_ + ".csv";
    return true;
}

bool IOPointListObj::existsInFolder(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    struct stat st {};
    // Only a regular file counts; a directory of that name does not.
    return ::stat((defaultFolder() + name + ".csv").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string IOPointListObj::describePath() const
{
    return filePath_.empty() ? std::string("(no file name)") : filePath_;
}

// Does not return. Callers rely on this, as they would otherwise go on with a null or failed file.
void IOPointListObj::fail(int err) const
{
    throw IOExc(describePath().c_str(), err);
}

// Takes no lock itself; its callers hold it. The path is stored last, so a refused one leaves the
// former path in place.
void IOPointListObj::takePath(const char* path, bool setName)
{
    if (path == nullptr || path[0] == '\0') {
        throw InvalidFilenameIOExc(path);
    }
    if (setName && !setNameFromPath(path)) {
        throw InvalidFilenameIOExc(path);
    }
    filePath_ = path;
}

void IOPointListObj::readLines(std::FILE* file)
{
    CriticalSectionGuard guard(lock_);
    count_ = 0;
    std::memset(lines_, 0, sizeof(lines_));
    if (file == nullptr) {
        fail(EBADF);
    }
    // One raw line: MAX_FILE_LINE characters and a CR before the line feed fit; anything longer is
    // dropped whole, never split into pieces.
    std::string line;
    bool tooLong = false;
    for (;;) {
        // Cleared so that a stale error is not reported; EIO stands in when the failed read sets
        // none.
        errno = 0;
        const int c = std::getc(file);
        if (c == EOF && std::ferror(file)) {
            fail(errno != 0 ? errno : EIO);
        }
        // The end of the file also closes a line, so a last line without a line feed is kept.
        if (c == EOF || c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!tooLong && line.size() <= static_cast<size_t>(MAX_FILE_LINE)) {
                // The result is ignored on purpose of the loop: blank lines and lines beyond a
                // full list are skipped and reading goes on.
                addLine(line.c_str());
            }
            line.clear();
            tooLong = false;
            if (c == EOF) {
                break;
            }
            continue;
        }
        // line may reach MAX_FILE_LINE + 1 characters. If the extra one is not a CR, the size
        // check at the line's end drops the line.
        if (line.size() > static_cast<size_t>(MAX_FILE_LINE)) {
            tooLong = true;
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
}

void IOPointListObj::writeLines(std::FILE* file)
{
    CriticalSectionGuard guard(lock_);
    if (file == nullptr) {
        fail(EBADF);
    }
    for (int i = 0; i < count_; ++i) {
        errno = 0;
        // Flushing after each line brings a write error up at that line instead of at the close.
        if (std::fputs(lines_[i], file) < 0 || std::fputs("\r\n", file) < 0 || std::fflush(file) != 0) {
            fail(errno != 0 ? errno : EIO);
        }
    }
}

void IOPointListObj::readFile()
{
    CriticalSectionGuard guard(lock_);
    if (!makeFilePath()) {
        throw InvalidFilenameIOExc("");
    }
    FilePtr file(std::fopen(filePath_.c_str(), "r"));
    if (!file) {
        fail(errno);
    }
    readLines(file.get());
}

void IOPointListObj::writeFile()
{
    CriticalSectionGuard guard(lock_);
    if (!makeFilePath()) {
        throw InvalidFilenameIOExc("");
    }
    // Opening in this mode empties an existing file before the first line is written.
    FilePtr file(std::fopen(filePath_.c_str(), "w"));
    if (!file) {
        fail(errno);
    }
    writeLines(file.get());
    errno = 0;
    // release() hands the file over so that FileCloser does not close it a second time. The close
    // is checked because it can still report a write error.
    if (std::fclose(file.release()) != 0) {
        fail(errno != 0 ? errno : EIO);
    }
}

void IOPointListObj::loadFile(const char* path)
{
    CriticalSectionGuard guard(lock_);
    // Sets both path and name before the file is opened, so they stay changed if opening fails,
    // while the old lines remain.
    takePath(path, true);
    readFile();
}

void IOPointListObj::saveFile(const char* path)
{
    CriticalSectionGuard guard(lock_);
    takePath(path, true);
    writeFile();
}

void IOPointListObj::exportFile(const char* path)
{
    CriticalSectionGuard guard(lock_);
    // The list keeps its name, but the path is stored and serves later reads and writes too.
    takePath(path, false);
    writeFile();
}
