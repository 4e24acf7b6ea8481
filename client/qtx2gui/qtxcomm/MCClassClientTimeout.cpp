/*
 * Supplies the one reply wait that MCClassClient::transact passes to its QTXClient.
 */
#include "qtx2gui/qtxcomm/MCClassClient.h"

int MCClassClient::replyTimeoutMs()
{
    return REPLY_TIMEOUT_MS;
}
