/*
 * Holds the labelled points and markers of a chart, with texts cut to a fixed length on the way
 * in. Copy construction and copy() carry over a whole graph annotation, while assignment leaves
 * type and text alone, so the two are not interchangeable.
 */
#include "qtx2gui/source/graph/PEAnnotation.h"

namespace {

// At most PEAnnotation::MAX_TEXT bytes, without a UTF-8 sequence cut in two.
std::string cutText(const char* text)
{
    std::string s(text);
    if (s.size() <= PEAnnotation::MAX_TEXT)
        return s;
    std::size_t n = PEAnnotation::MAX_TEXT;
    // s[n] is the first byte to go. If a two-byte character fills bytes 46 and 47, s[47] is a
    // continuation byte, n steps back to 46 and the whole character is dropped.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
    return s;
}

}  // namespace

PEAnnotation::PEAnnotation(int type, PEPoint pos, const char* text, std::uint32_t colour)
    : type_(type), pos_(pos), colour_(colour)
{
    setText(text);
}

PEAnnotation::PEAnnotation(int type, float x, float y, const char* text, std::uint32_t colour)
    : PEAnnotation(type, PEPoint(x, y), text, colour)
{}

void PEAnnotation::copy(const PEAnnotation& other)
{
    type_ = other.type_;
    pos_ = other.pos_;
    text_ = other.text_;
}

void PEAnnotation::setText(const char* text)
{
    // In a constructor, a null leaves the text empty.
    if (text)
        text_ = cutText(text);
}

PEGraphAnnotation::PEGraphAnnotation(int type) : PEAnnotation(type, PEPoint(), "", 0) {}

PEGraphAnnotation::PEGraphAnnotation(int type, PEPoint pos, const char* text, std::uint32_t colour)
    : PEAnnotation(type, pos, text, colour)
{}

PEGraphAnnotation::PEGraphAnnotation(int type, float x, float y, const char* text, std::uint32_t colour)
    : PEAnnotation(type, x, y, text, colour)
{}

PEGraphAnnotation::PEGraphAnnotation(const PEGraphAnnotation& other) : PEAnnotation()
{
    copy(other);
}

// PEMarker declares no assignment of its own, so assigning markers comes through here and each
// keeps its label.
PEGraphAnnotation& PEGraphAnnotation::operator=(const PEGraphAnnotation& other)
{
    if (this != &other) {
        setPos(other.getPos());
        setColour(other.getColour());
        pointIndex_ = other.pointIndex_;
        enabled_ = other.enabled_;
    }
    return *this;
}

void PEGraphAnnotation::copy(const PEGraphAnnotation& other)
{
    // The qualified name matters: a plain copy(other) would choose this same overload and never
    // end.
    PEAnnotation::copy(other);
    setColour(other.getColour());
    pointIndex_ = other.pointIndex_;
    enabled_ = other.enabled_;
}

PEMarker::PEMarker() : PEGraphAnnotation(TYPE_SYMBOL, PEPoint(), "", 0)
{
    // Needed because a graph annotation starts out enabled.
    setEnabled(false);
}

PEMarker::PEMarker(PEPoint pos, const char* text, std::uint32_t colour, bool symbol)
    : PEGraphAnnotation(symbol ? TYPE_SYMBOL : TYPE_PLAIN, pos, text, colour)
{
    setEnabled(false);
}

PEMarker::PEMarker(float x, float y, const char* text, std::uint32_t colour, bool symbol)
    : PEMarker(PEPoint(x, y), text, colour, symbol)
{}
