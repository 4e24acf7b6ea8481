/*
 * Checks how a QTXIOPtList stores points, how it converts to and from an IOPointListObj, and how
 * it is generated from a StdCfgObj. The tests mostly compare whole text lines: linesOf writes
 * every point of a list as a line, so one comparison covers order, names and fields together. The
 * configuration tests build StdFundamental records with fundamental() and check the generated
 * lines or their count against a capacity.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libpnp/source/IOPointListObj.h"
#include "libpnp/source/QTXIOPtList.h"
#include "qtx/source/StdCfgObj.h"

namespace {

// The one buffer is reused for each point, which works because emplace_back copies the text into a
// string before the next writeLine overwrites it.
std::vector<std::string> linesOf(const QTXIOPtList& list)
{
    std::vector<std::string> out;
    char buf[QTXPoint::LINE_BUF_SIZE];
    for (int i = 0; i < list.getCount(); ++i) {
        out.emplace_back(list.getPoint(i)->writeLine(buf, sizeof(buf)));
    }
    return out;
}

StdFundamental fundamental(uint32_t freq, uint16_t harmSel, uint8_t imf2, uint8_t imSel)
{
    StdFundamental f;
    f.Freq = freq;
    f.HarmSel = harmSel;
    f.IMF2 = imf2;
    f.IMSel = imSel;
    return f;
}

}  // namespace

TEST(QTXIOPtListTest, CapacityInsertAndCounters)
{
    QTXIOPtList list(3);
    EXPECT_FALSE(list.isModified());
    TransientLengthQTXPoint len("len", "");
    MeasQTXPoint meas("m", "");
    TransientQTXPoint tr("t", "");
    EXPECT_TRUE(list.addPoint(&meas));
    EXPECT_TRUE(list.isModified());
    EXPECT_TRUE(list.insertPoint(&len, 1));  // at the count: appends
    // The list holds two points here, so index 2 would still append, while index 3 would leave a
    // gap and is refused.
    EXPECT_FALSE(list.insertPoint(&tr, 3));  // count + 1
    EXPECT_TRUE(list.insertPoint(&tr, 0));
    EXPECT_FALSE(list.addPoint(&meas));  // full
    EXPECT_EQ(3, list.getCount());
    EXPECT_STREQ("t", list.getPoint(0)->getName());
    EXPECT_STREQ("len", list.getPoint(2)->getName());
    EXPECT_NE(&len, list.getPoint(2));  // a copy; the caller keeps its point
    EXPECT_EQ(1, list.getTransientCount());
    EXPECT_EQ(1, list.getTransientLengthCount());
    EXPECT_TRUE(list.removePoint(2));
    EXPECT_EQ(1, list.getTransientCount());
    EXPECT_EQ(0, list.getTransientLengthCount());
    EXPECT_FALSE(list.removePoint(2));
    EXPECT_EQ(nullptr, list.getPoint(2));
    list.setModified(false);
    // A new capacity empties the list, even though one of the two remaining points would fit, and
    // it marks the list as modified.
    list.setCapacity(1);
    EXPECT_EQ(0, list.getCount());
    EXPECT_EQ(0, list.getTransientCount());
    EXPECT_TRUE(list.isModified());
    EXPECT_EQ(1, list.getCapacity());
}

TEST(QTXIOPtListTest, ToObjThenFromObjKeepsThePoints)
{
    QTXIOPtList list(100);
    list.setName("Probe");
    const char* lines[] = {"F,,Freq,A,0,,,,,MHz",         "M,d,Meas,B,,2,1,0,3,Irms",
                           "T,,Temp,OUT,,,,,,F",          "X,,Transient",
                           "L,,TransientLength,,,,,,,us", "I,,TransientIntensity,,,,,dB"};
    for (const char* line : lines) {
        std::unique_ptr<QTXPoint> p(parsePointLine(line));
        ASSERT_TRUE(list.addPoint(p.get()));
    }
    IOPointListObj obj;
    obj.addLine("stale");
    // toObj replaces what the object held: the count below is 6, not 7, so the "stale" line is
    // gone.
    list.toObj(obj);
    EXPECT_EQ("Probe", obj.name());
    EXPECT_EQ(6, obj.getCount());

    // A line that does not parse is skipped when the list is built, so the list still reads back
    // as the six original lines.
    obj.addLine("not a point");
    QTXIOPtList back(obj, 100);
    EXPECT_FALSE(back.isModified());
    EXPECT_EQ(0, back.getInstID());
    EXPECT_STREQ("Probe", back.getName());
    EXPECT_EQ(std::vector<std::string>(std::begin(lines), std::end(lines)), linesOf(back));
    EXPECT_EQ(1, back.getTransientIntensityCount());

    // With room for 2, the constructor keeps the first points and drops the rest without failing.
    QTXIOPtList small(obj, 2);
    EXPECT_EQ(2, small.getCount());
}

TEST(QTXIOPtListTest, FromStdCfgOneFundamental)
{
    StdCfgObj cfg;
    cfg.setNumFundamentals(0);
    // The selection 0x7 has three bits set, giving Fund, H1 and H2. With one frequency point and
    // three quantities (V, I, Ph), that makes 1 + 3 * 3 = 10 lines.
    cfg.addFundamental(fundamental(13560000, 0x7, 0, 0));
    QTXIOPtList list(cfg, 100);
    EXPECT_TRUE(list.isFromCfg());
    EXPECT_FALSE(list.isModified());
    const std::vector<std::string> expected = {
        "VIP_13MHz_Freq,,Freq,A,0,,,,,MHz",       "VIP_13MHz_V_Fund,,Meas,A,,0,0,0,1,Vrms",
        "VIP_13MHz_V_H1,,Meas,A,,1,0,0,1,Vrms",   "VIP_13MHz_V_H2,,Meas,A,,2,0,0,1,Vrms",
        "VIP_13MHz_I_Fund,,Meas,A,,0,0,0,1,Irms", "VIP_13MHz_I_H1,,Meas,A,,1,0,0,1,Irms",
        "VIP_13MHz_I_H2,,Meas,A,,2,0,0,1,Irms",   "VIP_13MHz_Ph_Fund,,Meas,A,,0,0,0,1,Phase",
        "VIP_13MHz_Ph_H1,,Meas,A,,1,0,0,1,Phase", "VIP_13MHz_Ph_H2,,Meas,A,,2,0,0,1,Phase",
    };
    EXPECT_EQ(expected, linesOf(list));
}

TEST(QTXIOPtListTest, FromStdCfgFullConfigurationKeepsTheFirstHundred)
{
    StdCfgObj cfg;
    cfg.setNumFundamentals(0);
    cfg.addFundamental(fundamental(13560000, 0x1F, 2, 3));
    cfg.addFundamental(fundamental(2000000, 0x1F, 3, 3));
    cfg.addFundamental(fundamental(400000, 0x1F, 1, 3));
    // The full set is 3 frequency points plus 3 quantities * 3 fundamentals * (5 harmonics + 6
    // product orders) = 102, so a capacity of 100 cuts off two.
    QTXIOPtList list(cfg, 100);
    ASSERT_EQ(100, list.getCount());
    const std::vector<std::string> lines = linesOf(list);
    EXPECT_EQ("VIP_400kHz_Freq,,Freq,C,0,,,,,MHz", lines[2]);
    // Indexes 0 to 2 are the frequency points and 3 to 7 the five harmonics of the first
    // fundamental in V, so its products begin at index 8 with order -3.
    EXPECT_EQ("VIP_13MHz_V_IMD_neg_3_2,,Meas,A,,0,0,-3,1,Vrms", lines[3 + 5]);
    // The third fundamental in Phase ends with orders -3..1; 2 and 3 are dropped.
    EXPECT_EQ("VIP_400kHz_Ph_IMD_pos_1_13,,Meas,C,,0,0,1,1,Phase", lines[99]);

    QTXIOPtList big(cfg, 200);
    EXPECT_EQ(102, big.getCount());
}

TEST(QTXIOPtListTest, FromStdCfgPartnerOutsideOneToThreeGivesNoProducts)
{
    for (uint8_t imf2 : {0, 4}) {
        StdCfgObj cfg;
        cfg.setNumFundamentals(0);
        cfg.addFundamental(fundamental(13560000, 0x1, imf2, 3));
        QTXIOPtList list(cfg, 100);
        EXPECT_EQ(4, list.getCount()) << static_cast<int>(imf2);
    }
}
