/*
 * Checks the I/O exception classes: the message each kind builds, the cut at 255 characters, the
 * numbers an overflow carries, and which handler catches which kind. Messages are compared through
 * a table of IOExc values. The catch order is tested with a helper that throws inside a chain of
 * handlers going from derived to base.
 */
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/io/IOExc.h"

namespace {

// exc is held by value as an IOExc, so a derived exception keeps just its base part here, and the
// message has to be available from that part.
struct IOExcMessageCase {
    const char* name;
    IOExc exc;
    std::string expected;
};

TEST(IOExcTest, MessagesOfEveryKind)
{
    // Text and errno are joined by ": ", but with null text the separator goes too and the errno
    // text stands alone. Expected errno texts come from strerror at run time, since their wording
    // depends on the platform.
    const IOExcMessageCase cases[] = {
        {"text", IOExc("settings.prop"), "settings.prop"},
        {"null text", IOExc(static_cast<const char*>(nullptr)), ""},
        {"errno", IOExc(ENOENT), std::strerror(ENOENT)},
        {"text and errno", IOExc("open /x/y", EACCES), std::string("open /x/y: ") + std::strerror(EACCES)},
        {"null text and errno", IOExc(nullptr, EACCES), std::strerror(EACCES)},
        {"eof", EOFIOExc("arc.bin"), "arc.bin"},
        {"already open", IOStreamAlreadyOpenExc(), "I/O stream already open."},
        {"closed", IOStreamClosedExc(), "I/O stream closed."},
        {"file name", InvalidFilenameIOExc("C:/data/x.csv"), "C:/data/x.csv"},
        {"empty file name", InvalidFilenameIOExc(""), "Empty filename"},
        {"null file name", InvalidFilenameIOExc(nullptr), "Empty filename"},
        {"timeout", TimeoutIOExc("Communication timeout."), "Communication timeout."},
        {"fifo overflow", FIFOOverIOExc(4096, 12), ""},
    };
    for (const IOExcMessageCase& c : cases)
        EXPECT_EQ(c.expected, c.exc.getMessage()) << c.name;
}

TEST(IOExcTest, LongMessagesAreCutTo255Characters)
{
    const std::string name(300, 'n');
    EXPECT_EQ(name.substr(0, 255), InvalidFilenameIOExc(name.c_str()).getMessage());
    // The name fills all 255 characters by itself, so the separator and the errno text are cut off
    // completely.
    EXPECT_EQ(name.substr(0, 255), IOExc(name.c_str(), ENOENT).getMessage());
}

TEST(IOExcTest, FIFOOverflowCarriesCapacityAndLostBytes)
{
    try {
        throw FIFOOverIOExc(4096, 12);
    } catch (const FIFOOverIOExc& e) {
        // A copy must keep both numbers, as an exception may be copied while it is thrown or
        // caught by value.
        FIFOOverIOExc copy(e);
        EXPECT_EQ(4096, copy.getCapacity());
        EXPECT_EQ(12, copy.getBytesLost());
    }
}

// The link's listener catches the closed and overflow kinds before IOExc, and IOExc before Exc.
TEST(IOExcTest, KindsAreCaughtThroughTheirBases)
{
    // Handlers are tried from top to bottom, so the derived kinds must stand before IOExc; below
    // it they would be reported as "io". "none" would mean that nothing was thrown.
    auto caughtAs = [](auto thrower) -> std::string {
        try {
            thrower();
        } catch (const IOStreamClosedExc&) {
            return "closed";
        } catch (const FIFOOverIOExc&) {
            return "overflow";
        } catch (const IOExc&) {
            return "io";
        } catch (const Exc&) {
            return "exc";
        }
        return "none";
    };
    EXPECT_EQ("closed", caughtAs([] { throw IOStreamClosedExc(); }));
    EXPECT_EQ("overflow", caughtAs([] { throw FIFOOverIOExc(1, 1); }));
    // The kinds without a handler of their own end up in the IOExc one, and a plain Exc passes it
    // by.
    EXPECT_EQ("io", caughtAs([] { throw TimeoutIOExc("t"); }));
    EXPECT_EQ("io", caughtAs([] { throw EOFIOExc("e"); }));
    EXPECT_EQ("io", caughtAs([] { throw InvalidFilenameIOExc(""); }));
    EXPECT_EQ("io", caughtAs([] { throw IOStreamAlreadyOpenExc(); }));
    EXPECT_EQ("exc", caughtAs([] { throw Exc("x"); }));
}

}  // namespace
