/*
 * Moves bytes between a descriptor and one buffer that serves a single direction for the archive's
 * whole life. When storing, Write fills the buffer and Flush empties it; when loading, fill
 * replaces the buffer's content and the read calls consume it through pos_, so block and line
 * reads can be mixed. Close ends a store that succeeded, Rollback one that is to be undone, and
 * both leave the archive closed.
 */
#include "qtx2gui/platform/archive/CArchive.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "common/io/IOExc.h"

namespace {

const char* nameOr(const std::string& name)
{
    return name.empty() ? "archive" : name.c_str();
}

}  // namespace

CArchive::CArchive(int fd, Mode mode, unsigned bufferSize, const char* name)
    : fd_(fd),
      mode_(mode),
      name_(name != nullptr ? name : ""),
      buffer_(bufferSize == 0 ? DEFAULT_BUFFER_SIZE : bufferSize)
{
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
        startLength_ = static_cast<int64_t>(st.st_size);
    }
}

CArchive::~CArchive()
{
    // Rollback also sets closed_, so bytes it dropped are not written here.
    if (!closed_ && mode_ == store) {
        try {
            Flush();
        } catch (...) {
            // A destructor cannot report; Close reports the same failure.
        }
    }
}

long CArchive::rawWrite(const void* p_buf, size_t count)
{
    return static_cast<long>(::write(fd_, p_buf, count));
}

long CArchive::rawRead(void* p_buf, size_t count)
{
    return static_cast<long>(::read(fd_, p_buf, count));
}

void CArchive::checkOpen(Mode wanted) const
{
    if (closed_) {
        throw IOExc((std::string(nameOr(name_)) + ": archive closed").c_str());
    }
    if (mode_ != wanted) {
        throw IOExc((std::string(nameOr(name_)) +
                     (wanted == store ? ": archive not in store mode" : ": archive not in load mode"))
                        .c_str());
    }
}

