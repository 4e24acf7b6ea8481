/*
 * Passes the closing of a stream on to the source bound to it, and closes a two-way device as a
 * whole. Streams bound to the device's source close it again, so a source's close() must accept
 * repeated calls.
 */
#include "common/io/Stream.h"

#include <cassert>

StreamSource::~StreamSource() = default;

Stream::~Stream() = default;

void Stream::setSource(StreamSource* src)
{
    // With asserts compiled out, a second bind is ignored and the first source stays.
    assert(p_src_ == nullptr);
    if (p_src_ == nullptr)
        p_src_ = src;
}

InputStream::~InputStream() = default;

void InputStream::close()
{
    if (p_src_ != nullptr)
        p_src_->close();
}

OutputStream::~OutputStream() = default;

void OutputStream::close()
{
    if (p_src_ != nullptr)
        p_src_->close();
}

ASCIIInputStream::~ASCIIInputStream() = default;

ASCIIOutputStream::~ASCIIOutputStream() = default;

IOStream::~IOStream() = default;

void IOStream::close()
{
    // Catches exceptions of every type, so a step that throws cannot keep the later ones from
    // running.
    const auto quietly = [](auto&& step) {
        try {
            step();
        } catch (...) {
        }
    };
    if (StreamSource* source = getSource(); source != nullptr) {
        quietly([source] { source->close(); });
    }
    if (InputStream* in = getInputStream(); in != nullptr) {
        quietly([in] { in->close(); });
    }
    if (OutputStream* out = getOutputStream(); out != nullptr) {
        quietly([out] { out->close(); });
    }
}
