/*
 * Checks three option records against a temporary registry: the connection settings, the table of
 * running instances and a per-instance flag. A test sets values through a record or straight into
 * the registry, then reads them back through a second record or by raw section and name, so both
 * directions are pinned. The default host comes from a resolver that the fixture replaces, which
 * makes the result independent of the machine. The instance number must be set before a record is
 * made, because it becomes the prefix of the section.
 */
#include "qtx2gui/source/regopts/AppInstanceOpts.h"
#include "qtx2gui/source/regopts/AppOpts.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "support/LoopbackName.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "qtxcomm/regopts/RegOptsTestUtil.h"

namespace {

// Counts the calls to both resolvers below. The fixture sets it to 0 for each test, since a global
// would otherwise carry its count into the next one.
int g_resolverCalls = 0;

std::string namedResolver()
{
    ++g_resolverCalls;
    return "qtxhost.test";
}

// Counts before it throws, so a failed lookup is seen as a call too.
std::string failingResolver()
{
    ++g_resolverCalls;
    throw std::runtime_error("no resolver");
}

// The base class has put the temporary profile in place before this constructor runs, and takes it
// away only after this destructor has finished.
class ConnectionOptsTest : public ProfileTest {
protected:
    ConnectionOptsTest()
    {
        g_resolverCalls = 0;
        loopbackname::setResolver(namedResolver);
    }
    ~ConnectionOptsTest() override { loopbackname::setResolver(nullptr); }
};

}  // namespace

TEST_F(ConnectionOptsTest, FirstStartGivesTheDefaults)
{
    AppInstanceOpts instances;
    EXPECT_EQ(0, instances.getAppInstancesCode());
    AppOpts app;
    EXPECT_EQ(0, app.loadIsTL());
    EXPECT_FALSE(app.isTL());

    ConnectionOpts conn;
    conn.load();
    EXPECT_EQ(0, conn.getConnType());
    EXPECT_EQ("qtxhost.test", conn.getTCPIPHost());
    EXPECT_EQ(10050, conn.getTCPIPPort());
    EXPECT_EQ(1, conn.getCommPort());
    EXPECT_EQ("COM1", conn.getCommPortName());
    EXPECT_EQ(1, conn.getReconnect());
    EXPECT_EQ(10, conn.getTimeInterval());
    // Loading defaults must not write them: the section still has no value names after load().
    EXPECT_TRUE(storedNames(section("ConnOpts")).empty());
}

TEST_F(ConnectionOptsTest, TheHostDefaultFallsBackToTheLoopbackAddressAndAStoredHostIsKept)
{
    loopbackname::setResolver(failingResolver);
    ConnectionOpts conn;
    conn.load();
    EXPECT_EQ("127.0.0.1", conn.getTCPIPHost());

    putText(section("ConnOpts"), "TCPIPHost", "10.1.2.3");
    // The first load has already called the resolver, so the count starts again. A 0 afterwards
    // shows that a stored host spares the lookup altogether.
    g_resolverCalls = 0;
    conn.load();
    EXPECT_EQ("10.1.2.3", conn.getTCPIPHost());
    EXPECT_EQ(0, g_resolverCalls);
}

TEST_F(ConnectionOptsTest, RoundTripUsesTheSectionsAndNames)
{
    setInstanceNum(2);
    ConnectionOpts conn;
    conn.setConnType(1);
    conn.setTCPIP("receiver.lab", 10051);
    conn.setCommPort(12);
    conn.setReconnect(0);
    conn.setTimeInterval(30);
    ASSERT_TRUE(conn.save());
    EXPECT_EQ(sorted({"CommPort", "ConnType", "Reconnect", "TCPIPHost", "TCPIPPort", "TimeInterval"}),
              storedNames("2\\ConnOpts"));
    EXPECT_EQ(1, storedInt("2\\ConnOpts", "ConnType"));
    EXPECT_EQ("receiver.lab", storedText("2\\ConnOpts", "TCPIPHost"));
    EXPECT_EQ(10051, storedInt("2\\ConnOpts", "TCPIPPort"));
    EXPECT_EQ(12, storedInt("2\\ConnOpts", "CommPort"));
    EXPECT_EQ(0, storedInt("2\\ConnOpts", "Reconnect"));
    EXPECT_EQ(30, storedInt("2\\ConnOpts", "TimeInterval"));

    ConnectionOpts loaded;
    loaded.load();
    EXPECT_EQ(1, loaded.getConnType());
    EXPECT_EQ("receiver.lab", loaded.getTCPIPHost());
    EXPECT_EQ(10051, loaded.getTCPIPPort());
    EXPECT_EQ("COM12", loaded.getCommPortName());
    EXPECT_EQ(0, loaded.getReconnect());
    EXPECT_EQ(30, loaded.getTimeInterval());

    ConnectionOpts copied(loaded);
    EXPECT_EQ("receiver.lab", copied.getTCPIPHost());
    EXPECT_EQ(30, copied.getTimeInterval());
    // Copying a record onto itself must leave its values as they were.
    copied.copy(copied);
    EXPECT_EQ(12, copied.getCommPort());

    // Another instance keeps its own section.
    setInstanceNum(0);
    // Reads "0\ConnOpts", which is empty, so the port is the default 10050 and not the 10051 saved
    // for instance 2.
    ConnectionOpts other;
    other.load();
    EXPECT_EQ(10050, other.getTCPIPPort());
}

TEST_F(ConnectionOptsTest, TheInstanceTableIsSharedAndTheToolLinkFlagIsPerInstance)
{
    setInstanceNum(3);
    AppInstanceOpts instances;
    EXPECT_EQ("AppInstanceOpts", instances.getSection());
    // Instance 3 is current, yet the table goes to a section without the "3\" prefix, where the
    // other instances find it.
    ASSERT_TRUE(instances.setAppInstancesCode(0x9));
    EXPECT_EQ(0x9, storedInt("AppInstanceOpts", "AppInstancesCode"));

    AppOpts app;
    app.setIsTL(true);
    ASSERT_TRUE(app.saveIsTL());
    EXPECT_EQ(1, storedInt("3\\AppOpts", "IsTL"));
    const std::optional<RegKey> appKey = store_.readKey(profile_.appKey());
    std::vector<std::string> keys;
    for (const auto& entry : appKey->subKeys()) {
        keys.push_back(entry.second->name());
    }
    // Exactly two keys below the application key: the flag sits under "3", the table beside it.
    EXPECT_EQ(sorted({"3", "AppInstanceOpts"}), sorted(keys));

    // loadIsTL() hands back the stored number unchanged, here 5, while isTL() takes it as true.
    putInt("3\\AppOpts", "IsTL", 5);
    AppOpts loaded;
    EXPECT_EQ(5, loaded.loadIsTL());
    EXPECT_TRUE(loaded.isTL());

    setInstanceNum(0);
    AppInstanceOpts zero;
    EXPECT_EQ(0x9, zero.getAppInstancesCode());
    AppOpts zeroApp;
    EXPECT_EQ(0, zeroApp.loadIsTL());
}
