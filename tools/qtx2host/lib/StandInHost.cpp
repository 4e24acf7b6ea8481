/*
 * Runs a protocol host inside the calling process, over TCP, a pseudo-terminal or both. A service
 * thread accepts connections and collects ended links, while each link has its own thread that
 * reads bytes, cuts them into packets, hands them to the dispatcher and writes the reply. Cues
 * queued through the public methods alter how commands are answered, and in push mode the link's
 * thread also sends datasets that fall due. The link threads share the instrument state under its
 * own lock; the list of links, the terminal and the packet record each have a separate mutex.
 * start() opens the descriptors before it starts threads, and stop() joins the threads before it
 * closes the descriptors.
 */
#include "qtx2host/lib/StandInHost.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "common/util/Exc.h"
#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCPacketAsm.h"
#include "marncomm/source/MCTypes.h"
#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx2host/lib/HostCall.h"
#include "qtx2host/lib/HostClass.h"
#include "qtx2host/lib/HostClasses.h"
#include "qtx2host/lib/HostCues.h"
#include "qtx2host/lib/HostDispatcher.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostLinkIo.h"
#include "qtx2host/lib/HostNet.h"
#include "qtx2host/lib/HostSession.h"
#include "qtx2host/lib/HostState.h"
#include "qtx2host/lib/HostileTexts.h"

namespace {

// How often the hostile mode reports a transient when no period is given.
constexpr int HOSTILE_ARC_PERIOD_MS = 1000;

// The host's threads carry its name, so that a program sharing its process (a benchmark that pins the
// program's threads to one core) can tell them apart; threads they start inherit it.
void nameHostThread()
{
    // Linux takes at most 15 characters here and refuses a longer name; the result is not looked
    // at.
    pthread_setname_np(pthread_self(), "qtx2host");
}

// The counter starts at 0, so the descriptor is not readable until signalFd() writes to it. Throws
// Exc when none can be created; the callers rely on never getting -1.
int makeEventFd()
{
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        const std::string text = "qtx2host: cannot create an event: " + std::system_category().message(errno);
        throw Exc(text.c_str());
    }
    return fd;
}

// Adds 1 to the counter, which leaves the descriptor readable until someone drains it. One signal
// therefore reaches all threads that poll the same descriptor, and several signals before a drain
// merge into one wake-up.
void signalFd(int fd)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof(one));
}

// One read takes the whole counter back to 0, whether it held 1 or 5. Without a pending signal the
// non-blocking read fails at once, which is harmless.
void drainFd(int fd)
{
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd, &value, sizeof(value));
}

// Marks the descriptor as closed, so a second call does nothing and cannot close a number the
// system has since given to something else.
void closeFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// How a link's serving ended.
enum class LinkEnd {
    Closed,  // the peer closed or the descriptor failed
    Stopped,  // the host stops
    Dropped  // dropNow, or a cue closed it
};

// Any result other than the two named ones, such as a short write, counts as the peer having
// closed.
LinkEnd endFromIo(int result)
{
    switch (result) {
    case HostLinkIo::e_ioStopped:
        return LinkEnd::Stopped;
    case HostLinkIo::e_ioDropped:
        return LinkEnd::Dropped;
    default:
        return LinkEnd::Closed;
    }
}

}  // namespace

// One link: a TCP connection, or the pseudo-terminal (which outlives its clients).
struct HostLink {
    HostLink(uint32_t id, bool pty) : session(id, pty) {}

    HostSession session;  // under the host's lock
    int fd = -1;  // TCP: the socket, owned; the pseudo-terminal: unused
    // Signalled by dropNow() and polled by the link's thread, so it stays open until that thread
    // has been joined.
    int dropFd = -1;  // owned
    std::string peer;
    bool announced = false;  // its log-in was reported (link thread only)
    bool dropRequested = false;  // dropNow waits for it to be handled (under linksMutex_)
    // Stored after the link is already in the list, hence the joinable() test before it is joined.
    std::thread thread;
    // Set near the end of the link's thread, not at its very end: a TCP link still reports its
    // leaving afterwards. The link may be destroyed only after the join.
    std::atomic<bool> finished{false};
};

// Where two of these locks are held together, the order is fixed: lifeMutex_ outside the others,
// and linksMutex_ before the state's lock, as in sessions(). New code must not take linksMutex_
// while it holds the state's lock, or two threads could wait for each other.
class StandInHost::Impl {
public:
    explicit Impl(StandInHostOptions options) : opts_(std::move(options))
    {
        registerHostClasses(classes_, state_);
        state_.instrument().daqClass().pushPeriodUs = opts_.pushPeriodUs > 0 ? opts_.pushPeriodUs : 0;
    }

    // The threads use the members below, so they must have ended before the first member is
    // destroyed.
    ~Impl() { stop(); }

    void start();
    void stop();
    // The transient records and hostile texts the options ask for.
    void startProduction();

    StandInHostOptions opts_;
    HostState state_;
    HostClassRegistry classes_;
    // Built from classes_ and state_, so it has to be declared after both.
    HostDispatcher dispatcher_{classes_, state_};
    HostCueQueue cues_;
    // Held replies: a release lets every reply held before it go. A held reply looks for its release this often.
    static constexpr int HELD_POLL_MS = 5;
    // A running count rather than a flag: each held reply compares it with the value it saw at
    // first, so one increment frees all replies held at that moment and none held later.
    std::atomic<uint64_t> releases_{0};
    std::atomic<int> held_{0};

