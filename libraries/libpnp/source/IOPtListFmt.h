// The rules that tie the I/O point editor's parameters to point objects: six editor types, ten
// formats, the default name of a point built from its parameters, the reading of a name back into
// parameters, and the transfer of parameters into and out of frequency and measurement points.
//
// Default names (F the frequency tag, C the format's code):
//   Frequency            VIP_F_Freq                        VIP_400kHz_Freq
//   Harmonic             VIP_F_C_Fund or VIP_F_C_H<n>      VIP_13MHz_V_H2
//   Intermod             VIP_F_C_IMD_<pos|neg>_<|order|>_<F2>   VIP_13MHz_I_IMD_neg_1_2
//                        (F2: "%u" of MHz above 1 MHz, else "%uk" of kHz)
//   Transient kinds      VIP_Transient, VIP_Transient_Length, VIP_Transient_Intensity
#pragma once

#include <cstdint>

class QTXPoint;

// The parameters of one point.
struct IOPtParams {
    uint32_t type = 0;  // editor type 0-5 (IOPT_TYPE_NAMES)
    uint32_t freq = 0;  // Hz: a Frequency point's frequency, else the frequency of the point's fundamental
    int32_t fmtUnits = 0;  // format 0-9 (IOPT_FORMATS)
    int32_t fundIdx = 0;  // fundamental 0-2 (A-C)
    int32_t harmonic = 0;  // 0 is the fundamental itself
    int32_t active = 0;  // a measurement point's active flag (harmonics 0-4 only)
    int32_t imOrder = 0;  // -3..3, 0 none
    uint32_t f2Freq = 0;  // Hz: the second frequency of an intermodulation product
    int32_t spare = 0;
};

// One editor type: the name shown, the word used in names and the point kind it makes.
struct IOPtTypeName {
    const char* display;
    const char* word;
    int kind;
};

// One format: the name shown, the code used in names and the point unit.
struct IOPtFormat {
    const char* display;
    const char* code;
    int units;
};

class IOPtListFmt {
public:
    enum Type : int {
        e_typeFrequency = 0,
        e_typeHarmonic = 1,
        e_typeIntermod = 2,
        e_typeTransient = 3,
        e_typeTransientLength = 4,
        e_typeTransientIntensity = 5,
        e_typeLast = 6
    };
    enum Format : int {
        e_fmtVoltage = 0,
        e_fmtCurrent = 1,
        e_fmtPhase = 2,
        e_fmtWatts = 3,
        e_fmtDBm = 4,
        e_fmtImpedance = 5,
        e_fmtResistance = 6,
        e_fmtReactance = 7,
        e_fmtMicroseconds = 8,
        e_fmtDB = 9,
        e_fmtLast = 10
    };

    // The default name, at most size - 1 characters, buf cleared first; null (nothing written) for a
    // null buf. Empty for a type above 5, and for Harmonic and Intermod with a format outside 0-9.
    static char* buildName(char* buf, int size, const IOPtParams& params);
    // Zeroes params and reads the point's name back into them. The frequency is the point's own for a
    // frequency point and 0 for any other point. Numbers that do not fit 32 bits read 0.
    static void parseName(const QTXPoint* point, IOPtParams& params);
    // The parameters of a point; zeroed for a null point.
    static void fromPoint(IOPtParams& params, const QTXPoint* point);
    // Writes the parameters into a frequency or measurement point; nothing for another kind.
    static void toPoint(QTXPoint* point, const IOPtParams& params);
    // A new point of the type's kind with the name and the parameters, owned by the caller; null for a
    // null or empty name.
    static QTXPoint* makePoint(const char* name, const IOPtParams& params);
    // "%ukHz" of kHz up to 1000000 Hz, else "%uMHz" of whole MHz. buf holds at least 16 bytes.
    static char* freqTag(uint32_t freq, char* buf);

    static int typeToKind(int type);
    // 0 frequency, 1 harmonic, 2 intermodulation (order not 0), 3-5 the transient kinds; -1 otherwise.
    static int kindToType(const QTXPoint* point);
    static int fmtToUnits(int fmt);
    // -1 for MHz, C, F, Percent and anything else without a format.
    static int unitsToFmt(int units);
    // The format whose code equals text exactly; 0 when none does.
    static int fmtFromCode(const char* text);
    // The value of up to 29 leading decimal digits; 0 when there are none or the value does not fit
    // 32 bits.
    static uint32_t leadingNumber(const char* text);
};

extern const IOPtTypeName IOPT_TYPE_NAMES[IOPtListFmt::e_typeLast];
extern const IOPtFormat IOPT_FORMATS[IOPtListFmt::e_fmtLast];
