/*
 * Checks the conversions between three forms of a measuring point: a parameter record, a
 * structured name starting with "VIP_" and a point object. Names are built from records and parsed
 * back, and records are filled from points and turned into points again. The way back is not
 * lossless: a name holds frequencies in whole units, and several units share one format. When a
 * record is filled from a point, the point's own values take precedence over what its name says.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "libpnp/source/IOPtListFmt.h"
#include "libpnp/source/QTXPoint.h"

namespace {

std::string nameOf(const IOPtParams& p)
{
    char buf[100];
    // The text is copied into the string before buf goes out of scope. Records that cannot be
    // named must give "" and not null for this to work.
    return IOPtListFmt::buildName(buf, sizeof(buf), p);
}

IOPtParams params(uint32_t type, uint32_t freq, int fmt, int harmonic = 0, int order = 0, uint32_t f2 = 0)
{
    IOPtParams p;
    p.type = type;
    p.freq = freq;
    p.fmtUnits = fmt;
    p.harmonic = harmonic;
    p.imOrder = order;
    p.f2Freq = f2;
    return p;
}

// Parses a name through a temporary point. The spare field is set to 99 beforehand, so the later
// check for 0 proves that parseName resets the record instead of only filling parts of it.
IOPtParams parsed(const char* name, int kind = e_ptkMeas)
{
    std::unique_ptr<QTXPoint> p(createQTXPoint(name, "", kind));
    IOPtParams out;
    out.spare = 99;
    IOPtListFmt::parseName(p.get(), out);
    return out;
}

}  // namespace

TEST(IOPtListFmtTest, BuildName)
{
    struct Case {
        IOPtParams p;
        const char* name;
    };
    // Type 1 writes harmonic 0 as "Fund" and others as "H" and the number. Type 2 splits the order
    // into a sign word and a magnitude, with 0 counted as "pos", and writes F2 in whole MHz, or in
    // kHz with a "k" when it is 1 MHz or less. Types 3 to 5 ignore the frequency. An unknown type
    // or a format outside 0 to 9 gives an empty name.
    const Case cases[] = {
        {params(0, 400000, 0), "VIP_400kHz_Freq"},
        {params(1, 13560000, 0, 2), "VIP_13MHz_V_H2"},
        {params(1, 2000000, 3, 0), "VIP_2MHz_Pwr_Fund"},
        {params(2, 13560000, 1, 0, -1, 2000000), "VIP_13MHz_I_IMD_neg_1_2"},
        {params(2, 13560000, 9, 0, 0, 1000000), "VIP_13MHz_dB_IMD_pos_0_1000k"},
        {params(2, 400000, 2, 0, 3, 400000), "VIP_400kHz_Ph_IMD_pos_3_400k"},
        {params(3, 1, 0), "VIP_Transient"},
        {params(4, 1, 0), "VIP_Transient_Length"},
        {params(5, 1, 0), "VIP_Transient_Intensity"},
        {params(6, 1, 0), ""},
        {params(1, 13560000, -1), ""},
        {params(2, 13560000, 10, 0, 1, 2000000), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, nameOf(c.p));
    }
    char small[8];
    // The name is cut to 7 characters and a terminator.
    EXPECT_STREQ("VIP_400", IOPtListFmt::buildName(small, sizeof(small), params(0, 400000, 0)));
    EXPECT_EQ(nullptr, IOPtListFmt::buildName(nullptr, 100, params(0, 1, 0)));
}

TEST(IOPtListFmtTest, FreqTag)
{
    char buf[16];
    // The switch to MHz happens only above 1000000, so exactly 1 MHz is still written in kHz. The
    // division drops the remainder: 13560000 becomes 13 and 999 becomes 0.
    EXPECT_STREQ("1000kHz", IOPtListFmt::freqTag(1000000, buf));
    EXPECT_STREQ("1MHz", IOPtListFmt::freqTag(1000001, buf));
    EXPECT_STREQ("13MHz", IOPtListFmt::freqTag(13560000, buf));
    EXPECT_STREQ("0kHz", IOPtListFmt::freqTag(999, buf));
    EXPECT_STREQ("4294MHz", IOPtListFmt::freqTag(4294967295u, buf));
}

TEST(IOPtListFmtTest, ParseName)
{
    struct Case {
        const char* name;
        uint32_t type;
        int fmt, harmonic, order;
        uint32_t f2;
    };
    // H9 is limited to 5, but a number too large for 32 bits becomes 0, as in H99999999999. F2
    // follows the same rule after scaling: 4294967k is 4294967000 and fits, while 4294968k and
    // 5000 MHz do not. An unknown format code such as the lower-case "v" counts as 0, and a name
    // without the expected parts as type 0.
    const Case cases[] = {
        {"VIP_13MHz_V_H2", 1, 0, 2, 0, 0},
        {"VIP_2MHz_Pwr_Fund", 1, 3, 0, 0, 0},
        {"VIP_13MHz_I_IMD_neg_1_2", 2, 1, 0, -1, 2000000},
        {"VIP_13MHz_dB_IMD_pos_0_1000k", 2, 9, 0, 0, 1000000},
        {"VIP_13MHz_V_H9", 1, 0, 5, 0, 0},
        {"VIP_13MHz_v_H2", 1, 0, 2, 0, 0},
        {"VIP_Transient_Length", 3, 0, 0, 0, 0},
        {"VIP_13MHz_I_IMD_neg_99999999999_2", 2, 1, 0, 0, 2000000},
        {"VIP_13MHz_I_IMD_pos_1_5000", 2, 1, 0, 1, 0},
        {"VIP_13MHz_I_IMD_pos_1_4294968k", 2, 1, 0, 1, 0},
        {"VIP_13MHz_I_IMD_pos_1_4294967k", 2, 1, 0, 1, 4294967000u},
        {"VIP_13MHz_V_H99999999999", 1, 0, 0, 0, 0},
        {"single", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const IOPtParams p = parsed(c.name);
        EXPECT_EQ(c.type, p.type) << c.name;
        EXPECT_EQ(c.fmt, p.fmtUnits) << c.name;
        EXPECT_EQ(c.harmonic, p.harmonic) << c.name;
        EXPECT_EQ(c.order, p.imOrder) << c.name;
        EXPECT_EQ(c.f2, p.f2Freq) << c.name;
        // The 13MHz in a name is too coarse to recover 13560000, so the frequency is left at 0.
        // Only a frequency point supplies it, from its own value as below.
        EXPECT_EQ(0u, p.freq) << c.name;
        EXPECT_EQ(0, p.spare) << c.name;
    }
    FreqQTXPoint f("VIP_400kHz_Freq", "");
    f.setFrequency(400000);
    IOPtParams p;
    IOPtListFmt::parseName(&f, p);
    EXPECT_EQ(0u, p.type);
    EXPECT_EQ(400000u, p.freq);
}

// An F2 of exactly 1 MHz is written 1000k and read back as 1000000.
TEST(IOPtListFmtTest, F2OfOneMegahertzRoundTrips)
{
    const std::string name = nameOf(params(2, 13560000, 0, 0, 2, 1000000));
    EXPECT_EQ("VIP_13MHz_V_IMD_pos_2_1000k", name);
    EXPECT_EQ(1000000u, parsed(name.c_str()).f2Freq);
}

TEST(IOPtListFmtTest, FromPointTakesTheValuesFromThePoint)
{
    MeasQTXPoint m("VIP_13MHz_V_H2", "");
    // Contradicts the H2 in the name on purpose. The point's 7 must win, and it is not limited to
    // 5 as a parsed harmonic is.
    m.setHarmonic(7);
    m.setFundIdx(1);
    m.setActive(1);
    m.setUnits(e_unitPhase);
    IOPtParams p;
    IOPtListFmt::fromPoint(p, &m);
    EXPECT_EQ(1u, p.type);
    EXPECT_EQ(7, p.harmonic);
    EXPECT_EQ(1, p.fundIdx);
    EXPECT_EQ(1, p.active);
    EXPECT_EQ(2, p.fmtUnits);

    MeasQTXPoint im("VIP_13MHz_I_IMD_neg_1_2", "");
    im.setIMOrder(-1);
    // A unit with no format gives -1, although the name contains a valid "I". F2 is still read
    // from the name: its final 2 means 2000000.
    im.setUnits(e_unitMHz);
    IOPtListFmt::fromPoint(p, &im);
    EXPECT_EQ(2u, p.type);
    EXPECT_EQ(-1, p.imOrder);
    EXPECT_EQ(-1, p.fmtUnits);
    EXPECT_EQ(2000000u, p.f2Freq);

    FreqQTXPoint f("anything", "");
    f.setFrequency(13560000);
    f.setFundIdx(2);
    IOPtListFmt::fromPoint(p, &f);
    EXPECT_EQ(0u, p.type);
    EXPECT_EQ(13560000u, p.freq);
    EXPECT_EQ(2, p.fundIdx);

    // The type comes from the point's class here; parsing a transient name alone gives 3 for every
    // variant.
    TransientIntensityQTXPoint ti("VIP_Transient_Intensity", "");
    IOPtListFmt::fromPoint(p, &ti);
    EXPECT_EQ(5u, p.type);
    EXPECT_EQ(9, p.fmtUnits);
    TempQTXPoint t("T", "");
    IOPtListFmt::fromPoint(p, &t);
    // A point of a kind with no matching type is marked with -1, while a null point resets the
    // type to 0.
    EXPECT_EQ(static_cast<uint32_t>(-1), p.type);
    IOPtListFmt::fromPoint(p, nullptr);
    EXPECT_EQ(0u, p.type);
}

TEST(IOPtListFmtTest, ToPointAndMakePoint)
{
    IOPtParams p = params(2, 13560000, 5, 3, 9, 2000000);
    p.active = 1;
    p.fundIdx = 1;
    // The caller owns the new point, hence the unique_ptr. A fundIdx of 1 is written as the letter
    // B in its line.
    std::unique_ptr<QTXPoint> im(IOPtListFmt::makePoint("im", p));
    ASSERT_NE(nullptr, im);
    char line[QTXPoint::LINE_BUF_SIZE];
    EXPECT_STREQ("im,,Meas,B,,0,0,3,1,Zmag", im->writeLine(line, sizeof(line)));

    p = params(1, 13560000, 4, 5);
    p.active = 1;
    std::unique_ptr<QTXPoint> h5(IOPtListFmt::makePoint("h5", p));
    EXPECT_STREQ("h5,,Meas,A,,5,0,0,1,dBm", h5->writeLine(line, sizeof(line)));
    // toPoint changes the existing point in place. Besides the harmonic, the column after it
    // changes from 0 to 1.
    p.harmonic = 4;
    IOPtListFmt::toPoint(h5.get(), p);
    EXPECT_STREQ("h5,,Meas,A,,4,1,0,1,dBm", h5->writeLine(line, sizeof(line)));

    std::unique_ptr<QTXPoint> f(IOPtListFmt::makePoint("f", params(0, 400000, 0)));
    EXPECT_STREQ("f,,Freq,A,400000,,,,,MHz", f->writeLine(line, sizeof(line)));
    std::unique_ptr<QTXPoint> t(IOPtListFmt::makePoint("t", params(4, 0, 0)));
    EXPECT_EQ(e_ptkTransientLength, t->getKind());
    EXPECT_EQ(nullptr, IOPtListFmt::makePoint("", p));
    EXPECT_EQ(nullptr, IOPtListFmt::makePoint(nullptr, p));
}

TEST(IOPtListFmtTest, Mappings)
{
    // Indexed by the unit's number, so it needs an entry for each value up to e_unitNone. Several
    // units share a format, for instance 5 to 8 all give 2, and -1 marks units without one.
    const int unitsToFmt[] = {-1, 0, 1, 0, 1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 7, -1, -1, -1, 8, 9, -1};
    for (int u = 0; u <= e_unitNone; ++u) {
        EXPECT_EQ(unitsToFmt[u], IOPtListFmt::unitsToFmt(u)) << u;
    }
    for (int f = 0; f < IOPtListFmt::e_fmtLast; ++f) {
        // Since several units share a format, only this direction round-trips: the unit chosen for
        // a format must lead back to it.
        EXPECT_EQ(f, IOPtListFmt::unitsToFmt(IOPtListFmt::fmtToUnits(f)));
        EXPECT_EQ(f, IOPtListFmt::fmtFromCode(IOPT_FORMATS[f].code));
    }
    EXPECT_EQ(e_unitVrms, IOPtListFmt::fmtToUnits(-1));
    EXPECT_EQ(0, IOPtListFmt::fmtFromCode("pwr"));
    // Types 1 and 2 are both measurements and share kind 1, which is also the result for the
    // unknown type 6.
    const int kinds[] = {0, 1, 1, 3, 4, 5, 1};
    for (int t = 0; t <= 6; ++t) {
        EXPECT_EQ(kinds[t], IOPtListFmt::typeToKind(t));
    }
    // Reads digits up to the first other character and gives 0 if there are none. One past the
    // 32-bit maximum also gives 0 instead of wrapping round.
    EXPECT_EQ(12u, IOPtListFmt::leadingNumber("12k"));
    EXPECT_EQ(0u, IOPtListFmt::leadingNumber("k12"));
    EXPECT_EQ(0u, IOPtListFmt::leadingNumber("4294967296"));
    EXPECT_EQ(4294967295u, IOPtListFmt::leadingNumber("4294967295"));
}