    mutable std::mutex lifeMutex_;  // start and stop
    // Also tells the failure path of start() whether threads may exist.
    std::atomic<bool> running_{false};
    std::atomic<int> port_{0};
    // Never drained, so it stays readable for all threads once stop() signals it; each start()
    // makes a new one.
    int stopFd_ = -1;
    // Signalled by a TCP link that ended, to have the service thread join it.
    int reapFd_ = -1;
    int listenFd_ = -1;
    std::thread serviceThread_;

    mutable std::mutex linksMutex_;
    mutable std::condition_variable linksCv_;
    // The threads keep raw pointers to their links, which stay valid because the list owns them
    // through pointers and erasing one leaves the others in place.
    std::list<std::unique_ptr<HostLink>> links_;
    // TCP links being served; the pseudo-terminal is not counted.
    int tcpCount_ = 0;
    uint32_t nextLinkId_ = 1;

    mutable std::mutex ptyMutex_;
    PtyPair pty_;
    // Empty without a COM port link, which is also how reopenPty() knows whether there is one to
    // renew.
    std::string comLink_;

    mutable std::mutex recordMutex_;
    mutable std::condition_variable recordCv_;
    std::deque<HostPacketRecord> record_;
    // Packets recorded since construction. Neither the limit on record_ nor clearReceived() lowers
    // it.
    uint64_t packetCount_ = 0;

    std::mutex eventMutex_;

    void emit(const std::string& line);
    // A client left: nothing is charged to it from now on. Returns "; the receiver dropped n of its
    // datasets" for a client that lost any; empty otherwise.
    std::string leave(uint32_t link);
    void record(uint32_t link, const uint8_t* bytes, int n);

    void serviceLoop();
    void acceptAll();
    void reapFinished(bool all);
    HostLink* addLink(bool pty, int fd);

    void runTcpLink(HostLink* link);
    void runPtyLink(HostLink* link);
    // Serves one descriptor until it ends.
    LinkEnd serve(HostLink& link, int fd, bool socket);
    // One whole received packet; false with *end set when the link must end.
    bool process(HostLink& link, HostLinkIo& io, HostReply& reply, const uint8_t* frame, int n, LinkEnd* end);
    void announceLogin(HostLink& link);
    // Push mode: the receiver runs, started by this link, and the DAQ method is 2.
    bool isPushing(HostLink& link);
    // Sends the datasets queued in the active data instance as type-5 packets; false when the link
    // failed.
    bool pushDue(HostLink& link, HostLinkIo& io);
    // A heartbeat back, for a link that logged in with a heartbeat period.
    bool answersHeartbeats(HostLink& link);
    // Limits how long a due dataset waits on a link whose client sends nothing.
    static constexpr int PUSH_POLL_MS = 2;
    std::atomic<uint64_t> pushed_{0};
    // Replaces the pseudo-terminal by a new one (the old one is hung up); false when that fails.
    bool reopenPty();
    void cleanupDescriptors();
};

std::string StandInHost::Impl::leave(uint32_t link)
{
    CriticalSectionGuard guard(state_.lock());
    SimReceiver& rx = state_.instrument().receiver();
    // The receiver catches up while the client still counts; only then is the client taken off and
    // its total read.
    rx.pump();
    rx.clientLeft(link);
    const uint64_t n = rx.droppedFor(link);
    return n == 0 ? std::string() : "; the receiver dropped " + std::to_string(n) + " of its datasets";
}

// The mutex keeps calls from different threads apart, so the callback need not be reentrant. It
// runs on the thread that reports, often a link's own, so it must not call stop(), which would
// wait for that same thread.
void StandInHost::Impl::emit(const std::string& line)
{
    if (opts_.onEvent) {
        std::lock_guard<std::mutex> guard(eventMutex_);
        opts_.onEvent(line);
    }
}

void StandInHost::Impl::record(uint32_t link, const uint8_t* bytes, int n)
{
    {
        std::lock_guard<std::mutex> guard(recordMutex_);
        HostPacketRecord rec;
        rec.link = link;
        rec.bytes.assign(bytes, bytes + n);
        record_.push_back(std::move(rec));
        // At least one packet is kept, even for a size of 0 or less. With a size of 3, the fourth
        // packet pushes out the first.
        const size_t keep = static_cast<size_t>(opts_.recordSize < 1 ? 1 : opts_.recordSize);
        while (record_.size() > keep) {
            record_.pop_front();
        }
        ++packetCount_;
    }
    // Notified after the mutex is released, so that a woken waiter does not block on it straight
    // away.
    recordCv_.notify_all();
}

