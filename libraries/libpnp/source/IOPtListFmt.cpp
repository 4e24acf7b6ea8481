/*
 * Translates between three forms of one point: an IOPtParams record, a default name such as
 * VIP_13MHz_V_H2, and a point object. Two constant tables, indexed by type and by format, supply
 * the words that buildName writes and parseName matches, so changing a row affects both
 * directions. makePoint goes from parameters to a new object through typeToKind and toPoint.
 * fromPoint goes back: it reads the name first, then overwrites what the object itself stores. The
 * functions keep no state between calls.
 */
#include "libpnp/source/IOPtListFmt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/util/StrToken.h"
#include "libpnp/source/QTXPoint.h"

// Rows must stay in the order of the Type enum, because the enum value is the index. Harmonic and
// Intermod share one point kind, so kindToType needs the order to tell them apart.
const IOPtTypeName IOPT_TYPE_NAMES[IOPtListFmt::e_typeLast] = {
    {"Frequency", "Freq", e_ptkFreq},
    {"Harmonic", "H", e_ptkMeas},
    {"Intermod", "IMD", e_ptkMeas},
    {"Transient", "Transient", e_ptkTransient},
    {"Transient Length", "Transient_Length", e_ptkTransientLength},
    {"Transient Intensity", "Transient_Intensity", e_ptkTransientIntensity},
};

// Rows must stay in the order of the Format enum: fmtFromCode returns the row index as the format,
// and fmtToUnits indexes by it.
const IOPtFormat IOPT_FORMATS[IOPtListFmt::e_fmtLast] = {
    {"Voltage", "V", e_unitVrms},      {"Current", "I", e_unitIrms},
    {"Phase", "Ph", e_unitPhase},      {"Watts", "Pwr", e_unitWatts},
    {"dBm", "dBm", e_unitDBm},         {"Impedance", "Z", e_unitZmag},
    {"Resistance", "R", e_unitResist}, {"Reactance", "jX", e_unitReact},
    {"Microseconds", "us", e_unitUs},  {"dB", "dB", e_unitDB},
};

namespace {

constexpr const char* PREFIX = "VIP";
constexpr const char* SEP = "_";
constexpr const char* SIGN_POS = "pos";
constexpr const char* SIGN_NEG = "neg";
constexpr const char* FUND_TAG = "Fund";
constexpr int MAX_NAME_HARMONIC = 5;
// The longest default name, the Intermod form VIP_13MHz_I_IMD_neg_1_2, splits into seven tokens.
constexpr int NAME_TOKENS = 7;
constexpr int FREQ_TAG_SIZE = 16;

// Guards each lookup in IOPT_FORMATS by a caller's format, which is signed and can be -1 when it
// comes from unitsToFmt.
bool validFormat(int fmt)
{
    return fmt >= 0 && fmt < IOPtListFmt::e_fmtLast;
}

}  // namespace

char* IOPtListFmt::freqTag(uint32_t freq, char* buf)
{
    if (buf == nullptr) {
        return nullptr;
    }
    // Integer division drops the remainder: 1000000 gives "1000kHz", while 1500000 gives "1MHz".
    // The tag is therefore no exact record of the frequency.
    if (freq <= 1000000u) {
        std::snprintf(buf, FREQ_TAG_SIZE, "%ukHz", freq / 1000u);
    } else {
        std::snprintf(buf, FREQ_TAG_SIZE, "%uMHz", freq / 1000000u);
    }
    return buf;
}

