/*
 * Checks the termios structure that makeSerialLine fills in, without opening a device. The tests
 * start from cookedTerminal, whose flags conflict with a raw line, so a flag left over from the
 * earlier state shows up. Accepted values are checked through the resulting flags, refused ones
 * through the setting name the exception carries.
 */
#include "common/comm/SerialLineSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "common/comm/SerialPortIOExc.h"

namespace {

termios cookedTerminal()
{
    termios t{};
    t.c_iflag = ICRNL | IXON | IGNPAR | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS7 | PARENB | CSTOPB | CRTSCTS;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    return t;
}

TEST(SerialLineSettingsTest, FramesAsAsked)
{
    struct Case {
        int dataBits, parity, stopBits;
        tcflag_t expected;  // CSIZE, PARENB, PARODD, CMSPAR, CSTOPB bits
    };
    // Stop bits 1 and 2 both give CSTOPB, while 0 and 7 leave it clear. Parity 3 and 4 both use
    // CMSPAR and differ only in PARODD.
    const Case cases[] = {
        {8, 1, 0, CS8 | PARENB | PARODD}, {8, 0, 0, CS8},
        {7, 2, 2, CS7 | PARENB | CSTOPB}, {6, 3, 1, CS6 | PARENB | PARODD | CMSPAR | CSTOPB},
        {5, 4, 7, CS5 | PARENB | CMSPAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataBits * 100 + c.parity * 10 + c.stopBits);
        termios t = cookedTerminal();
        makeSerialLine(t, 115200, c.dataBits, c.parity, c.stopBits, 0);
        EXPECT_EQ(c.expected, t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB));
        EXPECT_EQ(static_cast<speed_t>(B115200), cfgetospeed(&t));
        EXPECT_EQ(0u, t.c_cflag & CRTSCTS);
        EXPECT_NE(0u, t.c_cflag & (CLOCAL | CREAD));
        // The exact match also proves that ICRNL, IXON, IGNPAR and BRKINT are gone. IGNPAR would
        // drop characters in error and BRKINT would keep a break from arriving as a mark.
        EXPECT_EQ(static_cast<tcflag_t>(PARMRK | INPCK), t.c_iflag);
        EXPECT_EQ(0u, t.c_oflag & OPOST);
        EXPECT_EQ(0u, t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
        EXPECT_EQ(1, t.c_cc[VMIN]);
        EXPECT_EQ(0, t.c_cc[VTIME]);
    }
}

TEST(SerialLineSettingsTest, HandshakeModes)
{
    // One structure goes through all three modes, so each call must also clear the flags the
    // previous mode set.
    termios t = cookedTerminal();
    makeSerialLine(t, 9600, 8, 0, 0, 1);
    EXPECT_NE(0u, t.c_cflag & CRTSCTS);
    EXPECT_EQ(0u, t.c_iflag & (IXON | IXOFF));
    makeSerialLine(t, 9600, 8, 0, 0, 2);
    EXPECT_EQ(0u, t.c_cflag & CRTSCTS);
    EXPECT_EQ(static_cast<tcflag_t>(IXON | IXOFF), t.c_iflag & (IXON | IXOFF));
    makeSerialLine(t, 9600, 8, 0, 0, 0);
    EXPECT_EQ(0u, t.c_cflag & CRTSCTS);
    EXPECT_EQ(0u, t.c_iflag & (IXON | IXOFF));
}

TEST(SerialLineSettingsTest, RefusedValuesNameTheirSetting)
{
    struct Case {
        int baud, dataBits, parity, handshake;
        const char* setting;
    };
    // Each row has a single bad value, so the expected name does not depend on the order in which
    // the settings are checked.
    const Case cases[] = {
        {1000, 8, 0, 0, "Baud"},        {14400, 8, 0, 0, "Baud"},
        {56000, 8, 0, 0, "Baud"},       {128000, 8, 0, 0, "Baud"},
        {256000, 8, 0, 0, "Baud"},      {115200, 4, 0, 0, "Data bits"},
        {115200, 9, 0, 0, "Data bits"}, {115200, 8, 5, 0, "Parity"},
        {115200, 8, -1, 0, "Parity"},   {115200, 8, 0, 3, "Handshake (Flow Control)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " " + c.setting);
        termios t = cookedTerminal();
        try {
            makeSerialLine(t, c.baud, c.dataBits, c.parity, 0, c.handshake);
            FAIL() << "accepted";
        } catch (const InvalidParamSerialPortIOExc& e) {
            EXPECT_STREQ(c.setting, e.getMessage());
        }
    }
    const int accepted[] = {110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (const int baud : accepted) {
        termios t = cookedTerminal();
        EXPECT_NO_THROW(makeSerialLine(t, baud, 8, 0, 0, 0)) << baud;
    }
}

}  // namespace