// The options are checked before anything is opened, so a refused combination leaves nothing to
// undo. A failure later on releases what was opened and passes the exception to the caller.
void StandInHost::Impl::start()
{
    std::lock_guard<std::mutex> life(lifeMutex_);
    if (running_) {
        throw Exc("qtx2host: the host is already running");
    }
    if (!opts_.serveTcp && !opts_.servePty) {
        throw Exc("qtx2host: nothing to serve (neither TCP nor a pseudo-terminal)");
    }
    if (!opts_.comName.empty() && !opts_.servePty) {
        throw Exc("qtx2host: a COM port link needs the pseudo-terminal");
    }
    if (!opts_.comName.empty() && !isComName(opts_.comName)) {
        const std::string text = "qtx2host: invalid COM port name '" + opts_.comName + "' (COM1 to COM255)";
        throw Exc(text.c_str());
    }
    try {
        stopFd_ = makeEventFd();
        reapFd_ = makeEventFd();
        if (opts_.serveTcp) {
            listenFd_ = openListener(opts_.address, opts_.port);
            port_ = boundPort(listenFd_);
        }
        if (opts_.servePty) {
            std::lock_guard<std::mutex> guard(ptyMutex_);
            pty_ = openPty();
            if (!opts_.comName.empty()) {
                comLink_ = makeComLink(opts_.comName, pty_.path);
            }
        }
        startProduction();
        // Set before the first thread starts: if creating the second thread fails, the handler
        // below must know that it has to stop and join the first.
        running_ = true;
        if (opts_.servePty) {
            HostLink* link = addLink(true, -1);
            link->thread = std::thread([this, link] {
                nameHostThread();
                runPtyLink(link);
            });
        }
        // Started last, because this thread reaps: the terminal link's thread object has to be
        // stored before anything can try to join it.
        serviceThread_ = std::thread([this] {
            nameHostThread();
            serviceLoop();
        });
    } catch (...) {
        // Without running_ no thread was started and closing the descriptors is enough. With it,
        // the threads are ended first, in the same order as in stop().
        if (running_) {
            signalFd(stopFd_);
            if (serviceThread_.joinable()) {
                serviceThread_.join();
            }
            reapFinished(true);
            running_ = false;
        }
        cleanupDescriptors();
        throw;
    }
}

// Works from the current options, so it can be called again after a change, as setArcPeriod()
// does. It takes the state's lock itself.
void StandInHost::Impl::startProduction()
{
    CriticalSectionGuard guard(state_.lock());
    HostInstrument& ins = state_.instrument();
    std::vector<std::string> texts = opts_.arcDescriptions;
    int periodMs = opts_.arcPeriodMs;
    if (opts_.hostile) {
        // The hostile texts replace the descriptions from the options; the two are not mixed.
        texts.clear();
        for (unsigned v = 0; v < 8; ++v) {
            texts.push_back(hostile::text(SimReceiver::DESCRIPTION_CHARS, v));
        }
        // A given period of 250 ms stays as it is; 0 or less becomes 1000 ms, so the hostile mode
        // always produces transients.
        periodMs = periodMs > 0 ? periodMs : HOSTILE_ARC_PERIOD_MS;
        MCT_Identity id = state_.hostIdentity().getAttr();
        // The text is asked for one character shorter than the array, because the copy below
        // includes the terminating zero.
        const std::string name = hostile::text(sizeof id.name - 1, 1);
        std::memcpy(id.name, name.c_str(), name.size() + 1);
        state_.hostIdentity().setAttr(id);
    } else if (texts.empty()) {
        // The receiver is thus never handed an empty list of descriptions.
        texts.emplace_back("Arc<?>Host");
    }
    ins.receiver().setHostileTexts(opts_.hostile);
    // Reads the arc configuration at each call, so a client's later change is picked up. The
    // function takes no lock of its own: whoever calls it must hold the state's lock.
    ins.receiver().produceArcs(periodMs, std::move(texts), [&ins] {
        ArcCfgAttr cfg;
        ins.arcCfg().getAttr(cfg);
        return cfg;
    });
}

// Does nothing when the host is not running, so the destructors can call it again after an
// explicit stop.
void StandInHost::Impl::stop()
{
    std::lock_guard<std::mutex> life(lifeMutex_);
    if (!running_) {
        return;
    }
    signalFd(stopFd_);
    if (serviceThread_.joinable()) {
        // The service thread must be gone before the links are collected, otherwise it could
        // accept a connection after the list was emptied and leave a thread nobody joins.
        serviceThread_.join();
    }
    reapFinished(true);
    running_ = false;
    // Only now does no thread poll these descriptors any more. Closed earlier, their numbers could
    // be reused while a thread still waits on them.
    cleanupDescriptors();
}

// Also runs after a start() that failed halfway, when some descriptors are still -1 and closeFd()
// skips them.
void StandInHost::Impl::cleanupDescriptors()
{
    closeFd(listenFd_);
    closeFd(reapFd_);
    closeFd(stopFd_);
    std::lock_guard<std::mutex> guard(ptyMutex_);
    // Comes before closePty(), while pty_.path still tells which terminal the link was made for.
    removeComLink(comLink_, pty_.path);
    comLink_.clear();
    closePty(pty_);
}

HostLink* StandInHost::Impl::addLink(bool pty, int fd)
{
    std::lock_guard<std::mutex> guard(linksMutex_);
    // The pseudo-terminal has the fixed number 0 and TCP links count up from 1, so the numbers
    // never clash. They are not reused when a client leaves.
    auto link = std::make_unique<HostLink>(pty ? 0 : nextLinkId_++, pty);
    link->fd = fd;
    // May throw. The link is not yet in the list or counted then, and the caller still has to
    // close fd itself.
    link->dropFd = makeEventFd();
    HostLink* raw = link.get();
    links_.push_back(std::move(link));
    if (!pty) {
        ++tcpCount_;
    }
    linksCv_.notify_all();
    return raw;
}

