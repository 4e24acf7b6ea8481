/*
 * Checks the name handling shared by sensor points and the factory that maps a type number to a
 * concrete point. Each created point is inspected through the base class for its type and name,
 * and some are cast to their own class to read the starting value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "libpnp/source/SensorPoint.h"

TEST(SensorPointTest, NameKeepsNinetyNineCharactersAndNullLeavesIt)
{
    const std::string longName(150, 'n');
    FloatPoint p(longName.c_str());
    EXPECT_EQ(std::string(99, 'n'), p.getName());
    // A null name is ignored rather than clearing the name.
    p.setName(nullptr);
    EXPECT_EQ(std::string(99, 'n'), p.getName());
    p.setName("T1");
    EXPECT_STREQ("T1", p.getName());
    EXPECT_STREQ("", IntPoint().getName());
}

TEST(SensorPointTest, FactoryMakesEachTypeWithItsInitialValue)
{
    struct Case {
        int type;
        int expectType;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}}) {
        std::unique_ptr<SensorPoint> p(createSensorPoint(c.type, "s"));
        ASSERT_NE(nullptr, p) << c.type;
        EXPECT_EQ(c.expectType, p->getSensorType());
        EXPECT_STREQ("s", p->getName());
    }
    std::unique_ptr<SensorPoint> alarm(createSensorPoint(2, "a"));
    // An alarm starts at -1, unlike the float, which starts at 0.
    EXPECT_EQ(-1, dynamic_cast<AlarmPoint&>(*alarm).getValue());
    std::unique_ptr<SensorPoint> f(createSensorPoint(0, "f"));
    EXPECT_EQ(0.0f, dynamic_cast<FloatPoint&>(*f).getValue());
    std::unique_ptr<SensorPoint> s(createSensorPoint(4, "t"));
    EXPECT_STREQ("", dynamic_cast<StringPoint&>(*s).getValue());
    // Types 0 to 4 exist, and a number on either side of that range gives null.
    EXPECT_EQ(nullptr, createSensorPoint(5, "x"));
    EXPECT_EQ(nullptr, createSensorPoint(-1, "x"));
}
