#include "common/net/Reachability.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Runs the default check against a stand-in ping program found first on PATH.
class PingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qtx-ping-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        dir_ = pattern;
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        ::setenv("PATH", dir_.c_str(), 1);
    }

    void TearDown() override
    {
        ::setenv("PATH", savedPath_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }

    void installPing(const std::string& body)
    {
        const std::string file = dir_ + "/ping";
        std::ofstream(file) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body << "\n";
        ::chmod(file.c_str(), 0755);
    }

    std::string dir_;
    std::string savedPath_;
};

TEST_F(PingTest, MissingPingLetsTheConnectionGoAhead)
{
    EXPECT_EQ(0, pingHost("192.0.2.1"));
}

// The check's answer for a stand-in ping that ends at once. On a loaded machine even that may not end within
// PING_WAIT_MS, and the check answers PING_STILL_RUNNING as it must (the case below): the check is made again
// until the ping ended in time, so that the answer read is the one for an ended ping.
int pingThatEnded(const char* host)
{
    int code = PING_STILL_RUNNING;
    for (int attempt = 0; attempt < 100 && code == PING_STILL_RUNNING; ++attempt)
        code = pingHost(host);
    return code;
}

TEST_F(PingTest, ReturnsPingExitCodeAndPassesOneEchoRequest)
{
    const std::string argsFile = dir_ + "/args";
    installPing("echo \"$@\" > " + argsFile + "\nexit 1");
    EXPECT_EQ(1, pingThatEnded("10.1.2.3"));
    std::ifstream in(argsFile);
    const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("-c 1 -W 1 10.1.2.3\n", args);

    installPing("exit 0");
    EXPECT_EQ(0, pingThatEnded("10.1.2.3"));
}

TEST_F(PingTest, PingThatDoesNotEndInTimeFailsTheCheck)
{
    installPing("exec sleep 30");
    EXPECT_EQ(PING_STILL_RUNNING, pingHost("10.1.2.3"));
}

TEST_F(PingTest, OptionLikeHostIsRefusedWithoutRunningPing)
{
    const std::string marker = dir_ + "/ran";
    installPing("touch " + marker + "\nexit 0");
    EXPECT_NE(0, pingHost("-f"));
    EXPECT_NE(0, pingHost(nullptr));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
