/*
 * Moves bytes between a stream and callers that ask for exact counts: a listener thread fills the
 * input FIFO, reads take from it on the caller's thread, and writes go straight to the stream. Two
 * events link the threads: dataAvailable_ wakes the reader, spaceFreed_ the listener. The resource
 * counts as open while the listener's running flag is set, so open has to come before writes and
 * clearInput. After the link ends, read and readNoThrow still hand out what the FIFO holds.
 */
#include "qtx/io/IOStreamCommRsc.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>

#include "common/io/IOExc.h"
#include "common/io/Stream.h"
#include "common/sys/Thread.h"
#include "marncomm/source/MCDataIntegrity.h"
#include "qtx/io/InputStreamListener.h"

namespace {

// Comm resources built in this process; the first gets 1.
std::atomic<int> g_commRscCount{0};

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline (never negative).
int msLeft(Clock::time_point deadline)
{
    // The cast drops fractions, so 0.6 ms left counts as 0 and as expired; the upper clamp keeps
    // the narrowing to int in range.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, 0x7FFFFFFF)) : 0;
}

// Clears the busy flag and sets the FIFO threshold back to 0 (which resets the data-available
// event) on every way out of a wait.
class WaitScope {
public:
    WaitScope(ByteFIFO& fifo, std::atomic<bool>& busy) : fifo_(fifo), busy_(busy) { busy_.store(true); }
    ~WaitScope()
    {
        fifo_.setThreshold(0);
        busy_.store(false);
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    ByteFIFO& fifo_;
    std::atomic<bool>& busy_;
};

// Resets the busy flag when a write ends, also by an exception.
class BusyScope {
public:
    explicit BusyScope(std::atomic<bool>& busy) : busy_(busy) { busy_.store(true); }
    ~BusyScope() { busy_.store(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<bool>& busy_;
};

}  // namespace

IOStreamCommRsc::IOStreamCommRsc(IOStream* stream, int fifoSize, const char* name, MCDataIntegrity* integrity,
                                 CommRscCallback callback)
    : inBuf_(), callback_(callback), p_iostream_(stream), p_integrity_(integrity)
{
    // The capacity must be set before createListener runs, because the listener sizes its receive
    // buffer from it.
    inBuf_.allocate(fifoSize);
    inBuf_.setEvent(&dataAvailable_);
    if (p_integrity_ == nullptr)
        p_integrity_ = &globalNullDataIntegrity();
    const int number = ++g_commRscCount;
    // A third resource named "Host" gets the listener name "HostTh3"; longer text is cut at 100
    // characters and still terminated.
    std::snprintf(listenerName_, sizeof listenerName_, "%sTh%d", name != nullptr ? name : "", number);
}

IOStreamCommRsc::~IOStreamCommRsc()
{
    if (p_listener_ != nullptr) {
        if (p_listener_->isAlive())
            stopListener();
        // Joins the thread before the delete, also when the listener had already ended by itself.
        p_listener_->stop();
        delete p_listener_;
        p_listener_ = nullptr;
    }
    // dataAvailable_ is declared after inBuf_ and so destroyed before it; detaching keeps the FIFO
    // from holding a pointer to a dead event.
    inBuf_.setEvent(nullptr);
}

InputStreamListener* IOStreamCommRsc::createListener()
{
    assert(p_iostream_ != nullptr);
    if (p_listener_ != nullptr)
        return p_listener_;
    // One listener serves every later open and close; it shares the FIFO and spaceFreed_ with this
    // object, so it must not outlive it.
    p_listener_ = new InputStreamListener(p_iostream_->getInputStream(), &inBuf_, listenerName_, callback_,
                                          &spaceFreed_);
    return p_listener_;
}

void IOStreamCommRsc::open()
{
    if (isOpen())
        throw IOStreamAlreadyOpenExc(newDebugInfo(__FILE__, __LINE__));
    if (p_listener_ == nullptr)
        createListener();
    // A listener that ended by itself is joined before it runs again; what the last link left unread is not
    // this one's.
    p_listener_->stop();
    // Cleared before the start, since clearing afterwards could discard the first bytes of the new
    // link.
    inBuf_.clear(true, 0);
    p_listener_->start();
}

void IOStreamCommRsc::stopListener()
{
    assert(p_iostream_ != nullptr);
    // Asked first, so that the read that the close below releases counts as our own stop.
    p_listener_->requestStop();
    p_iostream_->close();
    // Closing such a stream does not release a read in progress, so a listener marked as blocked
    // has to be ended by force.
    if (!p_iostream_->getInputStream()->isBlocking())
        p_listener_->killIfBlocked();
    Thread::yield();
    // Wakes both possible sleepers, the listener waiting for room and the reader waiting for data,
    // so that each looks at the flags again.
    spaceFreed_.set();
    dataAvailable_.set();
}

void IOStreamCommRsc::close()
{
    if (p_listener_ == nullptr)
        return;
    stopListener();
    // Joins only after stopListener has released the thread from its read or wait. The listener
    // object stays for the next open and for getCloseCause.
    p_listener_->stop();
}

bool IOStreamCommRsc::isOpen()
{
    // Also turns false when the listener ends by itself, because stopBySelf clears the running
    // flag.
    return p_listener_ != nullptr && p_listener_->isRunning();
}

bool IOStreamCommRsc::isListening()
{
    return isOpen() && p_listener_->isListening();
}

void IOStreamCommRsc::throwIfClosed()
{
    if (!isOpen())
        throw IOStreamClosedExc(newDebugInfo(__FILE__, __LINE__));
}

void IOStreamCommRsc::clearInput()
{
    throwIfClosed();
    inBuf_.clear(true, 0);
    // A listener held up by a full FIFO can go on at once.
    spaceFreed_.set();
}

int IOStreamCommRsc::write(const unsigned char* buf, int count, int)
{
    throwIfClosed();
    if (count <= 0)
        return 0;
    BusyScope busy(busy_);
    p_iostream_->getOutputStream()->write(buf, 0, count);
    return count;
}

int IOStreamCommRsc::writeNoThrow(const unsigned char* buf, int count, int)
{
    if (!isOpen())
        return -1;
    if (count < 1)
        return -2;
    BusyScope busy(busy_);
    try {
        p_iostream_->getOutputStream()->write(buf, 0, count);
    } catch (...) {
        return -3;
    }
    return count;
}

int IOStreamCommRsc::take(unsigned char* buf, int count)
{
    // A negative result from the FIFO counts as nothing taken, so callers can add the result up.
    const int taken = std::max(inBuf_.read(buf, count), 0);
    if (taken > 0)
        spaceFreed_.set();
    return taken;
}

IOStreamCommRsc::WaitEnd IOStreamCommRsc::takeArriving(unsigned char* buf, int count, int timeoutMs, int* got)
{
    *got = take(buf, count);
    // Bytes already buffered satisfy the read without setting busy or arming the event.
    if (*got >= count)
        return WaitEnd::Complete;
    // Fixed once for the whole block, so bytes that trickle in do not extend the time-out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    WaitScope scope(inBuf_, busy_);
    // Woken by half a FIFO at most, so that the listener always finds room for what follows.
    const int wakeAt = std::max(inBuf_.getCapacity() / 2, 1);
    while (*got < count) {
        // With a FIFO of 256 and 1000 bytes missing, the reader wakes at 128 buffered bytes each
        // time, until fewer than 128 are missing; then it waits for just those.
        const int missing = count - *got;
        // Sets the event at once when the bytes are there already.
        inBuf_.setThreshold(std::min(missing, wakeAt));
        // Asked after the threshold is set: a listener that stopped earlier is seen here, and one
        // that stops later sets the event and ends the wait below.
        if (!isListening()) {
            // Closed under us: what a local close left in the FIFO still counts.
            *got += take(buf + *got, missing);
            return *got >= count ? WaitEnd::Complete : WaitEnd::Closed;
        }
        int waitMs = Waitable::INFINITE_WAIT;
        if (timeoutMs >= 0) {
            waitMs = msLeft(deadline);
            // A time-out of 0 therefore takes what is buffered and never waits.
            if (waitMs <= 0)
                return WaitEnd::TimedOut;
        }
        const int w = dataAvailable_.wait(waitMs);
        inBuf_.setThreshold(0);
        *got += take(buf + *got, missing);
        if (*got >= count)
            break;
        // Judged after the last take, so bytes that arrived just as the wait ran out still count.
        if (w == Waitable::WAIT_TIMEOUT)
            return WaitEnd::TimedOut;
        if (w != Waitable::WAIT_SIGNALLED)
            return WaitEnd::WaitFailed;
    }
    return WaitEnd::Complete;
}

int IOStreamCommRsc::read(unsigned char* buf, int count, int timeoutMs)
{
    // What the listener stored before the link ended is still read; only a read that needs more fails.
    if (!isOpen() && inBuf_.getCount() == 0)
        throw IOStreamClosedExc(newDebugInfo(__FILE__, __LINE__));
    if (count < 1)
        return 0;
    int got = 0;
    // A failed wait returns the bytes taken so far, so for a count of 1 or more a result below
    // count means that the wait itself failed.
    switch (takeArriving(buf, count, timeoutMs, &got)) {
    case WaitEnd::Complete:
    case WaitEnd::WaitFailed:
        return got;
    case WaitEnd::Closed:
        throw IOStreamClosedExc(newDebugInfo(__FILE__, __LINE__));
    case WaitEnd::TimedOut:
        break;
    }
    char text[TIMEOUT_TEXT_SIZE];
    // Asking for 10 bytes with 4 arriving in 500 ms gives "Time=500ms,
    // numAvail=0,bytesToRead=6,bytesRead=4".
    std::snprintf(text, sizeof text, "Time=%dms, numAvail=%d,bytesToRead=%d,bytesRead=%d", timeoutMs,
                  inBuf_.getCount(), count - got, got);
    throw TimeoutIOExc(text, newDebugInfo(__FILE__, __LINE__));
}

int IOStreamCommRsc::readNoThrow(unsigned char* buf, int count, int timeoutMs)
{
    // With 3 bytes left after the link ended, a read of 3 succeeds, while a read of 5 removes them
    // from the FIFO and returns -2.
    if (!isOpen() && inBuf_.getCount() == 0)
        return -1;
    if (count < 1)
        return 0;
    int got = 0;
    try {
        switch (takeArriving(buf, count, timeoutMs, &got)) {
        case WaitEnd::Complete:
        case WaitEnd::TimedOut:
            return got;
        case WaitEnd::Closed:
            return -2;
        case WaitEnd::WaitFailed:
            return -4;
        }
    } catch (...) {
        return -6;
    }
    return got;
}

int IOStreamCommRsc::readAvailable(unsigned char* buf, int count)
{
    // Stricter than read: once the link has ended this throws even if bytes are still buffered.
    throwIfClosed();
    if (count < 1)
        return 0;
    return take(buf, count);
}

int IOStreamCommRsc::peek(unsigned char* buf, int count)
{
    throwIfClosed();
    // Frees no room, so the listener is not signalled.
    return inBuf_.peek(buf, count);
}

int IOStreamCommRsc::waitForInput(int count, int timeoutMs)
{
    throwIfClosed();
    // The FIFO can never hold more than its capacity, so a larger count could not be met: 500
    // asked of a 256-byte FIFO waits for 256.
    const int wanted = std::min(count, inBuf_.getCapacity());
    if (wanted < 1 || inBuf_.getCount() >= wanted)
        return inBuf_.getCount();
    WaitScope scope(inBuf_, busy_);
    inBuf_.setThreshold(wanted);
    // Waits once at most; the caller compares the returned count with what it wanted, as a
    // time-out or the link's end also lands here.
    if (isListening())
        dataAvailable_.wait(timeoutMs);
    return inBuf_.getCount();
}

int IOStreamCommRsc::available()
{
    throwIfClosed();
    return inBuf_.getCount();
}

bool IOStreamCommRsc::setInputSize(int size)
{
    bool result = true;
    // A smaller size never shrinks the FIFO. An existing listener keeps its receive buffer, which
    // then just caps the size of a single read.
    if (inBuf_.getCapacity() < size)
        result = inBuf_.allocate(size);
    inBuf_.clear(true, 0);
    spaceFreed_.set();
    return result;
}

std::string IOStreamCommRsc::getCloseCause()
{
    if (p_listener_ == nullptr)
        return "The link is closed.";
    // A listener that stopped by itself keeps its reason until the resource is opened again.
    switch (p_listener_->getStopReason()) {
    case InputStreamListener::e_lstPeerClosed:
        return "The host closed the connection.";
    case InputStreamListener::e_lstFIFOOverflow:
        return "Input overflow: more bytes arrived than the input buffer holds.";
    case InputStreamListener::e_lstIOErrors:
        return "The link failed: repeated read errors.";
    case InputStreamListener::e_lstFailure:
        return "The link's reader failed.";
    // Covers a stop on request and a listener that is still running or was never started.
    default:
        return "The link is closed.";
    }
}
