// A client whose replies are read by another thread (a receive loop that reads every packet of
// the link) and handed over with onResponse, instead of the transaction reading its own reply.
#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "common/sys/Event.h"
#include "qtx/client/QTXClient.h"

class QTXAsyncClient : public QTXClient {
public:
    explicit QTXAsyncClient(QTXCInt* link);
    QTXAsyncClient(QTXCInt* link, const MCT_Identity& identity);
    ~QTXAsyncClient() override;

    // Finishes and sends the command, then waits for the reply that the reader hands over. 0
    // (`e_mcerrUnknown`) when the command could not be sent or no reply came within timeoutMs
    // (negative: no limit); 18 (`e_mcerrFatal`) when the wait was cancelled or failed; else the
    // verification of the reply. The cause of a failure is getLastFailure(). The response packet
    // is never written after this returns.
    uint8_t transact(MCPacket& command, MCPacket& response, int timeoutMs, uint8_t* nakCode) override;
    // The reader's hand-over: count bytes after the length field, in packet. Copied (with the
    // length field and the check word, cut to the waiting packet's capacity) into the response of
    // the waiting transaction, which it then releases; dropped when none waits or when it does not
    // answer the waiting command (QTXClient::isReplyTo).
    virtual void onResponse(int count, MCPacket& packet);
    // Ends a waiting transaction with 18 (`e_mcerrFatal`).
    virtual void cancelWait();
    // Makes packet the response that the next onResponse fills (null: none).
    virtual void expectResponse(MCPacket* packet);

private:
    CriticalSection lock_;
    ManualEvent responseEvent_;
    MCPacket* p_pending_ = nullptr;
    int received_ = 0;
    // The header of the command whose reply is awaited; hasCommand_ false: none known (any reply
    // is taken, as by expectResponse alone).
    uint8_t command_[6] = {};
    bool hasCommand_ = false;
};