void StandInHost::Impl::serviceLoop()
{
    for (;;) {
        // revents start at 0, so when a signal interrupts poll() the tests below find nothing and
        // the loop simply waits again.
        pollfd fds[3] = {{stopFd_, POLLIN, 0}, {reapFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        const int rc = ::poll(fds, listenFd_ >= 0 ? 3 : 2, -1);
        if (rc < 0 && errno != EINTR) {
            return;
        }
        // Tested first, so that a stop wins over connections that are still waiting to be
        // accepted.
        if (fds[0].revents != 0) {
            return;
        }
        if (fds[1].revents != 0) {
            // Drained before the scan: a link that finishes during the scan then leaves a fresh
            // signal for the next round. The other way round its signal could be wiped out without
            // the link having been seen.
            drainFd(reapFd_);
            reapFinished(false);
        }
        if (listenFd_ >= 0 && fds[2].revents != 0) {
            acceptAll();
        }
    }
}

// Takes all waiting connections in one go, since one wake-up may stand for several. It runs on the
// service thread, which also reaps, so a new link's thread is stored before anyone tries to join
// it.
void StandInHost::Impl::acceptAll()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;  // EAGAIN: all taken; anything else: the next poll tells again
        }
        // Replies are small and the client waits for each, so the kernel must not hold them back
        // to gather more data.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        HostLink* link = nullptr;
        try {
            link = addLink(false, fd);
        } catch (const Exc& e) {
            ::close(fd);
            emit(e.getMessage());
            continue;
        }
        // Peer name and event come before the thread starts, so the "connected" line precedes
        // whatever this client's own thread reports.
        link->peer = peerName(fd);
        emit("client " + std::to_string(link->session.link()) + " connected from " + link->peer);
        link->thread = std::thread([this, link] {
            nameHostThread();
            runTcpLink(link);
        });
    }
}

