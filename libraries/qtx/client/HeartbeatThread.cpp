/*
 * Runs the loop that keeps the packet link alive: each pass waits one period, checks how many
 * heartbeats are unanswered, then either closes the link or sends another one. While the settings
 * or the connection instance leave it disabled, the loop sleeps on the wake event instead.
 * Settings, instance and count are shared with other threads and are touched under lock_, while
 * waiting, sending and closing happen outside it.
 */
#include "qtx/client/HeartbeatThread.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <string>

#include "qtx/io/QTXCInt.h"

namespace {

std::atomic<int> g_heartbeatCount{0};

// How often a waiting thread looks at its running flag.
constexpr int kStopCheckMs = 50;

std::string heartbeatName()
{
    // Large enough for any count: 9 letters, up to 11 characters of int and the terminator make 21
    // of the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "Heartbeat%d", ++g_heartbeatCount);
    return name;
}

}  // namespace

HeartbeatThread::HeartbeatThread(QTXCInt* link) : Thread(heartbeatName().c_str()), p_qtx_(link)
{
    settings_ = MCConnectionObj().getAttr();
}

HeartbeatThread::~HeartbeatThread() = default;

bool HeartbeatThread::isEnabled(const MCT_Connection& settings, uint8_t connInst)
{
    return settings.attr3 != 0 && settings.attr6 != 0 && settings.attr8 != 0 && connInst != 0;
}

// Does not wake the thread, unlike setSettings, so a thread idling for want of an instance notices
// the new one only after wake().
void HeartbeatThread::setConnInstance(uint8_t connInst)
{
    CriticalSectionGuard guard(lock_);
    connInst_ = connInst;
}

void HeartbeatThread::setSettings(const MCT_Connection& settings)
{
    CriticalSectionGuard guard(lock_);
    settings_ = settings;
    if (isEnabled(settings_, connInst_))
        wake_.set();
}

void HeartbeatThread::resetUnanswered()
{
    CriticalSectionGuard guard(lock_);
    unanswered_ = 0;
}

void HeartbeatThread::wake()
{
    wake_.set();
}

MCT_Connection HeartbeatThread::getSettings()
{
    CriticalSectionGuard guard(lock_);
    return settings_;
}

int HeartbeatThread::getUnanswered()
{
    CriticalSectionGuard guard(lock_);
    return unanswered_;
}

int HeartbeatThread::addUnanswered()
{
    CriticalSectionGuard guard(lock_);
    return ++unanswered_;
}

uint8_t HeartbeatThread::getConnInstance()
{
    CriticalSectionGuard guard(lock_);
    return connInst_;
}

void HeartbeatThread::shutdown()
{
    // The instance goes to 0 first, so that a pass already under way finds nothing to send. The
    // stop request precedes the wake so that the woken thread sees it, and the join comes last.
    setConnInstance(0);
    requestStop();
    wake();
    stop();
}

// True means woken or time elapsed, and the caller cannot tell which. The event is left signalled,
// so the caller has to reset it. With ms = 120 and no wake, the slices are about 50, 50 and 20 ms.
bool HeartbeatThread::waitWake(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    while (isRunning()) {
        int slice = kStopCheckMs;
        if (ms >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return true;
            slice = static_cast<int>(std::min<long long>(left, kStopCheckMs));
        }
        if (wake_.wait(slice) == Waitable::WAIT_SIGNALLED)
            return isRunning();
    }
    return false;
}

void HeartbeatThread::run()
{
    while (isRunning()) {
        MCT_Connection settings = getSettings();
        if (!isEnabled(settings, getConnInstance())) {
            if (!waitWake(-1))
                return;
            // Reset before the loop reads the settings again, so a change that signalled earlier
            // is seen by the next pass.
            wake_.reset();
            continue;
        }
        wake_.reset();
        // A wake during the period ends the wait early, and the pass goes on to its checks and its
        // heartbeat at once.
        if (!waitWake(settings.attr7))
            return;
        settings = getSettings();
        assert(p_qtx_ != nullptr);
        if (p_qtx_ == nullptr || !p_qtx_->isOpen())
            return;
        // Checked after a full wait, so the last heartbeat also had its period to be answered.
        // With attr8 = 3 and no replies, three are sent and the fourth pass closes the link.
        if (getUnanswered() >= settings.attr8) {
            char cause[96];
            std::snprintf(cause, sizeof cause,
                          "The host answered none of %d heartbeats: the link was closed.",
                          static_cast<int>(settings.attr8));
            p_qtx_->closeForCause(cause);
            return;
        }
        const uint8_t connInst = getConnInstance();
        if (connInst != 0 && settings.attr6 != 0) {
            try {
                // Counted before sending: a reply that arrives during the send resets the count to
                // 0, and counting afterwards would leave it at 1.
                addUnanswered();
                p_qtx_->sendHeartbeat(connInst, HEARTBEAT_TIMEOUT_MS);
            } catch (...) {
                // An exception must not leave the thread function, so a failed send ends the loop
                // through the running flag.
                requestStop();
            }
        }
    }
}
