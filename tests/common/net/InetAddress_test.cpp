/*
 * Exercises address objects from three sides: filled by setters, resolved from names, and built
 * from raw bytes. Setters ignore unusable input and keep the earlier value, while the lookups
 * answer such input with UnknownHostExc. SocketAddress is checked on top of that, since it
 * resolves a host name and pairs the result with a port. The name tests depend on the machine's
 * resolver, so they ask only for a non-empty host name.
 */
#include "common/net/InetAddress.h"

#include <gtest/gtest.h>

#include <string>

#include "common/io/IOExc.h"
#include "common/net/UnknownHostExc.h"

namespace {

TEST(InetAddressTest, DefaultBuiltAddressIsEmpty)
{
    const InetAddress address;
    EXPECT_STREQ("", address.getHostName());
    EXPECT_EQ(0, address.getAddressLength());
    EXPECT_STREQ("0.0.0.0", address.getHostAddress());
}

TEST(InetAddressTest, SettersKeepBoundsAndIgnoreBadInput)
{
    InetAddress address;
    // 300 characters are cut to 255, and the null that follows leaves those 255 in place.
    const std::string longName(300, 'h');
    address.setHostName(longName.c_str());
    EXPECT_EQ(longName.substr(0, 255), std::string(address.getHostName()));
    address.setHostName(nullptr);
    EXPECT_EQ(255u, std::string(address.getHostName()).size());

    // Nine bytes are too many for an address. That call and the null one must both leave the four
    // bytes set before them.
    const unsigned char bytes[9] = {192, 168, 10, 200, 1, 2, 3, 4, 5};
    address.setAddress(bytes, 4);
    EXPECT_EQ(4, address.getAddressLength());
    EXPECT_STREQ("192.168.10.200", address.getHostAddress());
    address.setAddress(bytes, 9);
    address.setAddress(nullptr, 4);
    EXPECT_EQ(4, address.getAddressLength());
    EXPECT_STREQ("192.168.10.200", address.getHostAddress());

    InetAddress copy(address);
    EXPECT_EQ(std::string(address.getHostName()), std::string(copy.getHostName()));
    EXPECT_STREQ("192.168.10.200", copy.getHostAddress());
    // Assigning an object to itself must not wipe the bytes it is about to copy.
    copy.assign(copy);
    EXPECT_STREQ("192.168.10.200", copy.getHostAddress());
}

TEST(InetAddressTest, ResolvesNamesAndLoopback)
{
    // The lookup has to give the four-byte IPv4 loopback, also on a machine that knows localhost
    // by an IPv6 address.
    const InetAddress byName = InetAddress::getByName("localhost");
    EXPECT_STREQ("127.0.0.1", byName.getHostAddress());
    EXPECT_EQ(4, byName.getAddressLength());
    EXPECT_STRNE("", byName.getHostName());

    const InetAddress local = InetAddress::getLocalHost();
    EXPECT_STREQ("127.0.0.1", local.getHostAddress());
    EXPECT_STRNE("", local.getHostName());

    // This prints the same text as a default-built address but has length 4 instead of 0, so the
    // length tells the two apart.
    const InetAddress any = InetAddress::getAnyAddress();
    EXPECT_STREQ("0.0.0.0", any.getHostAddress());
    EXPECT_EQ(4, any.getAddressLength());
    EXPECT_STREQ("", any.getHostName());
}

// An instrument on a network without reverse entries is reached by its dotted address.
TEST(InetAddressTest, DottedAddressWithoutReverseEntryKeepsItsText)
{
    const InetAddress address = InetAddress::getByName("192.0.2.44");
    EXPECT_STREQ("192.0.2.44", address.getHostAddress());
    EXPECT_EQ(4, address.getAddressLength());
    EXPECT_STRNE("", address.getHostName());
}

TEST(InetAddressTest, UnknownNamesThrowUnknownHostExc)
{
    struct Case {
        const char* name;
        const char* message;
    };
    // The message is the name that was looked up; a null name gives an empty message.
    const Case cases[] = {
        {nullptr, ""},
        {"nohost.invalid", "nohost.invalid"},
        {"no such host", "no such host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            InetAddress::getByName(c.name);
            FAIL() << "no exception";
        } catch (const IOExc&) {
            // This handler stands first so that it would catch the exception if UnknownHostExc
            // were ever derived from IOExc.
            FAIL() << "UnknownHostExc must not be an IOExc";
        } catch (const UnknownHostExc& e) {
            EXPECT_STREQ(c.message, e.getMessage());
        }
    }
    EXPECT_THROW(SocketAddress("nohost.invalid", 10050), UnknownHostExc);
}

TEST(InetAddressTest, GetByAddressRefusesBadInput)
{
    const unsigned char nine[9] = {};
    try {
        InetAddress::getByAddress(nine, 9);
        FAIL() << "no exception";
    } catch (const UnknownHostExc& e) {
        EXPECT_STREQ("", e.getMessage());
    }
    EXPECT_THROW(InetAddress::getByAddress(nullptr, 4), UnknownHostExc);

    const unsigned char loopback[4] = {127, 0, 0, 1};
    const InetAddress address = InetAddress::getByAddress(loopback, 4);
    EXPECT_STREQ("127.0.0.1", address.getHostAddress());
    EXPECT_STRNE("", address.getHostName());
}

TEST(SocketAddressTest, HoldsAddressAndPort)
{
    const SocketAddress resolved("localhost", 10050);
    EXPECT_EQ(10050, resolved.getPort());
    EXPECT_STREQ("127.0.0.1", resolved.getInetAddress().getHostAddress());

    SocketAddress copy;
    copy = resolved;
    EXPECT_EQ(10050, copy.getPort());
    EXPECT_STREQ(resolved.getHostName(), copy.getHostName());

    // Unlike getByName, which throws on null, a null host here keeps the port and leaves the
    // address empty.
    const SocketAddress unnamed(nullptr, 7);
    EXPECT_EQ(7, unnamed.getPort());
    EXPECT_EQ(0, unnamed.getInetAddress().getAddressLength());
}

}  // namespace