char* IOPtListFmt::buildName(char* buf, int size, const IOPtParams& params)
{
    if (buf == nullptr) {
        return nullptr;
    }
    if (size < 1) {
        return buf;
    }
    // The cases below that break without printing rely on this clearing to return an empty name.
    std::memset(buf, 0, static_cast<size_t>(size));
    const auto n = static_cast<size_t>(size);
    char tag[FREQ_TAG_SIZE] = {};
    freqTag(params.freq, tag);
    switch (params.type) {
    case e_typeFrequency:
        std::snprintf(buf, n, "%s%s%s%s%s", PREFIX, SEP, tag, SEP, IOPT_TYPE_NAMES[e_typeFrequency].word);
        break;
    case e_typeHarmonic:
        if (!validFormat(params.fmtUnits)) {
            break;
        }
        if (params.harmonic == 0) {
            std::snprintf(buf, n, "%s%s%s%s%s%s%s", PREFIX, SEP, tag, SEP, IOPT_FORMATS[params.fmtUnits].code,
                          SEP, FUND_TAG);
        } else {
            std::snprintf(buf, n, "%s%s%s%s%s%s%s%d", PREFIX, SEP, tag, SEP,
                          IOPT_FORMATS[params.fmtUnits].code, SEP, IOPT_TYPE_NAMES[e_typeHarmonic].word,
                          static_cast<int>(params.harmonic));
        }
        break;
    case e_typeIntermod: {
        if (!validFormat(params.fmtUnits)) {
            break;
        }
        // Above 1 MHz the number carries no unit, below it a "k" follows: 2000000 gives "2" and
        // 500000 gives "500k". parseName picks its scale by that letter.
        char f2[FREQ_TAG_SIZE] = {};
        if (params.f2Freq > 1000000u) {
            std::snprintf(f2, sizeof(f2), "%u", params.f2Freq / 1000000u);
        } else {
            std::snprintf(f2, sizeof(f2), "%uk", params.f2Freq / 1000u);
        }
        // Widened before the negation below, since the lowest 32-bit value has no positive 32-bit
        // counterpart. Order -1 becomes "neg", then 1.
        const long long order = params.imOrder;
        std::snprintf(buf, n, "%s%s%s%s%s%s%s%s%s%s%lld%s%s", PREFIX, SEP, tag, SEP,
                      IOPT_FORMATS[params.fmtUnits].code, SEP, IOPT_TYPE_NAMES[e_typeIntermod].word, SEP,
                      order < 0 ? SIGN_NEG : SIGN_POS, SEP, order < 0 ? -order : order, SEP, f2);
        break;
    }
    case e_typeTransient:
    case e_typeTransientLength:
    case e_typeTransientIntensity:
        // These names carry no frequency or format. Two of the words contain the separator
        // themselves, so VIP_Transient_Length splits into three tokens when read back.
        std::snprintf(buf, n, "%s%s%s", PREFIX, SEP, IOPT_TYPE_NAMES[params.type].word);
        break;
    default:
        break;
    }
    return buf;
}

uint32_t IOPtListFmt::leadingNumber(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    constexpr int MAX_DIGITS = 29;
    unsigned long long value = 0;
    bool overflow = false;
    for (int i = 0; i < MAX_DIGITS && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Accumulation stops at the first value above 32 bits, so the 64-bit value cannot wrap
        // round to a plausible number. "4294967296" returns 0, and "12k" returns 12.
        if (!overflow) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            overflow = value > std::numeric_limits<uint32_t>::max();
        }
    }
    return overflow ? 0 : static_cast<uint32_t>(value);
}

int IOPtListFmt::fmtFromCode(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    for (int f = 0; f < e_fmtLast; ++f) {
        if (std::strcmp(text, IOPT_FORMATS[f].code) == 0) {
            return f;
        }
    }
    // An unknown code gives the same result as "V", so callers cannot tell the two apart.
    return 0;
}

int IOPtListFmt::typeToKind(int type)
{
    // An unknown type falls back to a measurement point, so makePoint still passes a usable kind.
    return type >= 0 && type < e_typeLast ? IOPT_TYPE_NAMES[type].kind : static_cast<int>(e_ptkMeas);
}

int IOPtListFmt::kindToType(const QTXPoint* point)
{
    if (point == nullptr) {
        return -1;
    }
    switch (point->getKind()) {
    case e_ptkFreq:
        return e_typeFrequency;
    case e_ptkMeas:
        // The cast relies on the kind just tested. An intermodulation point whose order is 0 reads
        // as Harmonic.
        return static_cast<const MeasQTXPoint*>(point)->getIMOrder() != 0 ? e_typeIntermod : e_typeHarmonic;
    case e_ptkTransient:
        return e_typeTransient;
    case e_ptkTransientLength:
        return e_typeTransientLength;
    case e_ptkTransientIntensity:
        return e_typeTransientIntensity;
    default:
        return -1;
    }
}

