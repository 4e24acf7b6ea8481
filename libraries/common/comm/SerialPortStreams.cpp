/*
 * Moves bytes over a serial line, sleeping in poll() until the port, the cancel event or the
 * stream's own wake event ends the wait. Input goes from the descriptor through fill() into raw_,
 * and from there through take(), which decodes it and notes a break or line error in
 * pendingEvent_; while an event is pending, no further data is handed out. Each transfer holds the
 * descriptor for its whole call and re-checks its closed mark after every wait. An abort only
 * raises a counter; the transferring thread compares it with the value it last saw and reacts
 * itself.
 */
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "common/comm/SerialLineDecoder.h"
#include "common/comm/SerialPort.h"
#include "common/comm/SerialPortIOExc.h"

namespace {

// The cast yields null for a null source as well as for one of another kind, so both look like a
// closed port to the callers.
std::shared_ptr<SharedDescriptor> acquireFrom(StreamSource* src)
{
    auto* serialSrc = dynamic_cast<SerialStreamSource*>(src);
    return serialSrc != nullptr ? serialSrc->acquire() : nullptr;
}

// The returned pointer has to be kept for the whole transfer: it stops the descriptor from being
// closed, and its number reused, while a system call still works on it.
std::shared_ptr<SharedDescriptor> acquireOpen(StreamSource* src)
{
    auto handle = acquireFrom(src);
    if (!handle || handle->isClosed()) {
        throw IOStreamClosedExc();
    }
    return handle;
}

// What a poll on the port, the cancel event and the stream's wake event reported.
struct WaitResult {
    bool cancelled = false;  // the cancel event was set for this waiter
    bool timedOut = false;
};

// Waits until the port is ready for events, the cancel event is set or the wake event is set,
// at most ms milliseconds (negative: without limit). The caller re-checks its state afterwards;
// checkState runs once the waiters are registered, so that no set between the check and the
// poll is missed.
template <typename Check>
WaitResult waitPort(int fd, short events, AutoEvent* cancel, StickyAutoEvent& wake, int ms, Check checkState)
{
    assert(cancel != nullptr && "p_evCancelIO_ != 0");
    EventWaiter cancelWaiter(*cancel);
    EventWaiter wakeWaiter(wake);
    checkState();
    pollfd fds[3] = {{fd, events, 0}, {cancelWaiter.fd(), POLLIN, 0}, {wakeWaiter.fd(), POLLIN, 0}};
    const int r = ::poll(fds, 3, ms);
    WaitResult result;
    if (r < 0) {
        if (errno != EINTR) {
            throw SerialPortIOExc("::WaitForMultipleObjects()", errno);
        }
        // An interrupted poll reports neither a cancel nor a timeout, so a looping caller just
        // tries again.
        return result;
    }
    if (r == 0) {
        result.timedOut = true;
        return result;
    }
    // The result of take() is not needed: the closed mark and the abort counter say why the wake
    // event was set, and the caller checks both.
    if ((fds[2].revents & POLLIN) != 0) {
        wakeWaiter.take();
    }
    // Readiness alone does not count as a cancel; this waiter must also succeed in taking the
    // event.
    if ((fds[1].revents & POLLIN) != 0 && cancelWaiter.take()) {
        result.cancelled = true;
    }
    if ((fds[0].revents & POLLNVAL) != 0) {
        throw SerialPortIOExc("::WaitForMultipleObjects()", EBADF);
    }
    return result;
}

}  // namespace

// Starts without a cancel event. setCancelEvent() has to supply one before a call that waits,
// because waitPort() dereferences it.
SerialPortInputStream::SerialPortInputStream() : raw_(4096) {}

// The minimum of 16 bytes keeps a zero or negative size from leaving fill() without room or
// turning into a huge unsigned size.
SerialPortInputStream::SerialPortInputStream(SerialStreamSource* src, AutoEvent* cancel, int bufferSize)
    : InputStream(src), p_evCancelIO_(cancel), raw_(static_cast<size_t>(std::max(bufferSize, 16)))
{}

SerialPortInputStream::~SerialPortInputStream() = default;

// The events are set after the base class has closed, so that a reader woken by them re-checks its
// state after that step and not before it.
void SerialPortInputStream::close()
{
    InputStream::close();
    if (p_evCancelIO_ != nullptr) {
        p_evCancelIO_->set();
    }
    wake_.set();
}

void SerialPortInputStream::setCancelEvent(AutoEvent* cancel)
{
    assert(p_evCancelIO_ == nullptr && "p_evCancelIO_ == 0");
    p_evCancelIO_ = cancel;
}

