// The stand-in host that a page test connects the connection manager to: started in-process on an
// ephemeral port, reached without a ping and without the wait after connecting.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/ReachabilityCheck.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2host/lib/StandInHost.h"

class PageHost {
public:
    // Starts the host; the link is opened by connect().
    void start()
    {
        setReachabilityCheck([](const char*) { return 0; });
        StandInHostOptions opts;
        opts.port = 0;
        host_ = std::make_unique<StandInHost>(opts);
        host_->start();
        ASSERT_GT(host_->port(), 0);
    }
    void connect()
    {
        QTXMngr::getInstance()->connectSocket("127.0.0.1", host_->port());
        ASSERT_TRUE(QTXMngr::getInstance()->isConnected());
    }
    void stop()
    {
        QTXMngr::getInstance()->disconnect();
        host_->stop();
        setReachabilityCheck(nullptr);
    }
    StandInHost& host() { return *host_; }

private:
    std::unique_ptr<StandInHost> host_;
};
