#pragma once

#include "qtx2gui/source/graph/PEPoint.h"

#include <cstdint>
#include <string>

// A labelled point drawn on a chart. Type is the chart's annotation type (markers 12 with a symbol, 10
// without; peak labels 37); colour a COLORREF (0x00BBGGRR).
class PEAnnotation {
public:
    // Texts keep at most this many characters (a cut never splits a UTF-8 sequence).
    static constexpr std::size_t MAX_TEXT = 47;

    PEAnnotation() = default;
    PEAnnotation(int type, PEPoint pos, const char* text, std::uint32_t colour);
    PEAnnotation(int type, float x, float y, const char* text, std::uint32_t colour);
    PEAnnotation(const PEAnnotation& other) = default;
    PEAnnotation& operator=(const PEAnnotation& other) = default;
    virtual ~PEAnnotation() = default;

    // Takes type, position and text; the colour stays.
    virtual void copy(const PEAnnotation& other);

    int getType() const { return type_; }
    void setType(int type) { type_ = type; }
    PEPoint getPos() const { return pos_; }
    void setPos(PEPoint pos) { pos_ = pos; }
    const std::string& getText() const { return text_; }
    // A null text changes nothing.
    void setText(const char* text);
    std::uint32_t getColour() const { return colour_; }
    void setColour(std::uint32_t colour) { colour_ = colour; }

private:
    int type_ = 0;
    PEPoint pos_;
    std::string text_;
    std::uint32_t colour_ = 0;
};

// An annotation that sits on a data point and can be switched off.
class PEGraphAnnotation : public PEAnnotation {
public:
    PEGraphAnnotation() = default;
    explicit PEGraphAnnotation(int type);
    PEGraphAnnotation(int type, PEPoint pos, const char* text, std::uint32_t colour);
    PEGraphAnnotation(int type, float x, float y, const char* text, std::uint32_t colour);
    PEGraphAnnotation(const PEGraphAnnotation& other);
    // Takes position, colour, point index and the enabled flag; type and text stay (the marker dialog
    // hands markers back this way).
    PEGraphAnnotation& operator=(const PEGraphAnnotation& other);

    using PEAnnotation::copy;
    // Takes type, position, text, colour, point index and the enabled flag.
    virtual void copy(const PEGraphAnnotation& other);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    int getPointIndex() const { return pointIndex_; }
    void setPointIndex(int index) { pointIndex_ = index; }

private:
    int pointIndex_ = 0;
    bool enabled_ = true;
};

// A measurement marker: type 12 (10 without the symbol flag), disabled until selected.
class PEMarker : public PEGraphAnnotation {
public:
    static constexpr int TYPE_SYMBOL = 12;
    static constexpr int TYPE_PLAIN = 10;

    PEMarker();
    PEMarker(PEPoint pos, const char* text, std::uint32_t colour, bool symbol);
    PEMarker(float x, float y, const char* text, std::uint32_t colour, bool symbol);
};
