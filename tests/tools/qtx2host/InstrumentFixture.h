// A logged-in link to a stand-in host whose receiver runs on a manual clock, with short hands for
// the instrument's commands and their replies.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "marncomm/source/MCTypes.h"
#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/StdCfgAttr.h"
#include "support/TrackingPlans.h"
#include "tools/qtx2host/HostFixture.h"

// The parts of a reply.
struct Reply {
    Bytes wire;

    bool valid() const { return wire.size() >= 10; }
    uint8_t type() const { return valid() ? wire[2] : 0xFF; }
    uint8_t service() const { return valid() ? wire[4] : 0; }
    uint8_t instance() const { return valid() ? wire[6] : 0; }
    // The NAK's code; 0xFF when the reply is not a NAK.
    uint8_t nak() const { return type() == e_mcpktNAK && wire.size() == 11 ? wire[8] : 0xFF; }
    Bytes payload() const { return valid() ? Bytes(wire.begin() + 8, wire.end() - 2) : Bytes{}; }
};

inline Bytes be16(uint16_t v)
{
    Bytes b(2);
    putBE16(b.data(), v);
    return b;
}

inline Bytes be32(uint32_t v)
{
    Bytes b(4);
    putBE32(b.data(), v);
    return b;
}

inline Bytes textBytes(const char* text)
{
    return Bytes(text, text + std::strlen(text) + 1);
}

// The packet form of an object.
template <class T>
Bytes packetOf(T& obj)
{
    Bytes b(static_cast<size_t>(obj.size()));
    b.resize(static_cast<size_t>(std::max(obj.serialize(b.data(), static_cast<int>(b.size())), 0)));
    return b;
}

using testplans::twoFundamentals;

class InstrumentTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        host_->useManualClock();
        link_ = connect();
        inst_ = link_->logIn();
        ASSERT_NE(0, inst_);
    }

    // One command on a link (the fixture's by default) and its reply.
    Reply send(RawLink& link, uint8_t connInst, uint8_t service, uint8_t cls, uint8_t inst, uint8_t id,
               const Bytes& payload = {})
    {
        return Reply{link.transact(makePacket({e_mcpktCommand, connInst, service, cls, inst, id}, payload))};
    }
    Reply send(uint8_t service, uint8_t cls, uint8_t inst, uint8_t id, const Bytes& payload = {})
    {
        return send(*link_, inst_, service, cls, inst, id, payload);
    }

    Reply getAttr(uint8_t cls, uint8_t inst, uint8_t id) { return send(e_mcsvcGetAttrib, cls, inst, id); }
    Reply setAttr(uint8_t cls, uint8_t inst, uint8_t id, const Bytes& v)
    {
        return send(e_mcsvcSetAttrib, cls, inst, id, v);
    }
    Reply exec(uint8_t cls, uint8_t inst, uint8_t fn, const Bytes& param = {})
    {
        return send(e_mcsvcExecute, cls, inst, fn, param);
    }
    Reply getCopy(uint8_t cls, uint8_t inst) { return send(e_mcsvcGetObjCopy, cls, inst, 0); }
    Reply setCopy(uint8_t cls, uint8_t inst, const Bytes& form)
    {
        return send(e_mcsvcSetObjCopy, cls, inst, 0, form);
    }
    Reply instList(uint8_t cls) { return send(e_mcsvcGetInstList, cls, 0, 0); }

    // The payload of a reply that must not be a NAK.
    Bytes ok(const Reply& r)
    {
        EXPECT_NE(e_mcpktNAK, r.type()) << "refused with " << static_cast<int>(r.nak());
        return r.payload();
    }

    // Starts the receiver in a run mode the way the client does: set the run mode, then start.
    void startRun(uint8_t mode)
    {
        EXPECT_EQ(e_mcpktACK, setAttr(e_mcclsSupervisor, 0, e_mccsupRunMode, {mode}).type());
        const Reply r = exec(e_mcclsSupervisor, 0, e_mccsupFnStart);
        EXPECT_EQ(e_mcpktReply, r.type());
        EXPECT_EQ(e_mcsvcExecute, r.service());
    }

    // Get datasets (function 6) of a DAQ instance: the count byte and the datasets' bytes.
    Bytes getDatasets(uint8_t cls, uint8_t inst, uint16_t most, uint8_t fn = e_mcidaqFnGetDatasets)
    {
        const Reply r = exec(cls, inst, fn, be16(most));
        EXPECT_EQ(e_mcpktReply, r.type()) << "refused with " << static_cast<int>(r.nak());
        EXPECT_EQ(inst, r.instance());
        return r.payload();
    }

    uint32_t u32(const Reply& r)
    {
        const Bytes p = ok(r);
        return p.size() >= 4 ? getBE32(p.data()) : 0xDEADBEEF;
    }

    std::unique_ptr<RawLink> link_;
    uint8_t inst_ = 0;
};
