/*
 * Turns points into comma-separated lines and back. LineFields cuts a line into at most ten texts;
 * parsePointLine finds the kind in the third, has createQTXPoint build the matching class and
 * fills it through its setters. In the other direction, the writeLine of each class formats the
 * line from the point's members. The keyword tables serve both directions, so renaming an entry
 * changes what is written as well as what is accepted. Fields are known by position alone: a comma
 * inside a name or description would shift all that follow.
 */
#include "libpnp/source/QTXPoint.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "libpnp/source/PointText.h"

const char* const POINT_TYPE_NAMES[e_ptkCount] = {
    "Freq", "Meas", "Temp", "Transient", "TransientLength", "TransientIntensity"};

// The bound comes from the enum, not from the list: a unit added before e_unitNone without a name
// here would leave a null entry at the end of the table.
const char* const POINT_UNIT_NAMES[e_unitNone] = {
    "MHz", "Vrms", "Irms", "Vpk",    "Ipk",   "PhRad", "Phase", "RelPhRad", "RelPhase", "Watts", "Vars",
    "dBm", "dBc",  "Zmag", "Resist", "React", "C",     "F",     "Percent",  "us",       "dB"};

const char* const POINT_DIRECTION_NAMES[2] = {"IN", "OUT"};

namespace {

// The fields of a line: the first MAX_FIELDS, each a terminated copy of at most 511 characters.
constexpr int MAX_FIELDS = 10;
constexpr int MAX_LINE = 511;

// The field pointers lead into text, so they last only as long as the object, and a copied object
// would still point into the buffer of the first.
struct LineFields {
    char text[MAX_LINE + 1] = {};
    const char* field[MAX_FIELDS] = {};
    int count = 0;

    // Splits in place by turning commas into terminators. "a,,b" gives three fields, the second
    // empty; "a,b," gives two; an empty line gives one empty field, because count is still 0 at
    // its end.
    explicit LineFields(const char* line)
    {
        copyPointText(text, sizeof(text), line);
        const int len = static_cast<int>(std::strlen(text));
        char* start = text;
        // The index runs up to and including the terminator, which closes the last field. The
        // tenth field ends at its own comma, so whatever follows it is dropped, not joined to it.
        for (int i = 0; i <= len && count < MAX_FIELDS; ++i) {
            if (text[i] == ',' || text[i] == '\0') {
                const bool end = text[i] == '\0';
                // A trailing empty field after the last comma is not a field.
                if (end && start == text + i && count > 0) {
                    break;
                }
                text[i] = '\0';
                field[count++] = start;
                start = text + i + 1;
                if (end) {
                    break;
                }
            }
        }
    }

    // Field n (1-based); an empty text when the line has fewer fields.
    const char* get(int n) const { return n >= 1 && n <= count ? field[n - 1] : ""; }
};

int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Both ends of the range are inclusive, and highest must stay below e_unitNone because it is the
// only upper bound on the index. With highest 15, units 2 gives "Irms", while 19, e_unitNone or a
// negative number gives otherwise.
const char* unitName(int units, int highest, const char* otherwise)
{
    return units >= 0 && units <= highest ? POINT_UNIT_NAMES[units] : otherwise;
}

}  // namespace

// --- QTXPoint ---

QTXPoint::QTXPoint(const char* name, const char* description, int kind, int units)
    : FloatPoint(name), kind_(kind), units_(units)
{
    // With a null description the member keeps its zero fill, so the point starts with an empty
    // text.
    setDescription(description);
}

QTXPoint::~QTXPoint() = default;

void QTXPoint::setDescription(const char* text)
{
    if (text != nullptr) {
        copyPointText(description_, TEXT_SIZE, text);
    }
}

char QTXPoint::fundLetter(int fundIdx)
{
    // The index setters store what they are given, so the range is enforced here: 7 gives 'E' and
    // -1 gives 'A'.
    return static_cast<char>('A' + clampInt(fundIdx, 0, MAX_FUND_IDX));
}

// --- kinds ---

FreqQTXPoint::FreqQTXPoint(const char* name, const char* description) : QTXPoint(name, description, e_ptkFreq)
{}
FreqQTXPoint::~FreqQTXPoint() = default;

char* FreqQTXPoint::writeLine(char* buf, int size) const
{
    if (buf == nullptr || size < 1) {
        return nullptr;
    }
    // The unit is fixed to MHz whatever getUnits returns. The state has no column of its own:
    // field 9 stays empty, reads back as 0, and setState stores that as 1.
    std::snprintf(buf, static_cast<size_t>(size), "%s,%s,%s,%c,%d,,,,,%s", getName(), getDescription(),
                  POINT_TYPE_NAMES[e_ptkFreq], fundLetter(fundIdx_), static_cast<int>(freq_),
                  POINT_UNIT_NAMES[e_unitMHz]);
    return buf;
}

MeasQTXPoint::MeasQTXPoint(const char* name, const char* description) : QTXPoint(name, description, e_ptkMeas)
{}
MeasQTXPoint::~MeasQTXPoint() = default;