// May run on another thread than the reader, so it leaves raw_ and the pending event alone. The
// counter goes up before the wake: a reader woken earlier would see no change and sleep again.
void SerialPortInputStream::abortTransfers()
{
    abortSeq_.fetch_add(1);
    wake_.set();
}

std::shared_ptr<SharedDescriptor> SerialPortInputStream::openHandle() const
{
    return acquireOpen(p_src_);
}

// Run at the start of a call, this drops input that was buffered before an abort without reporting
// anything. An abort that arrives during a call goes through throwIfAborted() and ends that call.
void SerialPortInputStream::syncAbort()
{
    const unsigned seq = abortSeq_.load();
    if (seq != seenAbortSeq_) {
        seenAbortSeq_ = seq;
        discardInput();
    }
}

void SerialPortInputStream::throwIfAborted()
{
    if (abortSeq_.load() != seenAbortSeq_) {
        syncAbort();
        throw SerialPortIOExc("::GetOverlappedResult()", ECANCELED);
    }
}

// Forgets what this stream has buffered and any event noted for it; bytes still held by the driver
// are not touched.
void SerialPortInputStream::discardInput()
{
    rawBegin_ = 0;
    rawEnd_ = 0;
    pendingEvent_ = 0;
    pendingErrors_ = 0;
}

// The counters run on from before this stream's use, so the first poll only records them as the
// baseline and its flags are ignored. Counting is switched on again even if an earlier port had no
// counters.
void SerialPortInputStream::resetLineCounters()
{
    countersAvailable_ = true;
    std::memset(lastCounters_, 0, sizeof lastCounters_);
    const auto handle = acquireFrom(p_src_);
    if (handle) {
        pollLineErrors(handle->get());
    }
}

// Turns the driver's running totals into flags by comparing them with the last ones seen. If the
// framing count went from 2 to 5 and the others stayed, the result is SERIAL_ERR_FRAME once; the
// next call with the same totals gives 0. The number of errors is not kept.
int SerialPortInputStream::pollLineErrors(int fd)
{
    if (!countersAvailable_) {
        return 0;
    }
    serial_icounter_struct counts{};
    if (::ioctl(fd, TIOCGICOUNT, &counts) != 0) {
        // Pseudo-terminals and some adapters keep no counters.
        countersAvailable_ = false;
        return 0;
    }
    const int now[5] = {counts.frame, counts.parity, counts.overrun, counts.buf_overrun, counts.brk};
    int flags = 0;
    if (now[0] != lastCounters_[0]) {
        flags |= SERIAL_ERR_FRAME;
    }
    if (now[1] != lastCounters_[1]) {
        flags |= SERIAL_ERR_PARITY;
    }
    if (now[2] != lastCounters_[2]) {
        flags |= SERIAL_ERR_OVERRUN;
    }
    if (now[3] != lastCounters_[3]) {
        flags |= SERIAL_ERR_RXOVER;
    }
    std::memcpy(lastCounters_, now, sizeof now);
    return flags;
}

// Appends what the driver has ready to raw_ and returns the number of raw bytes added; 0 means
// that nothing was waiting or that the buffer is full.
int SerialPortInputStream::fill(const SharedDescriptor& handle)
{
    // Moves the undecoded rest to the front to regain room: with rawBegin_ 10 and rawEnd_ 14, four
    // bytes move and rawEnd_ becomes 4. The two ranges may overlap, hence memmove().
    if (rawBegin_ > 0) {
        std::memmove(raw_.data(), raw_.data() + rawBegin_, static_cast<size_t>(rawEnd_ - rawBegin_));
        rawEnd_ -= rawBegin_;
        rawBegin_ = 0;
    }
    const int room = static_cast<int>(raw_.size()) - rawEnd_;
    if (room <= 0) {
        return 0;
    }
    for (;;) {
        const ssize_t n = ::read(handle.get(), raw_.data() + rawEnd_, static_cast<size_t>(room));
        if (n > 0) {
            rawEnd_ += static_cast<int>(n);
            // Overruns lose bytes without a mark in the input: report them from the counters.
            const int lost = pollLineErrors(handle.get()) & (SERIAL_ERR_OVERRUN | SERIAL_ERR_RXOVER);
            // An event noted earlier is not overwritten. Parity and framing flags are masked out
            // above because take() reports those at their mark in the input.
            if (lost != 0 && pendingEvent_ == 0) {
                pendingEvent_ = SERIAL_EV_ERR;
                pendingErrors_ = lost;
            }
            return static_cast<int>(n);
        }
        const int err = n < 0 ? errno : EIO;  // 0 bytes: the line hung up
        if (err == EINTR) {
            continue;
        }
        if (err == EAGAIN) {
            return 0;
        }
        // A failure after the source was closed is reported as a closed stream, not as an error of
        // the line.
        if (handle.isClosed()) {
            throw IOStreamClosedExc();
        }
        throw SerialPortIOExc("::ReadFile()", err);
    }
}