// Takes either the finished links or all of them. For all, stopFd_ must have been signalled
// already, or the joins would wait for clients to leave.
void StandInHost::Impl::reapFinished(bool all)
{
    // Links are moved out under the lock but joined outside it. A link's thread needs linksMutex_
    // to mark itself finished, so joining with the lock held would deadlock.
    std::list<std::unique_ptr<HostLink>> done;
    {
        std::lock_guard<std::mutex> guard(linksMutex_);
        for (auto it = links_.begin(); it != links_.end();) {
            if (all || (*it)->finished) {
                done.push_back(std::move(*it));
                it = links_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& link : done) {
        if (link->thread.joinable()) {
            // Waits for the last steps after finished was set. dropFd is closed afterwards;
            // dropNow() cannot reach it any more, because the link has left the list.
            link->thread.join();
        }
        closeFd(link->dropFd);
    }
}

void StandInHost::Impl::runTcpLink(HostLink* link)
{
    serve(*link, link->fd, true);
    dispatcher_.endSession(link->session);
    // The session has ended and the socket is closed before the count falls, so a caller of
    // waitForConnectionCount() can rely on both.
    closeFd(link->fd);
    {
        std::lock_guard<std::mutex> guard(linksMutex_);
        --tcpCount_;
        link->finished = true;
    }
    linksCv_.notify_all();
    emit("client " + std::to_string(link->session.link()) + " left" + leave(link->session.link()));
    // The signal comes last, so the service thread's join waits only briefly.
    signalFd(reapFd_);
}

// Serves one client after another on the same link: after a drop or a failure the session is ended
// and a new terminal opened, until the host stops or no terminal can be had.
void StandInHost::Impl::runPtyLink(HostLink* link)
{
    for (;;) {
        int master = -1;
        {
            std::lock_guard<std::mutex> guard(ptyMutex_);
            master = pty_.master;
        }
        const LinkEnd end = master >= 0 ? serve(*link, master, false) : LinkEnd::Stopped;
        dispatcher_.endSession(link->session);
        // Lets the next client's log-in be reported on this same link.
        link->announced = false;
        if (end == LinkEnd::Stopped) {
            break;
        }
        // Dropped, or the terminal failed: hang it up and serve a fresh one.
        drainFd(link->dropFd);
        // The drop counts as handled only after this, so when dropNow() returns in time the old
        // line is hung up and ptyPath() already gives the new one.
        const bool reopened = reopenPty();
        {
            std::lock_guard<std::mutex> guard(linksMutex_);
            link->dropRequested = false;
        }
        linksCv_.notify_all();
        if (!reopened) {
            break;
        }
    }
    {
        std::lock_guard<std::mutex> guard(linksMutex_);
        link->finished = true;
    }
    linksCv_.notify_all();
}

bool StandInHost::Impl::reopenPty()
{
    std::string path;
    {
        std::lock_guard<std::mutex> guard(ptyMutex_);
        // Kept because the old COM link is removed after the old terminal was closed and pty_
        // overwritten.
        const std::string oldPath = pty_.path;
        closePty(pty_);
        try {
            pty_ = openPty();
            if (!comLink_.empty()) {
                removeComLink(comLink_, oldPath);
                comLink_ = makeComLink(opts_.comName, pty_.path);
            }
        } catch (const Exc& e) {
            emit(e.getMessage());
            // When only the COM link failed, the new terminal is open and serving goes on; when
            // openPty() failed, there is nothing left to serve.
            return pty_.master >= 0;
        }
        path = pty_.path;
    }
    emit("serial line reopened on " + path);
    return true;
}

// Bytes collect in a buffer that outlives single reads, because a read may end in the middle of a
// packet or bring several at once. Whether to push is decided anew on each turn, so a command that
// starts or stops the receiver takes effect right after its reply.
LinkEnd StandInHost::Impl::serve(HostLink& link, int fd, bool socket)
{
    HostLinkIo io(fd, socket, stopFd_, link.dropFd);
    HostReply reply;
    std::vector<uint8_t> in;
    std::vector<uint8_t> chunk(8192);
    for (;;) {
        // In push mode the link also sends the datasets that fall due between commands.
        const bool push = isPushing(link);
        const int got = io.readSome(chunk.data(), static_cast<int>(chunk.size()), push ? PUSH_POLL_MS : -1);
        // Done before the read's result is looked at, so datasets also go out when the client
        // keeps sending commands and the read never times out.
        if (push && !pushDue(link, io)) {
            return LinkEnd::Closed;
        }
        if (got == HostLinkIo::e_ioTimeout) {
            continue;
        }
        if (got <= 0) {
            return endFromIo(got);
        }
        in.insert(in.end(), chunk.begin(), chunk.begin() + got);
        size_t pos = 0;
        while (in.size() - pos >= static_cast<size_t>(MC_LENGTH_SIZE)) {
            const int length = getBE16(in.data() + pos);
            // The peer's frame: the length field counts itself, the header and the payload; the
            // check word follows. A length below 2 cannot count even itself: two bytes are taken.
            const size_t need =
                static_cast<size_t>(length < MC_LENGTH_SIZE ? MC_LENGTH_SIZE : length + MC_CHECKWORD_SIZE);
            // A length field of 8 needs 10 bytes with the check word. If only 9 have arrived, they
            // stay in the buffer for the next read; if 25 have arrived as two such packets and a
            // part of a third, pos ends at 20 and 5 bytes remain.
            if (in.size() - pos < need) {
                break;
            }
            LinkEnd end = LinkEnd::Closed;
            if (!process(link, io, reply, in.data() + pos, static_cast<int>(need), &end)) {
                return end;
            }
            pos += need;
        }
        // Removed once per read rather than once per packet, as each removal moves the rest of the
        // buffer.
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(pos));
    }
}

bool StandInHost::Impl::process(HostLink& link, HostLinkIo& io, HostReply& reply, const uint8_t* frame, int n,
                                LinkEnd* end)
{
    // Recorded before anything else, so packets that a cue leaves unanswered are counted too. A
    // recorded packet has not necessarily been handled yet.
    record(link.session.link(), frame, n);
    // The size is tested first, since a frame with a broken length can be just two bytes and has
    // no type byte. A heartbeat answered here uses up no cue.
    if (n >= MC_LENGTH_SIZE + MC_HEADER_SIZE && frame[MC_LENGTH_SIZE] == e_mcpktHeartbeat &&
        answersHeartbeats(link)) {
        // A client that asked for a heartbeat period hears that the host is alive.
        MCPacket heartbeat(MC_MIN_PACKET_SIZE);
        // Only the number is fetched under the lock. Writing with it held could block the other
        // links for as long as this client does not read.
        uint8_t connInst = 0;
        {
            CriticalSectionGuard guard(state_.lock());
            connInst = link.session.connInst();
        }
        MCPacketAsm::assembleHeartbeat(heartbeat, connInst, nullptr);
        const int len = heartbeat.getWireLength();
        const int rc = io.writeAll(heartbeat.getBuffer(), len);
        if (rc != len) {
            *end = endFromIo(rc);
            return false;
        }
        return true;
    }
    // Only a command takes a cue; other packets leave the queue as it is, so a heartbeat in
    // between cannot use up a cue meant for the next command.
    const HostCue cue = HostDispatcher::isCommand(frame, n) ? cues_.take() : HostCue{};
    // The command is not carried out and gets no reply, but the link stays open.
    if (cue.kind == HostCue::Kind::Stall) {
        return true;
    }
    MCPacket* packet = nullptr;
    // The refusal is built from the command's own header, and the dispatcher never sees the
    // command, so it changes no state.
    if (cue.kind == HostCue::Kind::Nak) {
        HostCommand cmd;
        std::memcpy(cmd.header, frame + MC_LENGTH_SIZE, MC_HEADER_SIZE);
        packet = &reply.assembleNAK(cmd, static_cast<uint8_t>(cue.value));
    } else {
        // For the remaining cues the command really takes effect; they change only how its reply
        // is sent.
        packet = dispatcher_.handle(link.session, frame, n, reply);
        announceLogin(link);
    }
    // Nothing to send. A cue taken for this packet is not put back.
    if (packet == nullptr) {
        return true;
    }
    auto send = [&](const uint8_t* data, int len) {
        const int rc = io.writeAll(data, len);
        if (rc != len) {
            *end = endFromIo(rc);
            return false;
        }
        return true;
    };
    // The extra packet goes out ahead of the reply, so the client meets it while it waits for the
    // answer. Without given bytes it is a heartbeat.
    if (cue.kind == HostCue::Kind::ExtraPacket) {
        std::vector<uint8_t> extra = cue.bytes;
        if (extra.empty()) {
            MCPacket heartbeat(MC_MIN_PACKET_SIZE);
            uint8_t connInst = 0;
            {
                CriticalSectionGuard guard(state_.lock());
                connInst = link.session.connInst();
            }
            MCPacketAsm::assembleHeartbeat(heartbeat, connInst, nullptr);
            extra.assign(heartbeat.getBuffer(), heartbeat.getBuffer() + heartbeat.getWireLength());
        }
        if (!send(extra.data(), static_cast<int>(extra.size()))) {
            return false;
        }
    }
    const std::vector<uint8_t> bytes = applyCueToReply(cue, packet->getBuffer(), packet->getWireLength());
    if (cue.kind == HostCue::Kind::Late) {
        // A result of 1 means that the whole delay passed; anything else means that the stop or a
        // drop cut it short, and the reply is not sent.
        const int waited = io.pause(cue.count);
        if (waited != 1) {
            *end = endFromIo(waited);
            return false;
        }
    }
    if (cue.kind == HostCue::Kind::Held) {
        // The count is read before held_ rises. A caller that sees heldReplies() go up and then
        // releases is thus sure to free this reply; read afterwards, that release could already be
        // included and the reply would wait for another.
        const uint64_t before = releases_.load();
        ++held_;
        int waited = 1;
        // Each pause polls the host's stop and the link's drop at least once.
        while (waited == 1 && releases_.load() == before) {
            waited = io.pause(HELD_POLL_MS);
        }
        --held_;
        if (waited != 1) {
            *end = endFromIo(waited);
            return false;
        }
    }
    if (!send(bytes.data(), static_cast<int>(bytes.size()))) {
        return false;
    }
    // The bytes just sent are those the cue left of the reply. Ending as dropped closes a TCP
    // socket and makes the terminal's thread open a new terminal.
    if (cue.kind == HostCue::Kind::CloseMidReply) {
        *end = LinkEnd::Dropped;
        return false;
    }
    return true;
}

// The conditions are read under one lock, so they belong to the same moment. Only the link that
// started the receiver pushes; other clients get nothing unasked.
bool StandInHost::Impl::isPushing(HostLink& link)
{
    CriticalSectionGuard guard(state_.lock());
    HostInstrument& ins = state_.instrument();
    return link.session.connInst() != 0 && ins.daqClass().method == PUSH_METHOD &&
           ins.receiver().isRunning() && ins.receiver().starterLink() == link.session.link();
}

// Packs all waiting datasets into one buffer under the lock and writes it after the lock is
// released, so a slow client does not hold up the others.
bool StandInHost::Impl::pushDue(HostLink& link, HostLinkIo& io)
{
    std::vector<uint8_t> out;
    int packets = 0;
    {
        CriticalSectionGuard guard(state_.lock());
        HostInstrument& ins = state_.instrument();
        SimReceiver& rx = ins.receiver();
        rx.pump();
        uint8_t classId = 0;
        SimQueue q = SimQueue::Tracking;
        // Instance 3 takes from the sweep queue and 5 from the time-domain queue; any other value
        // means tracking.
        switch (ins.daqClass().activeDataInst) {
        case 3:
            classId = e_qtxclsSweepDAQ;
            q = SimQueue::Sweep;
            break;
        case 5:
            classId = e_qtxclsTdDAQ;
            q = SimQueue::Td;
            break;
        default:
            classId = e_qtxclsStdDAQ;
            break;
        }
        std::vector<uint8_t> bytes;
        while (rx.takeNext(q, bytes, link.session.link())) {
            // Length (counting itself, the header and the payload), header, payload, check word 0.
            const size_t length = 2 + MC_HEADER_SIZE + bytes.size();
            const size_t at = out.size();
            // The new bytes are zero, which already gives the check word its value. With a 6-byte
            // header and 300 bytes of data the length is 308, sent as 0x01 0x34, and the packet
            // takes 310 bytes.
            out.resize(at + length + 2, 0);
            out[at] = static_cast<uint8_t>(length >> 8);
            out[at + 1] = static_cast<uint8_t>(length & 0xFF);
            const uint8_t header[MC_HEADER_SIZE] = {
                e_mcpktDataPush,         link.session.connInst(), e_mcsvcExecute, classId, 1,
                e_mcidaqFnGetNextDataset};
            std::memcpy(&out[at + 2], header, MC_HEADER_SIZE);
            std::memcpy(&out[at + 2 + MC_HEADER_SIZE], bytes.data(), bytes.size());
            ++packets;
        }
    }
    if (out.empty()) {
        return true;
    }
    // Counted before the write, so the figure includes packets of a write that then fails.
    pushed_ += static_cast<uint64_t>(packets);
    return io.writeAll(out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
}

bool StandInHost::Impl::answersHeartbeats(HostLink& link)
{
    CriticalSectionGuard guard(state_.lock());
    return link.session.connInst() != 0 && link.session.hasConnParams() &&
           link.session.connParams().getAttr().attr7 != 0;
}

// Called after each handled packet, but reports only the change from not identified to identified.
// When the session stops being identified the flag falls back, and the next log-in is reported
// again. The line is built under the lock and reported after it.
void StandInHost::Impl::announceLogin(HostLink& link)
{
    std::string line;
    {
        CriticalSectionGuard guard(state_.lock());
        const bool identified = link.session.isIdentified();
        if (identified && !link.announced) {
            const MCT_Identity& id = link.session.clientIdentity().getAttr();
            line = "client " + std::to_string(link.session.link()) + " logged in: " + id.name + " v" +
                   std::to_string(id.versionMajor) + "." + std::to_string(id.versionMinor) + " " +
                   std::to_string(id.build) + ", connection instance " +
                   std::to_string(link.session.connInst());
        }
        link.announced = identified;
    }
    if (!line.empty()) {
        emit(line);
    }
}

StandInHost::StandInHost(StandInHostOptions options) : p_impl_(std::make_unique<Impl>(std::move(options))) {}

StandInHost::~StandInHost()
{
    stop();
}

void StandInHost::start()
{
    p_impl_->start();
}

void StandInHost::stop()
{
    p_impl_->stop();
}

// Reads the atomic flag without lifeMutex_, so it does not block while stop() waits for threads.
// It turns false only after they have ended.
bool StandInHost::isRunning() const
{
    return p_impl_->running_;
}

// The port really bound, which matters when the options ask for port 0. It is 0 before the first
// start with TCP and keeps its last value after stop().
int StandInHost::port() const
{
    return p_impl_->port_;
}

// The path can change whenever the terminal is reopened, so a client has to ask again after a
// drop.
std::string StandInHost::ptyPath() const
{
    std::lock_guard<std::mutex> guard(p_impl_->ptyMutex_);
    return p_impl_->pty_.path;
}

std::string StandInHost::comLinkPath() const
{
    std::lock_guard<std::mutex> guard(p_impl_->ptyMutex_);
    return p_impl_->comLink_;
}

HostClassRegistry& StandInHost::classes()
{
    return p_impl_->classes_;
}

// Handed out without locking: while the host runs, the caller must hold the state's lock() around
// each use.
HostState& StandInHost::state()
{
    return p_impl_->state_;
}

// In hostile mode start() and setArcPeriod() write their own name over the one set here; the other
// fields stay.
void StandInHost::setHostIdentity(const MCT_Identity& identity)
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.hostIdentity().setAttr(identity);
}

uint16_t StandInHost::injectArcRecord(const std::string& description)
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    HostInstrument& ins = p_impl_->state_.instrument();
    ArcCfgAttr cfg;
    ins.arcCfg().getAttr(cfg);
    return ins.receiver().injectArc(cfg, description);
}

