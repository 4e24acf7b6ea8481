// A stand-in host on an ephemeral loopback port, started for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "qtx2host/lib/StandInHost.h"
#include "tools/qtx2host/RawLink.h"

// A derived fixture calls HostTest::SetUp first, since connect() needs the running host. Port 0
// lets the system pick a free port, so links must ask port() for it; a failed connect is recorded
// but still returns a closed link.
class HostTest : public ::testing::Test {
protected:
    static StandInHostOptions ephemeral()
    {
        StandInHostOptions opts;
        opts.port = 0;
        return opts;
    }

    void SetUp() override
    {
        host_ = std::make_unique<StandInHost>(ephemeral());
        host_->start();
        ASSERT_GT(host_->port(), 0);
    }

    void TearDown() override { host_->stop(); }

    std::unique_ptr<RawLink> connect()
    {
        const int fd = RawLink::connectTcp(host_->port());
        EXPECT_GE(fd, 0);
        return std::make_unique<RawLink>(fd);
    }

    std::unique_ptr<StandInHost> host_;
};
