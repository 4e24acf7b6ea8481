/*
 * Runs the thread that copies arriving stream bytes into the input FIFO, reading no more than fits
 * and holding back while the FIFO is full. The loop ends in one of two ways: the owner clears the
 * running flag, which stays silent, or the listener gives up through stopBySelf, which records the
 * reason and wakes the reader before run calls the callback. The reason and the listening flag are
 * atomics because other threads read them.
 */
#include "qtx/io/InputStreamListener.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>

#include "common/io/ByteFIFO.h"
#include "common/io/IOExc.h"
#include "common/io/Stream.h"
#include "common/sys/Event.h"

namespace {
// The slice in which a listener waiting for FIFO space looks at its running flag again.
constexpr int kSpaceWaitSliceMs = 50;
}

InputStreamListener::InputStreamListener(InputStream* ips, ByteFIFO* fifo, const char* name,
                                         CommRscCallback callback, Waitable* spaceEvent)
    : Thread(name),
      p_ips_(ips),
      p_inBuf_(fifo),
      p_recvBuf_(nullptr),
      recvBufSize_(0),
      callback_(callback),
      p_spaceEvent_(spaceEvent)
{
    const int capacity = fifo != nullptr ? fifo->getCapacity() : 0;
    // A FIFO of 4096 bytes gives a buffer of 4096; one of 64, or none, gives 128.
    recvBufSize_ = std::max(capacity, MIN_RECV_BUF_SIZE);
    p_recvBuf_ = new unsigned char[static_cast<size_t>(recvBufSize_)]();
}

InputStreamListener::~InputStreamListener()
{
    delete[] p_recvBuf_;
}

void InputStreamListener::start()
{
    // A second start on a live thread must not overwrite a stop reason already recorded.
    if (!isAlive()) {
        stopReason_.store(e_lstRunning);
        listening_.store(true);
    }
    Thread::start();
}

void InputStreamListener::onKilled()
{
    // A thread ended inside its read cannot clear the mark itself.
    setBlocked(false);
}

bool InputStreamListener::waitForSpace()
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(DEFAULT_FULL_FIFO_WAIT_MS);
    while (isRunning()) {
        if (p_inBuf_->getCount() < p_inBuf_->getCapacity())
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            return false;
        // Short slices let a stop request be noticed even when no space event comes.
        const int slice = static_cast<int>(std::min<long long>(left, kSpaceWaitSliceMs));
        if (p_spaceEvent_ != nullptr)
            p_spaceEvent_->wait(slice);
        else
            Thread::sleepMs(1);
    }
    // Stopped while waiting: true sends run back to its loop test, so this ends as a requested
    // stop and not as an overflow.
    return true;
}

void InputStreamListener::stopBySelf(StopReason reason)
{
    // Stored before the flags, so whoever finds the link closed can already ask for the cause.
    stopReason_.store(reason);
    listening_.store(false);
    // The resource counts as closed from here on (isOpen reads the running flag).
    setRunning(false);
    if (reason == e_lstFIFOOverflow)
        p_inBuf_->clear(true, 0);
    ManualEvent* dataAvailable = p_inBuf_->getEvent();
    // Set after the flags are cleared, so that a woken reader sees the end of the link instead of
    // waiting again.
    if (dataAvailable != nullptr)
        dataAvailable->set();
}

void InputStreamListener::run()
{
    assert(p_recvBuf_ != nullptr);
    assert(p_ips_ != nullptr);
    assert(p_inBuf_ != nullptr);
    int errors = 0;
    bool bySelf = false;
    stopReason_.store(e_lstRunning);
    listening_.store(true);
    const bool releasesOnClose = p_ips_->isBlocking();

    while (isRunning() && !bySelf) {
        try {
            // A reader drains the FIFO while a reply arrives; a block never takes more than the
            // free room, so a reply larger than the FIFO passes through it without overflow.
            int room = p_inBuf_->getCapacity() - p_inBuf_->getCount();
            if (room <= 0) {
                if (waitForSpace()) {
                    continue;
                }
                room = recvBufSize_;  // still full: what arrives now is lost and ends the link
            }
            const int avail = p_ips_->available();
            // With nothing available it asks for 1 byte, so the read itself waits for input. With
            // 300 available, a buffer of 256 and room for 100, it asks for 100.
            int want = avail < 0 ? recvBufSize_ : std::max(avail, 1);
            want = std::min({want, recvBufSize_, room});

            // Marked just around the read, the one place where a close may fail to release the
            // thread.
            if (!releasesOnClose)
                setBlocked(true);
            int n = 0;
            try {
                n = p_ips_->read(p_recvBuf_, 0, want);
            } catch (...) {
                if (!releasesOnClose)
                    setBlocked(false);
                throw;
            }
            if (!releasesOnClose)
                setBlocked(false);

            if (n < 0) {
                if (!isRunning())
                    break;  // our own close ended the read
                stopBySelf(e_lstPeerClosed);
                bySelf = true;
                break;
            }
            if (n > 0) {
                const int stored = p_inBuf_->write(p_recvBuf_, n);
                // If 60 of 100 bytes fit, the exception reports 40 lost. A reader that made room
                // during the read avoids this.
                if (stored < n)
                    throw FIFOOverIOExc(p_inBuf_->getCapacity(), n - std::max(stored, 0));
            }
            // Only failures in a row count; a turn that read 0 bytes also resets them.
            errors = 0;
        } catch (const IOStreamClosedExc&) {
            if (!isRunning())
                break;  // a close of our own: a requested stop
            stopBySelf(e_lstPeerClosed);
            bySelf = true;
        } catch (const FIFOOverIOExc&) {
            stopBySelf(e_lstFIFOOverflow);
            bySelf = true;
        } catch (const Exc&) {
            if (!isRunning())
                break;
            // Two failed turns are retried; the third ends the link.
            if (++errors >= MAX_ERRORS) {
                stopBySelf(e_lstIOErrors);
                bySelf = true;
            }
        } catch (...) {
            if (!isRunning())
                break;
            stopBySelf(e_lstFailure);
            bySelf = true;
        }
    }

    if (!bySelf)
        stopReason_.store(e_lstRequested);
    listening_.store(false);
    // Called last, when the flags already show the link as closed.
    if (bySelf && callback_ != nullptr)
        callback_();
}