void CArchive::Flush()
{
    checkOpen(store);
    size_t done = 0;
    // One write may take only part: with 4096 bytes held and 1000 taken, the next round offers the
    // 3096 from offset 1000.
    while (done < used_) {
        errno = 0;
        const long n = rawWrite(buffer_.data() + done, used_ - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Bytes from earlier rounds stay in the file until Rollback cuts them off. With the buffer
        // emptied, neither Close nor the destructor tries this data again.
        if (n <= 0) {
            // A write that stores nothing without an error is a full device.
            const int err = (n < 0 && errno != 0) ? errno : ENOSPC;
            // Keep what was not written out of the buffer: the store failed.
            used_ = 0;
            throw IOExc(nameOr(name_), err);
        }
        done += static_cast<size_t>(n);
    }
    used_ = 0;
}

void CArchive::Write(const void* p_buf, unsigned count)
{
    checkOpen(store);
    const auto* p = static_cast<const uint8_t*>(p_buf);
    while (count > 0 && p != nullptr) {
        // A full buffer is written only when more bytes arrive. With 4096 bytes of room in all and
        // 4000 used, a write of 200 copies 96, flushes, then copies 104.
        if (used_ == buffer_.size()) {
            Flush();
        }
        const size_t room = buffer_.size() - used_;
        const size_t n = count < room ? count : room;
        std::memcpy(buffer_.data() + used_, p, n);
        used_ += n;
        p += n;
        count -= static_cast<unsigned>(n);
    }
}

void CArchive::WriteString(const char* text)
{
    if (text != nullptr) {
        Write(text, static_cast<unsigned>(std::strlen(text)));
    }
}

void CArchive::WriteString(const std::string& text)
{
    Write(text.data(), static_cast<unsigned>(text.size()));
}

void CArchive::fill()
{
    // Reset before reading, so that after the end or an error the buffer counts as empty; callers
    // recognise the end by used_ being 0.
    pos_ = 0;
    used_ = 0;
    if (eof_) {
        return;
    }
    for (;;) {
        errno = 0;
        const long n = rawRead(buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw IOExc(nameOr(name_), errno != 0 ? errno : EIO);
        }
        // The end is remembered: later calls do not ask the descriptor again, even if the file has
        // grown.
        if (n == 0) {
            eof_ = true;
        }
        used_ = static_cast<size_t>(n);
        return;
    }
}

int CArchive::peekByte()
{
    // Refills only once everything is consumed, because fill discards what the buffer held.
    if (pos_ >= used_) {
        fill();
        if (used_ == 0) {
            return -1;
        }
    }
    return buffer_[pos_];
}

int CArchive::readByte()
{
    const int c = peekByte();
    if (c >= 0) {
        ++pos_;
    }
    return c;
}

unsigned CArchive::Read(void* p_buf, unsigned count)
{
    checkOpen(load);
    auto* p = static_cast<uint8_t*>(p_buf);
    unsigned done = 0;
    while (done < count && p != nullptr) {
        if (pos_ >= used_) {
            fill();
            if (used_ == 0) {
                break;
            }
        }
        // A request may span refills: for 10 bytes with 4 left, this copies 4, and the next round
        // copies 6 from the new content.
        const size_t avail = used_ - pos_;
        const size_t n = (count - done) < avail ? (count - done) : avail;
        std::memcpy(p + done, buffer_.data() + pos_, n);
        pos_ += n;
        done += static_cast<unsigned>(n);
    }
    return done;
}

char* CArchive::ReadString(char* p_buf, unsigned maxChars)
{
    checkOpen(load);
    if (p_buf == nullptr) {
        return nullptr;
    }
    unsigned n = 0;
    // Tells an empty line, which gives an empty text, from the end of the file, which gives null.
    bool any = false;
    while (n < maxChars) {
        const int c = readByte();
        if (c < 0) {
            break;
        }
        any = true;
        if (c == '\n') {
            break;
        }
        if (c == '\r') {
            readByte();  // the character after "\r" belongs to the line end
            break;
        }
        p_buf[n++] = static_cast<char>(c);
    }
    // The loop stopped on the count, before seeing what follows. With maxChars 3 and "abc\r\n",
    // the line end is taken here, or the next call would return an extra empty line; with "abcd",
    // the "d" is only peeked at and starts the next chunk.
    if (n == maxChars && maxChars > 0) {
        // A line of exactly the maximum comes back whole, its line end taken with it.
        const int next = peekByte();
        if (next == '\n') {
            readByte();
        } else if (next == '\r') {
            readByte();
            readByte();
        }
    }
    p_buf[n] = '\0';
    return any ? p_buf : nullptr;
}

bool CArchive::ReadString(std::string& out)
{
    checkOpen(load);
    out.clear();
    bool any = false;
    for (;;) {
        const int c = readByte();
        // A last line without a line end still counts as a line; the call after it gives false.
        if (c < 0) {
            return any;
        }
        any = true;
        if (c == '\n') {
            return true;
        }
        if (c == '\r') {
            readByte();
            return true;
        }
        out.push_back(static_cast<char>(c));
    }
}

void CArchive::Close()
{
    if (closed_) {
        return;
    }
    if (mode_ == store) {
        try {
            Flush();
        } catch (...) {
            // Closed even on failure, so the error is reported once and a second Close returns
            // quietly. Rollback does not test closed_ and can still follow.
            closed_ = true;
            throw;
        }
    }
    closed_ = true;
}

void CArchive::Rollback()
{
    // Done before the system calls, so that the destructor writes nothing even if cutting the file
    // throws.
    used_ = 0;
    pos_ = 0;
    closed_ = true;
    if (mode_ != store || fd_ < 0) {
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        return;
    }
    if (::ftruncate(fd_, static_cast<off_t>(startLength_)) != 0) {
        throw IOExc(nameOr(name_), errno);
    }
    // Truncation does not move the file position; without this seek, a later write through the
    // descriptor could leave a gap of zeros.
    if (::lseek(fd_, 0, SEEK_END) < 0) {
        throw IOExc(nameOr(name_), errno);
    }
}