void MeasQTXPoint::setIMOrder(int32_t order)
{
    imOrder_ = clampInt(order, -MAX_IM_ORDER, MAX_IM_ORDER);
}

char* MeasQTXPoint::writeLine(char* buf, int size) const
{
    if (buf == nullptr || size < 1) {
        return nullptr;
    }
    // The empty fifth field is the frequency column, which keeps harmonic, active, order, state
    // and unit in fields 6 to 10, where parsePointLine looks for them.
    std::snprintf(buf, static_cast<size_t>(size), "%s,%s,%s,%c,,%d,%d,%d,%d,%s", getName(), getDescription(),
                  POINT_TYPE_NAMES[e_ptkMeas], fundLetter(fundIdx_), static_cast<int>(harmonic_),
                  static_cast<int>(active_), static_cast<int>(imOrder_), static_cast<int>(state_.get()),
                  unitName(getUnits(), e_unitReact, POINT_UNIT_NAMES[e_unitVrms]));
    return buf;
}

TempQTXPoint::TempQTXPoint(const char* name, const char* description) : QTXPoint(name, description, e_ptkTemp)
{}
TempQTXPoint::~TempQTXPoint() = default;

char* TempQTXPoint::writeLine(char* buf, int size) const
{
    if (buf == nullptr || size < 1) {
        return nullptr;
    }
    // The table has two entries, so e_dirNone or any other number must not reach it as an index.
    // The empty field written instead reads back as e_dirNone.
    const char* dir =
        (direction_ == e_dirIn || direction_ == e_dirOut) ? POINT_DIRECTION_NAMES[direction_] : "";
    std::snprintf(buf, static_cast<size_t>(size), "%s,%s,%s,%s,,,,,,%s", getName(), getDescription(),
                  POINT_TYPE_NAMES[e_ptkTemp], dir, unitName(getUnits(), e_unitF, POINT_UNIT_NAMES[e_unitC]));
    return buf;
}

TransientQTXPoint::TransientQTXPoint(const char* name, const char* description)
    : QTXPoint(name, description, e_ptkTransient)
{}
TransientQTXPoint::~TransientQTXPoint() = default;

char* TransientQTXPoint::writeLine(char* buf, int size) const
{
    if (buf == nullptr || size < 1) {
        return nullptr;
    }
    std::snprintf(buf, static_cast<size_t>(size), "%s,%s,%s", getName(), getDescription(),
                  POINT_TYPE_NAMES[e_ptkTransient]);
    return buf;
}

TransientLengthQTXPoint::TransientLengthQTXPoint(const char* name, const char* description)
    : QTXPoint(name, description, e_ptkTransientLength, e_unitUs)
{}
TransientLengthQTXPoint::~TransientLengthQTXPoint() = default;

char* TransientLengthQTXPoint::writeLine(char* buf, int size) const
{
    if (buf == nullptr || size < 1) {
        return nullptr;
    }
    // Seven commas after the type leave fields 4 to 9 empty and put the unit in field 10.
    std::snprintf(buf, static_cast<size_t>(size), "%s,%s,%s,,,,,,,%s", getName(), getDescription(),
                  POINT_TYPE_NAMES[e_ptkTransientLength], POINT_UNIT_NAMES[e_unitUs]);
    return buf;
}

TransientIntensityQTXPoint::TransientIntensityQTXPoint(const char* name, const char* description)
    : QTXPoint(name, description, e_ptkTransientIntensity, e_unitDB)
{}
TransientIntensityQTXPoint::~TransientIntensityQTXPoint() = default;

char* TransientIntensityQTXPoint::writeLine(char* buf, int size) const
{
    if (buf == nullptr || size < 1) {
        return nullptr;
    }
    // Here the unit lands in field 8, although the parser looks for units in field 10. Reading
    // back still gives dB, since for this kind the constructor sets the unit and the parser
    // applies none.
    std::snprintf(buf, static_cast<size_t>(size), "%s,%s,%s,,,,,%s", getName(), getDescription(),
                  POINT_TYPE_NAMES[e_ptkTransientIntensity], POINT_UNIT_NAMES[e_unitDB]);
    return buf;
}

// --- factory, parser, copies ---

QTXPoint* createQTXPoint(const char* name, const char* description, int kind)
{
    // The casts in parsePointLine and clonePoint rely on this pairing of kind and class; a new
    // kind needs its case here and, if it has members of its own, in both of those functions.
    switch (kind) {
    case e_ptkFreq:
        return new FreqQTXPoint(name, description);
    case e_ptkMeas:
        return new MeasQTXPoint(name, description);
    case e_ptkTemp:
        return new TempQTXPoint(name, description);
    case e_ptkTransient:
        return new TransientQTXPoint(name, description);
    case e_ptkTransientLength:
        return new TransientLengthQTXPoint(name, description);
    case e_ptkTransientIntensity:
        return new TransientIntensityQTXPoint(name, description);
    default:
        return nullptr;
    }
}

