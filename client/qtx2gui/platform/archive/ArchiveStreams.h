// The foundation library's line streams over an archive, so that code written against them (the archive
// properties block) reads and writes inside a capture file. Sources and streams are made by the caller
// around one archive that the caller owns; none of them owns what it points to.
#pragma once

#include <string>

#include "common/io/Stream.h"

class CArchive;

class ArchiveStreamSource : public StreamSource {
public:
    ArchiveStreamSource() = default;
    explicit ArchiveStreamSource(CArchive* p_ar) : p_ar_(p_ar) {}
    ~ArchiveStreamSource() override;

    // Closes the archive when one is attached.
    void close() override;
    // True when an archive is attached.
    bool isOpen() const override { return p_ar_ != nullptr; }
    void setArchive(CArchive* p_ar) { p_ar_ = p_ar; }
    CArchive* getArchive() const { return p_ar_; }

private:
    CArchive* p_ar_ = nullptr;
};

// Reads through the archive. Archive exceptions pass through read and readLine (the end of the archive
// is a null line, not an exception).
class ASCIIArchiveInputStream : public ASCIIInputStream {
public:
    ASCIIArchiveInputStream() = default;
    explicit ASCIIArchiveInputStream(ArchiveStreamSource* p_src) : ASCIIInputStream(p_src) {}
    ~ASCIIArchiveInputStream() override;

    bool isBlocking() const override { return false; }
    // -1: an archive cannot tell.
    int available() override { return -1; }
    // 0 for a null buf; -1 without a source or archive; else the bytes copied to buf + offset.
    int read(unsigned char* buf, int offset, int length) override;
    // buf holds length + 1 characters: the archive's text line (up to "\n", or "\r" with the character
    // after it), at most length characters. Null for a null buf, without a source or archive, or at the
    // end when nothing was read.
    char* readLine(char* buf, int length) override;
    // The whole line, whatever its length; false at the end, without a source or archive.
    bool readLine(std::string& out);

private:
    CArchive* archive() const;
};

// Writes through the archive. Only writeLine catches archive exceptions (it answers false).
class ASCIIArchiveOutputStream : public ASCIIOutputStream {
public:
    ASCIIArchiveOutputStream() = default;
    explicit ASCIIArchiveOutputStream(ArchiveStreamSource* p_src) : ASCIIOutputStream(p_src) {}
    ~ASCIIArchiveOutputStream() override;

    bool isBlocking() const override { return false; }
    void flush() override;
    // Nothing for a null buf or without an archive.
    void write(const unsigned char* buf, int offset, int length) override;
    // The text and "\r\n"; false for a null text, without a source or archive, or when the archive fails.
    bool writeLine(const char* text) override;

private:
    CArchive* archive() const;
};