// The lock is released before startProduction(), which takes it for itself. In hostile mode a
// period of 0 or less gives the default period instead of none.
void StandInHost::setArcPeriod(int periodMs)
{
    {
        CriticalSectionGuard guard(p_impl_->state_.lock());
        p_impl_->opts_.arcPeriodMs = periodMs;
    }
    p_impl_->startProduction();
}

void StandInHost::setOutputLevel(double factor)
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.instrument().receiver().setOutputLevel(factor);
}

void StandInHost::markTrackingDataset(int nth, uint32_t bits)
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.instrument().receiver().markTrackingDataset(nth, bits);
}

void StandInHost::limitBatches(int n)
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.instrument().receiver().setBatchLimit(n);
}

void StandInHost::changeConfigByOther()
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.instrument().receiver().configChangedByOther();
}

void StandInHost::setSegmentStatus(uint32_t bits)
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.instrument().receiver().setSegmentStatus(bits);
}

TdCfgAttr StandInHost::tdConfig() const
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    TdCfgAttr attr{};
    p_impl_->state_.instrument().tdCfg().getAttr(attr);
    return attr;
}

void StandInHost::setFeatures(const std::vector<FeatureAttr>& features)
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.instrument().setFeatures(features);
}

void StandInHost::setPushPeriodUs(int periodUs)
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.instrument().daqClass().pushPeriodUs = periodUs > 0 ? periodUs : 0;
}

