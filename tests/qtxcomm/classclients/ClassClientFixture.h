// A stand-in host on an ephemeral loopback port, its receiver on a manual clock, and one logged-in
// connection to it (socket, comm resource, link, client) with the lock the class clients share.
// The registry of each test is a file of its own (ProfileTest), so the arc client's settings never
// reach the user's registry.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "common/net/InetAddress.h"
#include "support/ReachabilityCheck.h"
#include "common/net/Socket.h"
#include "common/sys/CriticalSection.h"
#include "marncomm/source/MCTypes.h"
#include "qtx/client/QTXClient.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/source/StdCfgAttr.h"
#include "qtx2host/lib/HostCall.h"
#include "qtx2host/lib/HostClass.h"
#include "qtx2host/lib/HostState.h"
#include "qtx2host/lib/StandInHost.h"
#include "qtx2gui/qtxcomm/NAKExc.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"
#include "support/TrackingPlans.h"
#include "tools/qtx2host/GuiIdentity.h"

namespace cctest {

using Bytes = std::vector<uint8_t>;

// Stream, resource, link and client of one connection, torn down in the connection manager's order.
struct Connection {
    static constexpr int kFifoSize = 26124;

    std::unique_ptr<Socket> socket;
    std::unique_ptr<SocketCommRsc> rsc;
    std::unique_ptr<QTXCInt> link;
    std::unique_ptr<QTXClient> client;

    static void noDisconnect() {}

    explicit Connection(int port)
    {
        socket = std::make_unique<Socket>(InetAddress::getByName("127.0.0.1"), port);
        rsc =
            std::make_unique<SocketCommRsc>(socket.get(), kFifoSize, "ClientSock", &Connection::noDisconnect);
        link = std::make_unique<QTXCInt>(rsc.get());
        link->open();
        client = std::make_unique<QTXClient>(link.get());
        client->setIdentity(guiIdentity());
    }
    ~Connection()
    {
        link->close();
        client.reset();
        link.reset();
        rsc.reset();
        socket.reset();
    }
    // Logs in with the polling scanner's parameters (a 26000-byte receive buffer).
    uint8_t logIn()
    {
        MCT_Connection params{};
        params.attr1 = 26000;
        params.attr2 = 1000;
        return client->connect(params);
    }
};

// A test's own class on the host: each service it is given a handler for answers through it; the
// others are refused with 20 as usual.
class ScriptedHostClass : public HostClass {
public:
    using Handler = std::function<uint8_t(HostCall&)>;

    explicit ScriptedHostClass(uint8_t classId) : HostClass(classId) {}

    Handler onGetAttrib, onSetAttrib, onExecute, onGetObjCopy, onSetObjCopy, onGetInstList;

    uint8_t getAttrib(HostCall& c) override { return run(onGetAttrib, c); }
    uint8_t setAttrib(HostCall& c) override { return run(onSetAttrib, c); }
    uint8_t execute(HostCall& c) override { return run(onExecute, c); }
    uint8_t getObjCopy(HostCall& c) override { return run(onGetObjCopy, c); }
    uint8_t setObjCopy(HostCall& c) override { return run(onSetObjCopy, c); }
    uint8_t getInstList(HostCall& c) override { return run(onGetInstList, c); }

private:
    static uint8_t run(const Handler& h, HostCall& c)
    {
        return h ? h(c) : static_cast<uint8_t>(e_mcerrNotImplemented);
    }
};

using testplans::trackingPlan;

class ClassClientTest : public ProfileTest {
protected:
    void SetUp() override
    {
        // The host is on loopback: the connection does not wait on the system's ping, which a loaded machine
        // may not end within the check's wait.
        setReachabilityCheck([](const char*) { return 0; });
        StandInHostOptions opts;
        opts.port = 0;
        host_ = std::make_unique<StandInHost>(opts);
        host_->start();
        ASSERT_GT(host_->port(), 0);
        host_->useManualClock();
        conn_ = std::make_unique<Connection>(host_->port());
        ASSERT_EQ(e_mcerrSuccess, conn_->logIn());
        host_->clearReceived();
    }

    void TearDown() override
    {
        conn_.reset();
        host_->stop();
        setReachabilityCheck(nullptr);
    }

    QTXClient* client() { return conn_->client.get(); }

    // Serves cls in place of the host's class of that id (under the host's lock, as it serves).
    ScriptedHostClass& script(uint8_t classId)
    {
        auto p_cls = std::make_unique<ScriptedHostClass>(classId);
        ScriptedHostClass& ref = *p_cls;
        CriticalSectionGuard hold(host_->state().lock());
        host_->classes().add(std::move(p_cls));
        return ref;
    }

    // The commands the host received since the last clearReceived, as {service, class, instance, id,
    // payload...}.
    std::vector<Bytes> commands()
    {
        std::vector<Bytes> out;
        for (const HostPacketRecord& r : host_->received()) {
            if (r.bytes.size() >= 10 && r.bytes[2] == e_mcpktCommand) {
                out.emplace_back(r.bytes.begin() + 4, r.bytes.end() - 2);
            }
        }
        return out;
    }

    // The code of the NAKExc (or LocalNAKExc, when local) that fn raises; -1 when it raises none or
    // the other kind.
    template <class Fn>
    static int nakCode(Fn&& fn, bool local)
    {
        try {
            fn();
        } catch (const LocalNAKExc& exc) {
            return local ? exc.getErrorCode() : -1;
        } catch (const NAKExc& exc) {
            return local ? -1 : exc.getErrorCode();
        }
        return -1;
    }
    template <class Fn>
    static int hostRefusal(Fn&& fn)
    {
        return nakCode(fn, false);
    }
    template <class Fn>
    static int localFailure(Fn&& fn)
    {
        return nakCode(fn, true);
    }

    std::unique_ptr<StandInHost> host_;
    std::unique_ptr<Connection> conn_;
    CriticalSection lock_;
};

}  // namespace cctest
