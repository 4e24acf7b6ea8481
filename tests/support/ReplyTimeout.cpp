/*
 * Keeps the time-out in one atomic value that Shortened objects exchange and put back.
 */
#include "support/ReplyTimeout.h"

#include <atomic>

#include "qtx2gui/qtxcomm/MCClassClient.h"

namespace {

std::atomic<int> g_timeoutMs{MCClassClient::REPLY_TIMEOUT_MS};

}  // namespace

replytimeout::Shortened::Shortened(int ms) : previous_(g_timeoutMs.exchange(ms)) {}

replytimeout::Shortened::~Shortened()
{
    // Restores the value found at construction, so nested objects must end in reverse order.
    g_timeoutMs.store(previous_);
}

int MCClassClient::replyTimeoutMs()
{
    return g_timeoutMs.load();
}