uint64_t StandInHost::pushedCount() const
{
    return p_impl_->pushed_.load();
}

int StandInHost::pendingArcRecords() const
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    return p_impl_->state_.instrument().receiver().count(SimQueue::Arc);
}

// The receiver is pumped first so that the figures include what is due by now, and they are read
// under one lock so that they fit together.
StandInHost::Production StandInHost::production() const
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    SimReceiver& rx = p_impl_->state_.instrument().receiver();
    rx.pump();
    Production p;
    p.tracking = rx.produced(SimQueue::Tracking);
    p.triggered = rx.produced(SimQueue::Triggered);
    p.sweep = rx.produced(SimQueue::Sweep);
    p.td = rx.produced(SimQueue::Td);
    p.arc = rx.produced(SimQueue::Arc);
    p.droppedTracking = rx.dropped(SimQueue::Tracking);
    p.droppedTriggered = rx.dropped(SimQueue::Triggered);
    p.droppedArc = rx.dropped(SimQueue::Arc);
    p.triggerEvents = rx.triggerEventsBegun();
    return p;
}

uint64_t StandInHost::droppedFor(uint32_t link) const
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    SimReceiver& rx = p_impl_->state_.instrument().receiver();
    rx.pump();
    return rx.droppedFor(link);
}

std::map<uint32_t, uint64_t> StandInHost::droppedByClient() const
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    SimReceiver& rx = p_impl_->state_.instrument().receiver();
    rx.pump();
    return rx.droppedByClient();
}

void StandInHost::useManualClock()
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.instrument().clock().useManual();
}

// Widened to 64 bits before the multiplication: 1500 ms become 1500000 us, while a 32-bit product
// would overflow from about 4295 seconds on.
void StandInHost::advanceClock(uint32_t ms)
{
    CriticalSectionGuard guard(p_impl_->state_.lock());
    p_impl_->state_.instrument().clock().advanceUs(static_cast<int64_t>(ms) * 1000);
}

namespace {

// The meaning of count depends on the kind: a number of commands for Pass and Stall, bytes for
// CloseMidReply and Truncate, milliseconds for Late. value carries a code, length or check word.
// What a kind does not use is passed as 0.
void pushCue(HostCueQueue& queue, HostCue::Kind kind, int count, uint16_t value)
{
    HostCue cue;
    cue.kind = kind;
    cue.count = count;
    cue.value = value;
    queue.push(std::move(cue));
}

}  // namespace

void StandInHost::passNext(int n)
{
    pushCue(p_impl_->cues_, HostCue::Kind::Pass, n, 0);
}

void StandInHost::stallNext(int n)
{
    pushCue(p_impl_->cues_, HostCue::Kind::Stall, n, 0);
}