int IOPtListFmt::fmtToUnits(int fmt)
{
    return validFormat(fmt) ? IOPT_FORMATS[fmt].units : static_cast<int>(e_unitVrms);
}

// Several units share a format, so the way back through fmtToUnits can change the unit: Vpk maps
// to Voltage, which maps to Vrms.
int IOPtListFmt::unitsToFmt(int units)
{
    switch (units) {
    case e_unitVrms:
    case e_unitVpk:
        return e_fmtVoltage;
    case e_unitIrms:
    case e_unitIpk:
        return e_fmtCurrent;
    case e_unitPhRad:
    case e_unitPhase:
    case e_unitRelPhRad:
    case e_unitRelPhase:
        return e_fmtPhase;
    case e_unitWatts:
    case e_unitVars:
        return e_fmtWatts;
    case e_unitDBm:
    case e_unitDBc:
        return e_fmtDBm;
    case e_unitZmag:
        return e_fmtImpedance;
    case e_unitResist:
        return e_fmtResistance;
    case e_unitReact:
        return e_fmtReactance;
    case e_unitUs:
        return e_fmtMicroseconds;
    case e_unitDB:
        return e_fmtDB;
    default:
        return -1;
    }
}

// Reads tokens by position, and each step tests its own token, so a short name fills only the
// leading parameters. The type found here is provisional: all three transient names give
// Transient, and fromPoint replaces it with the type from the point's kind.
void IOPtListFmt::parseName(const QTXPoint* point, IOPtParams& params)
{
    params = IOPtParams{};
    if (point == nullptr || point->getName()[0] == '\0') {
        return;
    }
    char name[QTXPoint::TEXT_SIZE] = {};
    copyPointText(name, sizeof(name), point->getName());
    StrToken tokens(name, SEP, false);
    // Starts as all null, so the positions after the last token stay null when the loop breaks
    // early.
    const char* tok[NAME_TOKENS] = {};
    for (int i = 0; i < NAME_TOKENS; ++i) {
        tok[i] = tokens.next();
        if (tok[i] == nullptr) {
            break;
        }
    }
    int sign = 0;
    if (tok[1] != nullptr) {
        if (std::strcmp(tok[1], IOPT_TYPE_NAMES[e_typeTransient].word) == 0) {
            params.type = e_typeTransient;
        } else if (point->getKind() == e_ptkFreq) {
            // Taken from the object, not from the tag in the name, which has lost the digits below
            // its unit.
            params.freq = static_cast<uint32_t>(static_cast<const FreqQTXPoint*>(point)->getFrequency());
        }
    }
    if (tok[2] != nullptr) {
        if (std::strcmp(tok[2], IOPT_TYPE_NAMES[e_typeFrequency].word) == 0) {
            params.type = e_typeFrequency;
        } else {
            params.fmtUnits = fmtFromCode(tok[2]);
        }
    }
    if (tok[3] != nullptr) {
        if (std::strcmp(tok[3], IOPT_TYPE_NAMES[e_typeIntermod].word) == 0) {
            params.type = e_typeIntermod;
            sign = 1;
        } else {
            // Any fourth token other than "IMD" means Harmonic. "Fund" leaves the harmonic at 0,
            // "H2" gives 2, and "H9" is limited to 5.
            params.type = e_typeHarmonic;
            if (tok[3][0] == 'H' && tok[3][1] != '\0') {
                const uint32_t h = leadingNumber(tok[3] + 1);
                params.harmonic = h < MAX_NAME_HARMONIC ? static_cast<int32_t>(h) : MAX_NAME_HARMONIC;
            }
        }
    }
    // A nonzero sign also records that "IMD" was seen, so the order is read only for Intermod
    // names. An unrecognised sign word leaves it positive.
    if (sign != 0 && tok[4] != nullptr) {
        if (std::strcmp(tok[4], SIGN_POS) == 0) {
            sign = 1;
        } else if (std::strcmp(tok[4], SIGN_NEG) == 0) {
            sign = -1;
        }
    }
    if (sign != 0 && tok[5] != nullptr) {
        const uint32_t order = leadingNumber(tok[5]);
        // The bound keeps the cast and the multiplication within 32 signed bits; a larger order
        // reads as 0. With "neg" and "1" the result is -1.
        params.imOrder = order <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
                             ? static_cast<int32_t>(order) * sign
                             : 0;
    }
    if (tok[6] != nullptr) {
        size_t digits = 0;
        while (tok[6][digits] >= '0' && tok[6][digits] <= '9') {
            ++digits;
        }
        // The first character after the digits selects the scale: "500k" gives 500000 and "2"
        // gives 2000000. The product is formed in 64 bits, so "5000" is recognised as too large
        // and gives 0.
        const unsigned long long scale = tok[6][digits] == 'k' ? 1000ull : 1000000ull;
        const unsigned long long f2 = static_cast<unsigned long long>(leadingNumber(tok[6])) * scale;
        params.f2Freq = f2 <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(f2) : 0;
    }
}

