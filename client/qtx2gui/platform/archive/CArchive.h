// A buffered archive over an open file descriptor, in store mode (writing) or load mode (reading), for
// the capture formats and the line streams. Bytes pass unchanged: no line-end translation, no locale.
//
// The archive does not own the descriptor: the caller opens it (for a store usually without truncation,
// positioned at the end) and closes it after Close. When the archive is made it remembers the file's
// length, so that a store that fails part-way can be taken back (Rollback cuts the file to that length).
//
// Every failure of the system (a write that stores nothing, a read error, a failed seek or truncation)
// throws IOExc with the archive's name and errno's text. One thread uses an archive at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    static constexpr unsigned DEFAULT_BUFFER_SIZE = 4096;

    // name: the file's name for error messages. A buffer size of 0 takes the default.
    CArchive(int fd, Mode mode, unsigned bufferSize = DEFAULT_BUFFER_SIZE, const char* name = nullptr);
    // Flushes a store archive that was not closed; a failure there is not reported (call Close to see it).
    virtual ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return mode_ == store; }
    bool IsLoading() const { return mode_ == load; }
    bool IsClosed() const { return closed_; }
    const std::string& GetName() const { return name_; }
    // The file's length when the archive was made (0 when the descriptor has no length, a device).
    int64_t GetStartLength() const { return startLength_; }

    // Load mode: copies up to count bytes; returns how many (less than count only at the end of the file).
    unsigned Read(void* p_buf, unsigned count);
    // Store mode: buffers the bytes, writing whole buffers to the file.
    void Write(const void* p_buf, unsigned count);
    // Store mode: the text's characters, without its terminating zero; nothing for null.
    void WriteString(const char* text);
    void WriteString(const std::string& text);
    // Load mode: reads one line into buf (room for maxChars + 1): the characters up to "\n", or up to "\r"
    // (the character after a "\r" is taken with it), at most maxChars of them; the line end is not stored.
    // A longer line is returned in chunks of maxChars (a line of exactly maxChars comes back whole, its
    // line end consumed). Returns buf, or null at the end of the file when nothing was read.
    char* ReadString(char* p_buf, unsigned maxChars);
    // The same into a text, without a length limit; false at the end of the file.
    bool ReadString(std::string& out);
    // Store mode: writes what the buffer holds.
    void Flush();
    // Flushes (store mode) and detaches from the file; later calls throw. A second Close does nothing.
    void Close();
    // Drops what the buffer holds and, in store mode, cuts the file back to its length at the start and
    // moves to its end; the archive is closed afterwards.
    void Rollback();

protected:
    // The system calls, replaceable by tests: return as write(2) and read(2) do, errno set on failure.
    virtual long rawWrite(const void* p_buf, size_t count);
    virtual long rawRead(void* p_buf, size_t count);

private:
    void checkOpen(Mode wanted) const;
    void fill();
    int readByte();  // -1 at the end
    int peekByte();  // -1 at the end

    int fd_;
    Mode mode_;
    std::string name_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;  // store: bytes held; load: bytes valid
    size_t pos_ = 0;  // load: next byte
    bool eof_ = false;
    bool closed_ = false;
    int64_t startLength_ = 0;
};
