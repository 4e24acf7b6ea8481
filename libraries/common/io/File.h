#pragma once

#include <cstdio>

#include "common/io/Stream.h"
#include "common/sys/CriticalSection.h"

// A standard I/O FILE as a stream source. The source does not own the file until close: the
// destructor leaves it open, close() closes it.
class FileStreamSource : public StreamSource {
public:
    explicit FileStreamSource(std::FILE* file = nullptr) : p_file_(file) {}
    ~FileStreamSource() override;

    // Closes the file and forgets it; nothing when already closed.
    void close() override;
    bool isOpen() const override;

    // Replaces the file without closing the one held before.
    void setFile(std::FILE* file);
    std::FILE* getFile() const;

private:
    std::FILE* p_file_;
    mutable CriticalSection lock_;
};

// Line and byte reader over a FileStreamSource. Never throws: failures are -1 or null. Not locked:
// one thread at a time uses a stream.
class ASCIIFileInputStream : public ASCIIInputStream {
public:
    ASCIIFileInputStream() = default;
    explicit ASCIIFileInputStream(FileStreamSource* src) : ASCIIInputStream(src) {}
    ~ASCIIFileInputStream() override;

    bool isBlocking() const override { return false; }
    // -1: a file cannot tell.
    int available() override { return -1; }
    // The bytes read, 0 at the end of the file or for a null buf; -1 without a source or file.
    int read(unsigned char* buf, int offset, int length) override;
    // buf holds length + 1 characters. Stops after a line feed or a NUL byte, at the end of the
    // file, or after length characters (a longer line comes back in pieces; a line of exactly
    // length characters comes back whole, its line end consumed). "\r\n" and "\n" both end a
    // line; a carriage return without a line feed stays in the text. Null at the end of the
    // file, for a null buf, a length below 1, or without a source or file.
    char* readLine(char* buf, int length) override;

private:
    std::FILE* file() const;
};

// Line and byte writer over a FileStreamSource. Never throws: failures are false or nothing.
// Lines end in "\r\n", the line end of every text file the program writes.
class ASCIIFileOutputStream : public ASCIIOutputStream {
public:
    ASCIIFileOutputStream() = default;
    explicit ASCIIFileOutputStream(FileStreamSource* src) : ASCIIOutputStream(src) {}
    ~ASCIIFileOutputStream() override;

    bool isBlocking() const override { return false; }
    void flush() override;
    // Nothing for a null buf or without a source or file. A failed write leaves the file's error
    // indicator set (std::ferror), so the next writeLine reports false.
    void write(const unsigned char* buf, int offset, int length) override;
    // False for a null text, without a source or file, or when the file reports an error.
    bool writeLine(const char* text) override;

private:
    std::FILE* file() const;
};

// File-system functions. Each returns false for a null path or text; on a failure errno tells why.
// Paths use "/"; makeDirectories also accepts "\" as a separator.

bool fileExists(const char* path);
bool isReadable(const char* path);
bool isWritable(const char* path);
// True for every directory, whatever its permissions or name (read-only and hidden ones too).
bool isDirectory(const char* path);
// The text has at least one character.
bool isNonEmpty(const char* text);
// True when the one directory was created (false when it existed already).
bool makeDirectory(const char* path);
// Creates every missing directory along the path; true when all of them exist at the end.
bool makeDirectories(const char* path);
// Deletes a file (not a directory). The two entry points do the same.
bool removeFile(const char* path);
bool unlinkFile(const char* path);
// Removes an empty directory.
bool removeDirectory(const char* path);