QTXPoint* parsePointLine(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    const LineFields f(text);
    // The kind is settled before anything is allocated, so the early return has nothing to
    // release.
    const int kind = matchKeyword(f.get(3), POINT_TYPE_NAMES, e_ptkCount);
    if (kind < 0) {
        return nullptr;
    }
    int fundIdx = 0;
    int direction = e_dirIn;
    if (kind == e_ptkFreq || kind == e_ptkMeas) {
        const char* letter = f.get(4);
        if (letter[0] != '\0') {
            // Letters beyond the range end at the nearest limit: 'c' gives 2, 'Z' gives 25 and is
            // cut to 4, and '1' gives -16 and is raised to 0. An empty field keeps 0.
            fundIdx = clampInt(asciiUpper(letter[0]) - 'A', 0, QTXPoint::MAX_FUND_IDX);
        }
    } else if (kind == e_ptkTemp) {
        const int dir = matchKeyword(f.get(4), POINT_DIRECTION_NAMES, 2);
        // A missing or unknown keyword is kept apart from IN, so writing the point again leaves
        // the field empty instead of inventing a direction.
        direction = dir < 0 ? e_dirNone : dir;
    }
    const int32_t freq = parseLineInt(f.get(5));
    const int32_t harmonic = parseLineInt(f.get(6));
    const int32_t active = parseLineInt(f.get(7));
    const int32_t order = parseLineInt(f.get(8));
    // A line that stops before field 9 gets state 1. A present but empty field reads as 0, which
    // setState also turns into 1.
    const int32_t state = f.count >= 9 ? parseLineInt(f.get(9)) : 1;
    const int unit = matchKeyword(f.get(10), POINT_UNIT_NAMES, e_unitNone);
    // e_unitNone stays visible through getUnits, but a written line carries the fallback instead:
    // "Vrms" for a measurement, "C" for a temperature.
    const int units = unit < 0 ? static_cast<int>(e_unitNone) : unit;

    // The kind came from the table, so it lies within 0 to 5 and the factory returns a point; the
    // casts below depend on it being of exactly that class.
    QTXPoint* point = createQTXPoint(f.get(1), f.get(2), kind);
    switch (kind) {
    case e_ptkFreq: {
        auto* p = static_cast<FreqQTXPoint*>(point);
        p->setUnits(units);
        p->setFundIdx(fundIdx);
        p->setState(state);
        p->setFrequency(freq);
        break;
    }
    case e_ptkMeas: {
        auto* p = static_cast<MeasQTXPoint*>(point);
        p->setUnits(units);
        p->setFundIdx(fundIdx);
        p->setHarmonic(harmonic);
        p->setActive(active);
        p->setIMOrder(order);
        p->setState(state);
        break;
    }
    case e_ptkTemp: {
        auto* p = static_cast<TempQTXPoint*>(point);
        p->setUnits(units);
        p->setDirection(direction);
        break;
    }
    // The transient kinds take only name and description from the line and keep the unit their
    // constructor chose.
    default:
        break;
    }
    return point;
}

QTXPoint* clonePoint(const QTXPoint* point)
{
    if (point == nullptr) {
        return nullptr;
    }
    // The factory copies the texts into the new point's own buffers, so the copy does not depend
    // on the source staying alive.
    QTXPoint* copy = createQTXPoint(point->getName(), point->getDescription(), point->getKind());
    if (copy == nullptr) {
        return nullptr;
    }
    // The kind stands in for a runtime type check, so it must match the real class of the source.
    switch (point->getKind()) {
    case e_ptkFreq: {
        const auto* src = static_cast<const FreqQTXPoint*>(point);
        auto* dst = static_cast<FreqQTXPoint*>(copy);
        dst->setFundIdx(src->getFundIdx());
        dst->setState(src->getState());
        dst->setFrequency(src->getFrequency());
        dst->setUnits(src->getUnits());
        break;
    }
    case e_ptkMeas: {
        const auto* src = static_cast<const MeasQTXPoint*>(point);
        auto* dst = static_cast<MeasQTXPoint*>(copy);
        dst->setFundIdx(src->getFundIdx());
        dst->setHarmonic(src->getHarmonic());
        dst->setActive(src->getActive());
        dst->setIMOrder(src->getIMOrder());
        dst->setState(src->getState());
        dst->setUnits(src->getUnits());
        break;
    }
    case e_ptkTemp: {
        const auto* src = static_cast<const TempQTXPoint*>(point);
        auto* dst = static_cast<TempQTXPoint*>(copy);
        dst->setDirection(src->getDirection());
        dst->setUnits(src->getUnits());
        break;
    }
    default:
        // The transient kinds add no members of their own; what they carry is the float value of
        // the base class.
        copy->setValue(point->getValue());
        break;
    }
    return copy;
}

void deletePoint(QTXPoint* point)
{
    // The virtual destructor makes deleting through the base pointer run the right one.
    delete point;
}
