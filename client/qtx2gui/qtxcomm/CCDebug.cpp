/*
 * Runs the two debug transactions; getData sends and decodes in separate steps so that the text
 * can stay in the response buffer uncopied.
 */
#include "qtx2gui/qtxcomm/CCDebug.h"

#include "qtx/client/QTXCTypes.h"

CCDebug::CCDebug(QTXClient* p_client, CriticalSection* p_lock)
    : MCClassClient(p_client, &cls_, CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCDebug::~CCDebug()
{
    // cls_ is a member and is destroyed before the base, which must not keep its address.
    setCls(nullptr);
}

void CCDebug::getData(DbgData& data)
{
    data = DbgData{};
    const uint16_t limit = MAX_TEXT;
    MCPacket cmd = cmdPacket();
    MCPacket resp = respPacket();
    // The text is the reply's payload, read in place.
    data.p_data = reinterpret_cast<const char*>(resp.getPayload());
    if (!request(cmd, resp, [&](MCPacket& c) {
            return cls_.cmdExecute(c, e_qtxDbgClsFnGetData, &limit, sizeof limit, true);
        })) {
        return;
    }
    failUnless(cls_.respExecute(resp, e_qtxDbgClsFnGetData, nullptr, 0));
    // Set last, so a failure raised above leaves length 0 although p_data is already set.
    data.length = resp.getReadablePayloadLength();
}

void CCDebug::setLevel(uint8_t level)
{
    exchange([&](MCPacket& cmd) { return cls_.cmdSetAttrib(cmd, e_qtxDbgClsLevel, &level, 1, false); },
             [&](MCPacket& resp) { return cls_.respSetAttrib(resp, e_qtxDbgClsLevel); });
}
