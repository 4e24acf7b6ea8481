// Another client of the host, over a bare link of its own: the tracking configuration it sends, its run mode
// and its start, each answered as the host answers a command it takes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "marncomm/source/MCTypes.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/StdCfgObj.h"
#include "tools/qtx2host/RawLink.h"

// The client's configuration (tracking, instance 1), the supervisor's run mode 5 and its start, sent through
// the connection instance `inst` of `link`: two ACKs and the start's reply.
inline void sendConfigAndStart(RawLink& link, uint8_t inst, StdCfgObj cfg)
{
    Bytes form(static_cast<size_t>(cfg.size()));
    form.resize(static_cast<size_t>(cfg.serialize(form.data(), static_cast<int>(form.size()))));
    auto sent = [&](uint8_t service, uint8_t cls, uint8_t instance, uint8_t id, const Bytes& payload = {}) {
        const Bytes reply =
            link.transact(makePacket({e_mcpktCommand, inst, service, cls, instance, id}, payload));
        return reply.size() >= 3 ? reply[2] : static_cast<uint8_t>(0xFF);
    };
    ASSERT_EQ(e_mcpktACK, sent(e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0, form));
    ASSERT_EQ(e_mcpktACK, sent(e_mcsvcSetAttrib, e_mcclsSupervisor, 0, e_mccsupRunMode, {5}));
    ASSERT_EQ(e_mcpktReply, sent(e_mcsvcExecute, e_mcclsSupervisor, 0, e_mccsupFnStart));
}