void StandInHost::closeMidReplyNext(int bytesSent)
{
    pushCue(p_impl_->cues_, HostCue::Kind::CloseMidReply, bytesSent, 0);
}

void StandInHost::nakNext(uint8_t code)
{
    pushCue(p_impl_->cues_, HostCue::Kind::Nak, 0, code);
}

void StandInHost::wrongLengthNext(uint16_t announced)
{
    pushCue(p_impl_->cues_, HostCue::Kind::WrongLength, 0, announced);
}

void StandInHost::badCheckWordNext(uint16_t checkWord)
{
    pushCue(p_impl_->cues_, HostCue::Kind::BadCheckWord, 0, checkWord);
}

void StandInHost::truncateNext(int bytesSent)
{
    pushCue(p_impl_->cues_, HostCue::Kind::Truncate, bytesSent, 0);
}

void StandInHost::oversizeNext(uint16_t length)
{
    pushCue(p_impl_->cues_, HostCue::Kind::Oversize, 0, length);
}

void StandInHost::extraPacketNext(std::vector<uint8_t> wireBytes)
{
    HostCue cue;
    cue.kind = HostCue::Kind::ExtraPacket;
    cue.bytes = std::move(wireBytes);
    p_impl_->cues_.push(std::move(cue));
}

// Returns once the links open at the time have been dropped, or after ten seconds. The lock is
// held while signalling, so no link can be reaped and its descriptor closed in between; the wait
// releases it so that the link threads can report back.
void StandInHost::dropNow()
{
    std::unique_lock<std::mutex> lock(p_impl_->linksMutex_);
    for (const auto& link : p_impl_->links_) {
        if (!link->finished) {
            link->dropRequested = true;
            signalFd(link->dropFd);
        }
    }
    // Bounded so that a link stuck elsewhere cannot hang the caller.
    p_impl_->linksCv_.wait_for(lock, std::chrono::seconds(10), [&] {
        // A TCP link is done when it is finished or already gone from the list. The terminal's
        // link lives on and clears dropRequested instead, once its new terminal is open.
        for (const auto& link : p_impl_->links_) {
            if (link->dropRequested && !link->finished) {
                return false;
            }
        }
        return true;
    });
}

void StandInHost::lateNext(int delayMs)
{
    pushCue(p_impl_->cues_, HostCue::Kind::Late, delayMs < 0 ? 0 : delayMs, 0);
}

// The command is carried out at once; only its reply waits, until releaseHeld(), a drop or the
// host's stop.
void StandInHost::holdNext()
{
    pushCue(p_impl_->cues_, HostCue::Kind::Held, 0, 0);
}

// Not remembered for later: a reply held after this call waits for the next release. Held replies
// notice it at their next poll, within about 5 ms.
void StandInHost::releaseHeld()
{
    ++p_impl_->releases_;
}

int StandInHost::heldReplies() const
{
    return p_impl_->held_.load();
}

// Discards cues still in the queue. A reply already held stays held, since it waits for a release
// only.
void StandInHost::clearCues()
{
    p_impl_->cues_.clear();
}

int StandInHost::pendingCues() const
{
    return p_impl_->cues_.pending();
}

std::vector<HostPacketRecord> StandInHost::received() const
{
    std::lock_guard<std::mutex> guard(p_impl_->recordMutex_);
    return {p_impl_->record_.begin(), p_impl_->record_.end()};
}

void StandInHost::clearReceived()
{
    std::lock_guard<std::mutex> guard(p_impl_->recordMutex_);
    p_impl_->record_.clear();
}

uint64_t StandInHost::packetCount() const
{
    std::lock_guard<std::mutex> guard(p_impl_->recordMutex_);
    return p_impl_->packetCount_;
}

// The count is absolute, not relative to the call. To wait for one more packet, read packetCount()
// first, send, then wait for that value plus 1; a packet that arrived in between is not missed.
bool StandInHost::waitForPacketCount(uint64_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(p_impl_->recordMutex_);
    return p_impl_->recordCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [&] { return p_impl_->packetCount_ >= count; });
}

int StandInHost::connectionCount() const
{
    std::lock_guard<std::mutex> guard(p_impl_->linksMutex_);
    return p_impl_->tcpCount_;
}

// Waits for exactly this number, so it serves for clients arriving as well as leaving; returns
// false when the time runs out first.
bool StandInHost::waitForConnectionCount(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(p_impl_->linksMutex_);
    return p_impl_->linksCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [&] { return p_impl_->tcpCount_ == count; });
}

std::vector<HostSessionInfo> StandInHost::sessions() const
{
    std::vector<HostSessionInfo> out;
    // The list is locked first and the state second. The list's lock keeps the links alive while
    // their sessions are read under the state's lock.
    std::lock_guard<std::mutex> guard(p_impl_->linksMutex_);
    CriticalSectionGuard state(p_impl_->state_.lock());
    for (const auto& link : p_impl_->links_) {
        // A finished link can still be in the list until the service thread has joined it.
        if (link->finished) {
            continue;
        }
        HostSession& s = link->session;
        HostSessionInfo info;
        info.link = s.link();
        info.pty = s.isPty();
        info.connInst = s.connInst();
        info.hasConnParams = s.hasConnParams();
        info.connParams = s.connParams().getAttr();
        info.identified = s.isIdentified();
        info.identity = s.clientIdentity().getAttr();
        out.push_back(info);
    }
    return out;
}