// Counts the data bytes that take() could deliver now, and like take() answers 0 while an event is
// pending.
int SerialPortInputStream::decodable() const
{
    if (pendingEvent_ != 0) {
        return 0;
    }
    return SerialLineDecoder::countData(raw_.data() + rawBegin_, rawEnd_ - rawBegin_);
}

// Decodes at most count data bytes into out. rawBegin_ advances by the raw bytes used up, which
// need not equal the number of data bytes returned. An event found on the way is only noted here,
// so the caller can still deliver the bytes already produced.
int SerialPortInputStream::take(unsigned char* out, int count)
{
    if (pendingEvent_ != 0 || count < 1) {
        return 0;
    }
    const SerialLineDecoder::Result r =
        SerialLineDecoder::decode(raw_.data() + rawBegin_, rawEnd_ - rawBegin_, out, count);
    rawBegin_ += r.consumed;
    if (r.event == SerialLineDecoder::e_serialLineBreak) {
        pendingEvent_ = SERIAL_EV_BREAK;
    } else if (r.event == SerialLineDecoder::e_serialLineError) {
        const auto handle = acquireFrom(p_src_);
        int flags = handle ? pollLineErrors(handle->get()) : 0;
        // When the counters name neither kind, both flags are set: flags 0 becomes 0x000C, which
        // reads as err code=12 in the message.
        if ((flags & (SERIAL_ERR_PARITY | SERIAL_ERR_FRAME)) == 0) {
            // The mark does not tell parity from framing errors.
            flags |= SERIAL_ERR_PARITY | SERIAL_ERR_FRAME;
        }
        pendingEvent_ = SERIAL_EV_ERR;
        pendingErrors_ = flags;
    }
    return r.produced;
}

// Does not return. An error takes precedence when the mask holds a break as well.
void SerialPortInputStream::throwEvent(int eventMask)
{
    if ((eventMask & SERIAL_EV_ERR) != 0) {
        throw SerialPortIOExc("Hardware comm error.", pendingErrors_);
    }
    throw BreakSerialPortIOExc();
}

// With mask 0 this returns the number of bytes ready to read; with an error or break bit it always
// throws.
int SerialPortInputStream::checkStatus(int eventMask)
{
    const auto handle = openHandle();
    syncAbort();
    fill(*handle);
    if ((eventMask & (SERIAL_EV_ERR | SERIAL_EV_BREAK)) != 0) {
        // Cleared before the throw, or the next read() would report the same event a second time.
        if (eventMask == pendingEvent_) {
            pendingEvent_ = 0;
        }
        throwEvent(eventMask);
    }
    return decodable();
}

// A pending break or error is not thrown from here; it shows as 0 bytes until read() or
// checkStatus() reports it.
int SerialPortInputStream::available()
{
    return checkStatus(0);
}

// A timeout returns normally, so the caller must look for data itself. Closing is tested first,
// then an abort, then the cancel event, so a close that also set the cancel event is reported as a
// close.
void SerialPortInputStream::waitReadable(const SharedDescriptor& handle, int ms)
{
    const WaitResult r = waitPort(handle.get(), POLLIN, p_evCancelIO_, wake_, ms, [&] {
        if (handle.isClosed()) {
            throw IOStreamClosedExc();
        }
        throwIfAborted();
    });
    if (handle.isClosed()) {
        throw IOStreamClosedExc();
    }
    throwIfAborted();
    if (r.cancelled) {
        throw SerialPortIOExc("::GetOverlappedResult()", ECANCELED);
    }
}

// Returns what is there instead of waiting for count bytes. With blockingChunks_ set it waits
// once, for at most 20 ms: asked for 10 with 4 buffered and 3 more arriving, it returns 7. A line
// event is left pending and merely ends the chunk.
int SerialPortInputStream::readChunk(unsigned char* buf, int count)
{
    const auto handle = openHandle();
    if (buf == nullptr || count < 1) {
        return 0;
    }
    syncAbort();
    fill(*handle);
    int n = take(buf, count);
    if (n < count && pendingEvent_ == 0 && blockingChunks_.load()) {
        waitReadable(*handle, 20);
        fill(*handle);
        n += take(buf + n, count - n);
    }
    return n;
}

