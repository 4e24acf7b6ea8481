// Starting and stopping the host, many clients at once, and the serial path over a
// pseudo-terminal.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/comm/SerialPort.h"
#include "common/util/Exc.h"
#include "tools/qtx2host/HostFixture.h"

namespace {

using LifecycleTest = HostTest;

// Tries to start a second host with the given options and returns the message of the Exc it
// throws, or "started" when it throws none, so that a missing failure shows up as a text mismatch.
// A failed start must also leave the host not running.
std::string startError(StandInHostOptions opts)
{
    StandInHost host(std::move(opts));
    try {
        host.start();
    } catch (const Exc& e) {
        EXPECT_FALSE(host.isRunning());
        return e.getMessage();
    }
    return "started";
}

TEST_F(LifecycleTest, StartFailuresSayWhatFailed)
{
    // The fixture's host already listens on this port, so the second host's bind is refused by the
    // system.
    StandInHostOptions busy;
    busy.port = host_->port();
    EXPECT_EQ("qtx2host: cannot listen on 127.0.0.1:" + std::to_string(host_->port()) +
                  ": Address already in use",
              startError(busy));

    // Port 0 keeps TCP from failing, which leaves the name as the one cause: 0 lies just below the
    // range 1 to 255.
    StandInHostOptions badName;
    badName.port = 0;
    badName.servePty = true;
    badName.comName = "COM0";
    EXPECT_EQ("qtx2host: invalid COM port name 'COM0' (COM1 to COM255)", startError(badName));

    StandInHostOptions nothing;
    nothing.serveTcp = false;
    EXPECT_EQ("qtx2host: nothing to serve (neither TCP nor a pseudo-terminal)", startError(nothing));

    // A second start on a running host throws but must not disturb the service already there.
    EXPECT_THROW(host_->start(), Exc);
    EXPECT_TRUE(host_->isRunning());
}

TEST_F(LifecycleTest, StopWithClientsConnectedReturnsAndClosesThem)
{
    std::vector<std::unique_ptr<RawLink>> links;
    for (int i = 0; i < 3; ++i) {
        links.push_back(connect());
        ASSERT_NE(0, links.back()->logIn());
    }
    // One client in the middle of a command that never gets its reply, one mid-packet.
    host_->stallNext();
    // The stall cue swallows this command, so the client is still owed a reply when the host
    // stops.
    links[0]->send(makePacket({2, 0, 4, 2, 1, 0}));
    // The length field announces 0x40 = 64 bytes but only one follows, so the host holds an
    // unfinished packet that does not count as received.
    links[1]->send({0x00, 0x40, 0x02});
    // Three log-ins of three packets each make 9, and the stalled command is the tenth. Waiting
    // for it makes sure that stop() comes after the command has arrived.
    ASSERT_TRUE(host_->waitForPacketCount(10, RawLink::WAIT_MS));

    host_->stop();
    EXPECT_FALSE(host_->isRunning());
    for (auto& link : links) {
        EXPECT_TRUE(link->readsEnd());
    }
    host_->stop();  // idempotent

    // It starts again and serves.
    host_->start();
    // connect() asks for the port again, which matters because a restart on port 0 may get another
    // one.
    auto again = connect();
    EXPECT_NE(0, again->logIn());
}

TEST_F(LifecycleTest, ConcurrentClientsEachGetTheirOwnAnswers)
{
    constexpr int clients = 6;
    constexpr int rounds = 40;
    std::atomic<int> failures{0};
    // Each thread writes only its own element and the vector is read after the joins, so no lock
    // is needed.
    std::vector<uint8_t> insts(clients, 0);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            RawLink link(RawLink::connectTcp(host_->port()));
            MCT_Identity id = guiIdentity();
            // A name of its own per client makes a reply that went to the wrong link visible.
            std::snprintf(id.name, sizeof(id.name), "client %d", c);
            const uint8_t inst = link.logIn(MCT_Connection{26000, 1000, 0, 0, 0, 0, 0, 0}, id);
            insts[static_cast<size_t>(c)] = inst;
            for (int r = 0; r < rounds; ++r) {
                // Each client reads its own identity back (instance 2 is per link).
                const Bytes reply = link.transact(makePacket({2, inst, 1, 2, 2, e_mcidentName}));
                // The text starts after 2 length and 6 header bytes; the 3 bytes cut at the end
                // are its terminating zero and the check word.
                const std::string name(reply.begin() + 8, reply.end() - 3);
                if (name != id.name || link.hostIdentity(inst).build != StandInHost::HOST_BUILD) {
                    ++failures;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(0, failures.load());
    std::sort(insts.begin(), insts.end());
    // Once sorted, equal instances would be neighbours, and a failed log-in's 0 would come first.
    EXPECT_EQ(insts.end(), std::adjacent_find(insts.begin(), insts.end()));
    EXPECT_NE(0, insts.front());
    // Each client sends 3 log-in packets and 2 per round, the name and the host identity: 6 * (3 +
    // 2 * 40) = 498.
    EXPECT_EQ(static_cast<uint64_t>(clients * (3 + 2 * rounds)), host_->packetCount());
}

TEST_F(LifecycleTest, RecordKeepsTheNewestPackets)
{
    // The record size is an option given at construction, so the fixture's host is replaced;
    // TearDown stops the new one.
    host_->stop();
    StandInHostOptions opts = ephemeral();
    opts.recordSize = 2;
    host_ = std::make_unique<StandInHost>(opts);
    host_->start();
    auto link = connect();
    const uint8_t inst = link->logIn();
    const std::vector<HostPacketRecord> seen = host_->received();
    ASSERT_EQ(2u, seen.size());
    // Of the three log-in packets the create instance was pushed out. Byte 4 is the service and
    // byte 5 the class, after the length, type and connection instance.
    EXPECT_EQ(0x05, seen[0].bytes[4]);  // the two object copies
    EXPECT_EQ(0x02, seen[1].bytes[5]);  // the identity's
    EXPECT_EQ(inst, seen[1].bytes[3]);
    // The count covers dropped packets too, unlike the record.
    EXPECT_EQ(3u, host_->packetCount());
    host_->clearReceived();
    EXPECT_TRUE(host_->received().empty());
}

// The serial path: a pseudo-terminal, reachable through a COMn link under a private
// configuration folder.
class PtyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it can't be a string literal pointer.
        char tmpl[] = "/tmp/qtx2host-test-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(tmpl));
        config_ = tmpl;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Unset and empty are different states of the variable, so TearDown needs the flag to
        // restore the right one. The value is copied because setenv may invalidate the pointer.
        hadConfig_ = old != nullptr;
        oldConfig_ = hadConfig_ ? old : "";
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        StandInHostOptions opts;
        opts.port = 0;
        opts.servePty = true;
        opts.comName = "COM7";
        host_ = std::make_unique<StandInHost>(opts);
        // The variable must be set before this, as the host puts its COM7 link below that folder.
        host_->start();
    }

    void TearDown() override
    {
        // The host stops first, while its configuration folder still exists.
        host_->stop();
        if (hadConfig_) {
            ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        std::filesystem::remove_all(config_);
    }

    std::string linkPath() const { return config_ + "/qtx2gui/ports/COM7"; }

    // Gives an empty string instead of throwing when the path is no link, so the comparison fails
    // with a readable message.
    static std::string linkTarget(const std::string& path)
    {
        std::error_code ec;
        return std::filesystem::read_symlink(path, ec).string();
    }

    // Asks the host for the path each time, since a drop may change it. O_NOCTTY keeps the
    // terminal from becoming the test process's controlling one, and the false makes RawLink use
    // write(), as send() works on sockets only.
    std::unique_ptr<RawLink> openSlave()
    {
        const int fd = ::open(host_->ptyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        return std::make_unique<RawLink>(fd, false);
    }

    std::string config_;
    bool hadConfig_ = false;
    std::string oldConfig_;
    std::unique_ptr<StandInHost> host_;
};

TEST_F(PtyTest, ServesTheProtocolOnThePseudoTerminal)
{
    ASSERT_FALSE(host_->ptyPath().empty());
    EXPECT_EQ(linkPath(), host_->comLinkPath());
    EXPECT_EQ(host_->ptyPath(), linkTarget(linkPath()));

    auto slave = openSlave();
    const uint8_t inst = slave->logIn();
    EXPECT_NE(0, inst);
    // Class 13 and instance 10 are carriage return and line feed, which a terminal not in raw mode
    // could alter in either direction; the NAK echoes both.
    EXPECT_STREQ("QTX2Host", slave->hostIdentity(inst).name);
    // Bytes that a terminal would translate pass unchanged.
    EXPECT_EQ(makePacket({0, 0, 4, 13, 10, 0}, {e_mcerrUnknownClass}),
              slave->transact(makePacket({2, 0, 4, 13, 10, 0})));

    // A client that closes the terminal without logging out is gone; the next one logs in anew.
    slave->close();
    auto next = openSlave();
    const uint8_t second = next->logIn();
    EXPECT_NE(0, second);
    EXPECT_NE(inst, second);
    ASSERT_EQ(1u, host_->sessions().size());
    EXPECT_TRUE(host_->sessions()[0].pty);
    EXPECT_EQ(second, host_->sessions()[0].connInst);
    // The session on the terminal is listed by sessions() but not included in this count.
    EXPECT_EQ(0, host_->connectionCount());

    host_->stop();
    EXPECT_FALSE(std::filesystem::is_symlink(linkPath()));
}

TEST_F(PtyTest, DropHangsUpAndServesAFreshTerminal)
{
    // After a drop the old descriptor only reports the end, so the client has to open the terminal
    // anew.
    auto slave = openSlave();
    ASSERT_NE(0, slave->logIn());
    host_->dropNow();
    EXPECT_TRUE(slave->readsEnd());
    // The COM link follows the new terminal (whose path may be the old one's, reused).
    EXPECT_EQ(host_->ptyPath(), linkTarget(linkPath()));
    slave->close();
    auto fresh = openSlave();
    EXPECT_NE(0, fresh->logIn());
}

TEST_F(PtyTest, TheProjectsSerialPortReachesItByName)
{
    SerialPort port("COM7", 4096, 4096);
    ASSERT_EQ(SerialPort::OPEN_SUCCESS, port.open(115200, 8, 1, 0, 0));
    // Get object copy of the host's identity, sent with connection instance 0 because no log-in is
    // needed for it.
    const Bytes cmd = makePacket({2, 0, 4, 2, 1, 0});
    port.getOutputStream()->write(cmd.data(), 0, static_cast<int>(cmd.size()));
    uint8_t head[2] = {};
    ASSERT_EQ(2, port.getInputStream()->read(head, 0, 2));
    const int length = getBE16(head);
    std::vector<uint8_t> rest(static_cast<size_t>(length));
    ASSERT_EQ(length, port.getInputStream()->read(rest.data(), 0, length));
    MCIdentityObj host;
    // The length counts 6 header bytes, the payload and 2 check bytes but not itself, so the
    // object starts at 6 and takes length - 8 bytes.
    ASSERT_GT(host.deserialize(rest.data() + 6, length - 8), 0);
    EXPECT_STREQ("QTX2Host", host.getName());
    port.close();
}

}  // namespace
