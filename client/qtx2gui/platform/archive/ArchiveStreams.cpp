/*
 * Lets line streams read from and write to a CArchive. Each stream call looks the archive up
 * through its source and passes the work on, so no position or data is kept here, and an archive
 * set in the source later counts from the next call.
 */
#include "qtx2gui/platform/archive/ArchiveStreams.h"

#include "qtx2gui/platform/archive/CArchive.h"

ArchiveStreamSource::~ArchiveStreamSource() = default;

void ArchiveStreamSource::close()
{
    if (p_ar_ != nullptr) {
        p_ar_->Close();
    }
}

ASCIIArchiveInputStream::~ASCIIArchiveInputStream() = default;

CArchive* ASCIIArchiveInputStream::archive() const
{
    // The cast is unchecked, so the source must be an ArchiveStreamSource; the constructor takes
    // no other type.
    const auto* p_src = static_cast<const ArchiveStreamSource*>(getSource());
    return p_src != nullptr ? p_src->getArchive() : nullptr;
}

int ASCIIArchiveInputStream::read(unsigned char* buf, int offset, int length)
{
    if (buf == nullptr) {
        return 0;
    }
    CArchive* p_ar = archive();
    if (p_ar == nullptr) {
        return -1;
    }
    // A negative length would become a huge unsigned count in the cast below.
    if (length <= 0) {
        return 0;
    }
    return static_cast<int>(p_ar->Read(buf + offset, static_cast<unsigned>(length)));
}

char* ASCIIArchiveInputStream::readLine(char* buf, int length)
{
    CArchive* p_ar = archive();
    if (buf == nullptr || p_ar == nullptr) {
        return nullptr;
    }
    // A length of zero or less leaves only the terminating zero in buf and gives null.
    return p_ar->ReadString(buf, length > 0 ? static_cast<unsigned>(length) : 0u);
}

bool ASCIIArchiveInputStream::readLine(std::string& out)
{
    CArchive* p_ar = archive();
    // Emptied before the archive is tested, so a false answer leaves no earlier line in out.
    out.clear();
    return p_ar != nullptr && p_ar->ReadString(out);
}

ASCIIArchiveOutputStream::~ASCIIArchiveOutputStream() = default;

CArchive* ASCIIArchiveOutputStream::archive() const
{
    const auto* p_src = static_cast<const ArchiveStreamSource*>(getSource());
    return p_src != nullptr ? p_src->getArchive() : nullptr;
}

void ASCIIArchiveOutputStream::flush()
{
    if (CArchive* p_ar = archive()) {
        p_ar->Flush();
    }
}

void ASCIIArchiveOutputStream::write(const unsigned char* buf, int offset, int length)
{
    CArchive* p_ar = archive();
    if (buf == nullptr || p_ar == nullptr || length <= 0) {
        return;
    }
    p_ar->Write(buf + offset, static_cast<unsigned>(length));
}

bool ASCIIArchiveOutputStream::writeLine(const char* text)
{
    CArchive* p_ar = archive();
    if (text == nullptr || p_ar == nullptr) {
        return false;
    }
    try {
        p_ar->WriteString(text);
        p_ar->WriteString("\r\n");
    } catch (...) {
        return false;
    }
    return true;
}