void IOPtListFmt::fromPoint(IOPtParams& params, const QTXPoint* point)
{
    // Must come first, because it zeroes params. It is also the only source of f2Freq here; the
    // code below does not read that from the object.
    parseName(point, params);
    if (point == nullptr) {
        return;
    }
    const int type = kindToType(point);
    // A kind without an editor type gives -1, stored as the largest unsigned value; buildName then
    // returns an empty name.
    params.type = static_cast<uint32_t>(type);
    switch (type) {
    case e_typeFrequency: {
        const auto* p = static_cast<const FreqQTXPoint*>(point);
        params.fundIdx = p->getFundIdx();
        params.freq = static_cast<uint32_t>(p->getFrequency());
        break;
    }
    case e_typeHarmonic:
    case e_typeIntermod: {
        const auto* p = static_cast<const MeasQTXPoint*>(point);
        params.fundIdx = p->getFundIdx();
        if (type == e_typeHarmonic) {
            params.harmonic = p->getHarmonic();
            params.active = p->getActive();
        } else {
            params.imOrder = p->getIMOrder();
        }
        // Becomes -1 for a unit without a format. buildName then leaves the name empty, and
        // fmtToUnits falls back to Vrms.
        params.fmtUnits = unitsToFmt(p->getUnits());
        break;
    }
    case e_typeTransientLength:
        params.fmtUnits = e_fmtMicroseconds;
        break;
    case e_typeTransientIntensity:
        params.fmtUnits = e_fmtDB;
        break;
    default:
        break;
    }
}

void IOPtListFmt::toPoint(QTXPoint* point, const IOPtParams& params)
{
    if (point == nullptr) {
        return;
    }
    // The object's own kind decides the cast, not params.type, so a mismatched type cannot lead to
    // a wrong cast.
    if (point->getKind() == e_ptkFreq) {
        auto* p = static_cast<FreqQTXPoint*>(point);
        p->setUnits(fmtToUnits(params.fmtUnits));
        p->setFundIdx(params.fundIdx);
        p->setFrequency(static_cast<int32_t>(params.freq));
    } else if (point->getKind() == e_ptkMeas) {
        auto* p = static_cast<MeasQTXPoint*>(point);
        p->setUnits(fmtToUnits(params.fmtUnits));
        p->setFundIdx(params.fundIdx);
        // Harmonic and order exclude each other: each branch zeroes the other field, and
        // kindToType later relies on the order to tell the types apart.
        if (params.type == e_typeIntermod) {
            p->setHarmonic(0);
            p->setIMOrder(params.imOrder);
            p->setActive(0);
        } else {
            p->setHarmonic(params.harmonic);
            p->setIMOrder(0);
            p->setActive(params.harmonic <= 4 ? params.active : 0);
        }
    }
}

QTXPoint* IOPtListFmt::makePoint(const char* name, const IOPtParams& params)
{
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    QTXPoint* point = createQTXPoint(name, "", typeToKind(static_cast<int>(params.type)));
    // Transient kinds pass through unchanged, so such a point keeps just the name and kind given
    // at creation.
    toPoint(point, params);
    return point;
}
