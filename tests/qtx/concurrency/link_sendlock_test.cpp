// The link's send lock: a heartbeat and a command sent by two threads leave as two whole packets,
// also over a resource whose writes go out in small chunks with pauses in between (a slow serial
// line), where two unlocked writers would mix their bytes on the wire.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "marncomm/client/MCCSupervisorClass.h"
#include "marncomm/source/MCPacket.h"
#include "qtx/io/CommRsc.h"
#include "qtx/io/QTXCInt.h"
#include "support/HexBytes.h"

namespace {

using testhex::Bytes;
using testhex::hex;

// A resource whose write puts its bytes on the wire three at a time. The first write pauses after
// its first chunk until a second writer comes into write (or half a second passed), and a second
// writer puts its whole block out at once: writers that are not kept apart always mix.
class SplitWriteRsc : public CommRsc {
public:
    static constexpr int CHUNK = 3;

    int write(const unsigned char* buf, int count, int) override
    {
        std::unique_lock<std::mutex> hold(m_);
        ++inside_;
        entered_.notify_all();
        int done = std::min(CHUNK, count);
        wire_.insert(wire_.end(), buf, buf + done);
        if (!paused_) {
            paused_ = true;
            entered_.wait_for(hold, std::chrono::milliseconds(500), [this] { return inside_ > 1; });
        }
        while (done < count) {
            const int n = std::min(CHUNK, count - done);
            wire_.insert(wire_.end(), buf + done, buf + done + n);
            done += n;
            hold.unlock();
            std::this_thread::yield();
            hold.lock();
        }
        --inside_;
        return count;
    }

    Bytes wire()
    {
        std::lock_guard<std::mutex> hold(m_);
        return wire_;
    }

    void open() override {}
    void close() override {}
    void clearInput() override {}
    int writeNoThrow(const unsigned char* buf, int count, int timeoutMs) override
    {
        return write(buf, count, timeoutMs);
    }
    int read(unsigned char*, int, int) override { return 0; }
    int readNoThrow(unsigned char*, int, int) override { return 0; }
    int readAvailable(unsigned char*, int) override { return 0; }
    int peek(unsigned char*, int) override { return 0; }
    int waitForInput(int, int) override { return 0; }
    int available() override { return 0; }
    bool isOpen() override { return true; }
    bool isBusy() override { return false; }
    bool setInputSize(int) override { return true; }
    MCDataIntegrity* getDataIntegrity() override { return nullptr; }
    bool isListening() override { return true; }
    InputStreamListener* createListener() override { return nullptr; }

private:
    std::mutex m_;
    std::condition_variable entered_;
    int inside_ = 0;
    bool paused_ = false;
    Bytes wire_;
};

TEST(LinkSendLock, HeartbeatAndCommandNeverMixOnASlowSplitWrite)
{
    SplitWriteRsc rsc;
    QTXCInt link(&rsc);
    MCCSupervisorClass supervisor;
    supervisor.setConnInst(5);
    uint8_t cmdBuf[20] = {};
    MCPacket cmd(cmdBuf, sizeof cmdBuf);
    ASSERT_EQ(1, supervisor.cmdGetAttrib(cmd, e_mccsupStatus, false));
    const Bytes command(cmdBuf, cmdBuf + cmd.getWireLength());
    const Bytes heartbeat = {0x00, 0x08, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

    std::mutex m;
    std::condition_variable go;
    bool started = false;
    int heartbeatSent = 0;
    int commandSent = 0;
    auto waitForStart = [&] {
        std::unique_lock<std::mutex> hold(m);
        go.wait(hold, [&] { return started; });
    };
    std::thread beat([&] {
        waitForStart();
        heartbeatSent = link.sendHeartbeat(5, 1000);
    });
    std::thread command_([&] {
        waitForStart();
        commandSent = link.sendPacket(cmd, 1000, 1);
    });
    {
        std::lock_guard<std::mutex> hold(m);
        started = true;
    }
    go.notify_all();
    beat.join();
    command_.join();

    EXPECT_EQ(10, heartbeatSent);
    EXPECT_EQ(10, commandSent);
    // Both packets whole, in either order.
    const std::string wire = hex(rsc.wire());
    const std::string beatFirst = hex(heartbeat) + " " + hex(command);
    const std::string commandFirst = hex(command) + " " + hex(heartbeat);
    EXPECT_TRUE(wire == beatFirst || wire == commandFirst) << wire;
}

}  // namespace