// Blocks until length bytes are delivered or a line event cuts the block short. Asked for 8 when 5
// bytes are followed by a break, it returns 5, and the next call throws the break. A close, abort
// or cancel throws even if some bytes were already copied.
int SerialPortInputStream::read(unsigned char* buf, int offset, int length)
{
    const auto handle = openHandle();
    if (buf == nullptr || length < 1) {
        return 0;
    }
    assert(offset >= 0 && "offset >= 0");
    syncAbort();
    int n = 0;
    for (;;) {
        if (handle->isClosed()) {
            throw IOStreamClosedExc();
        }
        throwIfAborted();
        if (pendingEvent_ != 0) {
            if (n > 0) {
                return n;
            }
            const int event = pendingEvent_;
            // Cleared first, so that the read after the exception goes on with the input behind
            // the event.
            pendingEvent_ = 0;
            throwEvent(event);
        }
        n += take(buf + offset + n, length - n);
        if (n == length) {
            return n;
        }
        // A newly noted event or fresh raw bytes go back through the loop at once; only an empty
        // driver leads to the wait, which has no time limit.
        if (pendingEvent_ != 0 || fill(*handle) > 0) {
            continue;
        }
        waitReadable(*handle, -1);
    }
}

SerialPortOutputStream::SerialPortOutputStream() = default;

SerialPortOutputStream::SerialPortOutputStream(SerialStreamSource* src, AutoEvent* cancel)
    : OutputStream(src), p_evCancelIO_(cancel)
{}

SerialPortOutputStream::~SerialPortOutputStream() = default;

void SerialPortOutputStream::close()
{
    OutputStream::close();
    if (p_evCancelIO_ != nullptr) {
        p_evCancelIO_->set();
    }
    wake_.set();
}

void SerialPortOutputStream::setCancelEvent(AutoEvent* cancel)
{
    assert(p_evCancelIO_ == nullptr && "p_evCancelIO_ == 0");
    p_evCancelIO_ = cancel;
}

// The counter must change before the wake, since checkState in write() recognises an abort by the
// counter alone.
void SerialPortOutputStream::abortTransfers()
{
    abortSeq_.fetch_add(1);
    wake_.set();
}

// Sends the whole block or throws. A null buffer returns before the port is looked at, while a
// zero or negative length still throws on a closed port.
void SerialPortOutputStream::write(const unsigned char* buf, int offset, int length)
{
    if (buf == nullptr) {
        return;
    }
    const auto handle = acquireOpen(p_src_);
    assert(offset >= 0 && "offset >= 0");
    // A purge before this write began does not concern it.
    seenAbortSeq_ = abortSeq_.load();
    // One deadline covers the whole block: each wait gets only the time that is left, so a slowly
    // draining port cannot stretch the limit.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(SERIAL_WRITE_TIMEOUT_MS);
    // Runs before each write, again inside waitPort() once the waiters are registered, and after
    // the wait, so that a close or abort is noticed at each of these points.
    const auto checkState = [&] {
        if (handle->isClosed()) {
            throw IOStreamClosedExc();
        }
        if (abortSeq_.load() != seenAbortSeq_) {
            seenAbortSeq_ = abortSeq_.load();
            throw SerialPortIOExc("::WriteFile()", ECANCELED);
        }
    };

    const unsigned char* p = buf + offset;
    size_t left = length > 0 ? static_cast<size_t>(length) : 0;
    while (left > 0) {
        checkState();
        const ssize_t n = ::write(handle->get(), p, left);
        // The driver may accept only part: of 100 bytes with 60 taken, the next round offers the
        // remaining 40.
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
            continue;
        }
        const int err = n < 0 ? errno : EIO;
        if (err == EINTR) {
            continue;
        }
        if (err != EAGAIN) {
            // A close or abort that caused the failure is reported in place of the bare error
            // number.
            checkState();
            throw SerialPortIOExc("::WriteFile()", err);
        }
        const auto now = std::chrono::steady_clock::now();
        // Rounded up, because 0.4 ms left would otherwise become 0 and count as a timeout before
        // the deadline.
        const int ms =
            now >= deadline
                ? 0
                : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        const WaitResult r = ms > 0 ? waitPort(handle->get(), POLLOUT, p_evCancelIO_, wake_, ms, checkState)
                                    : WaitResult{false, true};
        // A close or abort wins over a cancel or timeout seen in the same wait.
        checkState();
        // If the flush fails, a timeout is replaced by the flush error, whereas a cancel is still
        // reported as a cancel.
        if (r.cancelled || r.timedOut) {
            // The rest of the block is abandoned: what the driver holds of it is dropped, so that
            // no half block goes out later.
            if (::tcflush(handle->get(), TCOFLUSH) != 0 && r.timedOut) {
                throw SerialPortIOExc("::CancelIo()", errno);
            }
            if (r.cancelled) {
                throw SerialPortIOExc("::WriteFile()", ECANCELED);
            }
            throw SerialPortIOExc("Write timeout.");
        }
    }
}
