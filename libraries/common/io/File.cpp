/*
 * Reads and writes text files through stdio and wraps a few POSIX path calls. The streams fetch
 * the FILE pointer from their source on each call, so after a close reads report failure and
 * writes do nothing. The path functions answer false for a null path.
 */
#include "common/io/File.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

FileStreamSource::~FileStreamSource() = default;

void FileStreamSource::close()
{
    CriticalSectionGuard guard(lock_);
    if (p_file_ != nullptr) {
        std::fclose(p_file_);
        p_file_ = nullptr;
    }
}

bool FileStreamSource::isOpen() const
{
    return getFile() != nullptr;
}

// Replaces the pointer without closing a file held before; close() closes the one stored last.
void FileStreamSource::setFile(std::FILE* file)
{
    CriticalSectionGuard guard(lock_);
    p_file_ = file;
}

std::FILE* FileStreamSource::getFile() const
{
    CriticalSectionGuard guard(lock_);
    return p_file_;
}

namespace {

std::FILE* fileOf(StreamSource* src)
{
    auto* fileSrc = dynamic_cast<FileStreamSource*>(src);
    return fileSrc != nullptr ? fileSrc->getFile() : nullptr;
}

// Consumes the line end that follows a piece of exactly the caller's length, so that such a line
// does not come back as an extra empty line. Anything else stays unread.
void consumeLineEnd(std::FILE* f)
{
    fpos_t pos;
    // The position is remembered because ungetc() guarantees only one character of push-back, and
    // up to two may have to be returned.
    const bool canSeek = std::fgetpos(f, &pos) == 0;
    const int c = std::getc(f);
    if (c == '\n' || c == EOF)
        return;
    if (c != '\r') {
        std::ungetc(c, f);
        return;
    }
    const int next = std::getc(f);
    if (next == '\n')
        return;
    // A carriage return without a line feed belongs to the next piece: give both characters back.
    if (canSeek && std::fsetpos(f, &pos) == 0)
        return;
    if (next != EOF)
        std::ungetc(next, f);
    std::ungetc('\r', f);
}

}  // namespace

ASCIIFileInputStream::~ASCIIFileInputStream() = default;

std::FILE* ASCIIFileInputStream::file() const
{
    return fileOf(p_src_);
}

// Returns -1 without a file or for a negative offset. 0 stands for a null buffer, a length below
// 1, the end of the file or a read error.
int ASCIIFileInputStream::read(unsigned char* buf, int offset, int length)
{
    if (buf == nullptr)
        return 0;
    std::FILE* f = file();
    if (f == nullptr || offset < 0)
        return -1;
    if (length < 1)
        return 0;
    return static_cast<int>(std::fread(buf + offset, 1, static_cast<size_t>(length), f));
}

// Stores up to length characters plus the terminator, so buf needs length + 1 bytes. A longer line
// comes back in pieces over several calls. An empty line gives "", while null means that nothing
// could be read.
char* ASCIIFileInputStream::readLine(char* buf, int length)
{
    if (buf == nullptr || length < 1)
        return nullptr;
    std::FILE* f = file();
    if (f == nullptr)
        return nullptr;

    int stored = 0;
    bool ended = false;
    while (stored < length) {
        int c = std::getc(f);
        if (c == EOF)
            break;
        if (c == '\r') {
            // "\r\n" reads as one line feed, as a text-mode read of the file would give it.
            const int next = std::getc(f);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, f);
        }
        buf[stored++] = static_cast<char>(c);
        // A zero byte ends the piece too, since the caller could not see text stored behind it.
        if (c == '\n' || c == '\0') {
            ended = true;
            break;
        }
    }
    buf[stored] = '\0';
    if (stored == 0)
        return nullptr;
    // With length 3 and "abc\r\n" in the file, the loop stops after "abc"; without this step the
    // next call would return an empty line.
    if (!ended && stored == length)
        consumeLineEnd(f);

    // Strips the line feed and one carriage return before it, so "ab\r\r\n" gives "ab". A carriage
    // return inside the line stays in the text.
    if (buf[stored - 1] == '\n') {
        buf[--stored] = '\0';
        if (stored > 0 && buf[stored - 1] == '\r')
            buf[--stored] = '\0';
    }
    return buf;
}

ASCIIFileOutputStream::~ASCIIFileOutputStream() = default;

std::FILE* ASCIIFileOutputStream::file() const
{
    return fileOf(p_src_);
}

void ASCIIFileOutputStream::flush()
{
    if (std::FILE* f = file())
        std::fflush(f);
}

void ASCIIFileOutputStream::write(const unsigned char* buf, int offset, int length)
{
    std::FILE* f = file();
    if (buf == nullptr || f == nullptr || offset < 0 || length < 1)
        return;
    std::fwrite(buf + offset, 1, static_cast<size_t>(length), f);
}

// Ends each line with "\r\n" on every platform. The error mark of a FILE persists, so false may
// also stem from an earlier failed write; true does not mean that the text has left stdio's
// buffer.
bool ASCIIFileOutputStream::writeLine(const char* text)
{
    std::FILE* f = file();
    if (text == nullptr || f == nullptr)
        return false;
    return std::fprintf(f, "%s\r\n", text) >= 0 && std::ferror(f) == 0;
}

// access() checks with the real user id and follows symbolic links, so a link whose target is
// missing counts as absent.
bool fileExists(const char* path)
{
    return path != nullptr && ::access(path, F_OK) == 0;
}

bool isReadable(const char* path)
{
    return path != nullptr && ::access(path, R_OK) == 0;
}

bool isWritable(const char* path)
{
    // Also true for a directory with write permission.
    return path != nullptr && ::access(path, W_OK) == 0;
}

// stat() follows symbolic links, so a link to a directory counts as one.
bool isDirectory(const char* path)
{
    struct stat st;
    return path != nullptr && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool isNonEmpty(const char* text)
{
    return text != nullptr && *text != '\0';
}

// The process umask reduces the mode 0777. An existing path gives false, which is why
// makeDirectories() tests for a directory first.
bool makeDirectory(const char* path)
{
    return path != nullptr && ::mkdir(path, 0777) == 0;
}

// Accepts both separators and succeeds if the directory already exists. After a failure, the
// parents created so far remain.
bool makeDirectories(const char* path)
{
    if (!isNonEmpty(path))
        return false;
    std::string full(path);
    for (char& c : full) {
        if (c == '\\')
            c = '/';
    }
    // Each prefix ending before a separator, then the whole path; a trailing separator adds
    // nothing and the root needs no creating.
    for (std::size_t end = 1; end <= full.size(); ++end) {
        if (end < full.size() && full[end] != '/')
            continue;
        if (full[end - 1] == '/')
            continue;
        const std::string prefix = full.substr(0, end);
        if (isDirectory(prefix.c_str()))
            continue;
        if (!makeDirectory(prefix.c_str())) {
            // Another process may have created it meanwhile: then it exists, which is enough.
            const int err = errno;
            if (isDirectory(prefix.c_str()))
                continue;
            // The check above may have changed errno, so the caller gets back the reason why
            // mkdir() failed.
            errno = err;
            return false;
        }
    }
    return true;
}

// unlink() removes the name only; a process that has the file open can go on using it.
bool removeFile(const char* path)
{
    return path != nullptr && ::unlink(path) == 0;
}

bool unlinkFile(const char* path)
{
    return removeFile(path);
}

// rmdir() removes only an empty directory.
bool removeDirectory(const char* path)
{
    return path != nullptr && ::rmdir(path) == 0;
}
