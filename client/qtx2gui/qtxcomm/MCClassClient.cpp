#include "qtx2gui/qtxcomm/MCClassClient.h"

#include <cassert>
#include <mutex>
#include <string>

#include "common/sys/CriticalSection.h"
#include "marncomm/client/MCCClass.h"
#include "qtx/client/QTXClient.h"

MCClassClient::MCClassClient(QTXClient* p_client, MCCClass* p_cls, int cmdBufSize, int respBufSize,
                             CriticalSection* p_lock)
    : p_client_(p_client),
      p_cls_(p_cls),
      p_lock_(p_lock),
      cmdBuf_(allocate(cmdBufSize)),
      respBuf_(allocate(respBufSize))
{}

MCClassClient::~MCClassClient()
{
    delete[] cmdBuf_.p_data;
    cmdBuf_.p_data = nullptr;
    delete[] respBuf_.p_data;
    respBuf_.p_data = nullptr;
}

MCBuffer MCClassClient::allocate(int size)
{
    MCBuffer buf;
    buf.size = size > 0 ? size : 0;
    // Zeroed: a packet over the buffer never shows bytes of an earlier life.
    buf.p_data = new uint8_t[static_cast<size_t>(buf.size > 0 ? buf.size : 1)]();
    return buf;
}

void MCClassClient::transact(MCPacket& cmd, MCPacket& resp)
{
    std::unique_lock<CriticalSection> hold;
    if (p_lock_ != nullptr) {
        hold = std::unique_lock<CriticalSection>(*p_lock_);
    }
    if (p_client_ == nullptr) {
        return;
    }
    // A client is built over its connection's link: a class client over one without a link is a
    // programming error (release builds fail the transaction with code 0 and its cause).
    assert(p_client_->getCInt() != nullptr && "class client used without a link");
    uint8_t nakCode = 0;
    const uint8_t result = p_client_->transact(cmd, resp, replyTimeoutMs(), &nakCode);
    if (result != e_mcerrSuccess) {
        const std::string cause = p_client_->getLastFailure();
        throw LocalNAKExc(result, cause.c_str(), newDebugInfo(__FILE__, __LINE__));
    }
    if (nakCode != e_mcerrSuccess) {
        throw NAKExc(nakCode, newDebugInfo(__FILE__, __LINE__));
    }
}

MCSerializable* MCClassClient::getDataObj() const
{
    return p_cls_ != nullptr ? p_cls_->getDataObj() : nullptr;
}

MCCClass& MCClassClient::requireCls() const
{
    if (p_cls_ == nullptr) {
        throw LocalNAKExc(e_mcerrFatal, newDebugInfo(__FILE__, __LINE__));
    }
    return *p_cls_;
}

void MCClassClient::failUnless(uint8_t code)
{
    if (code != e_mcerrSuccess) {
        throw LocalNAKExc(code, newDebugInfo(__FILE__, __LINE__));
    }
}
