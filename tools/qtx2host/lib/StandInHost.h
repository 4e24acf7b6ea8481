// The stand-in host: serves the MarnComm protocol for real over TCP (and optionally over a
// pseudo-terminal, the serial path) in place of QTX2Host beside the receiver. Tests start it
// in-process on an ephemeral port; the qtx2host program wraps it.
//
// What a client may rely on:
// - every command (packet type 2) gets exactly one reply, in order, on its own link; heartbeats
//   (type 4) and the client's own acknowledges and NAKs are never answered; nothing is sent
//   unasked (unless a test cue says so);
// - every reply carries the check word 0; a command whose check word is not 0 gets NAK 12
//   (`e_mcerrCorruptData`);
// - log-in: create instance of class 1 answers a new non-zero connection instance in header
//   byte 4 (one per log-in, unique among live links); set object copy of the connection object
//   and of the client's identity (identity instance 2) are acknowledged (type 1); get object copy
//   of identity instance 1 gives the host's identity ("QTX2Host"); destroy instance logs out;
// - what is not served is refused cleanly: NAK 7 (`e_mcerrUnknownClass`) unknown class, 9
//   (`e_mcerrUnknownAttrib`) unknown attribute or function, 20 (`e_mcerrNotImplemented`) service not
//   implemented; a link that closes without logging out is simply gone;
// - the instrument's classes (configurations, DAQ, supervisor, triggers, component information, features,
//   debug; registered in HostClasses.cpp) answer logged-in links only (NAK 2 (`e_mcerrNotConnected`) before
//   the log-in); their state and the simulated receiver behind them are one per host, shared by every link,
//   and no reply exceeds the receive buffer the client gave in its connection parameters.
//
// Threads: one acceptor thread, one thread per TCP link, one for the pseudo-terminal. Commands of
// all links are handled one at a time under the host's lock; replies are written outside it.
// Every public operation may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "marncomm/client/MCConnectionObj.h"
#include "marncomm/client/MCIdentityObj.h"
#include "qtx/source/FeatureObj.h"
#include "qtx/source/TdCfgObj.h"

class HostClassRegistry;
class HostState;

struct StandInHostOptions {
    // Address to listen on (numeric or a name); loopback by default.
    std::string address = "127.0.0.1";
    // TCP port; 0 picks a free (ephemeral) port, read back with StandInHost::port().
    int port = 10050;
    // Serve TCP at all (false: pseudo-terminal only).
    bool serveTcp = true;
    // Also serve on a pseudo-terminal (the serial path); its slave is StandInHost::ptyPath().
    bool servePty = false;
    // With servePty: "COMn" (n 1 to 255) makes the symbolic link COMn in
    // ${XDG_CONFIG_HOME:-$HOME/.config}/qtx2gui/ports/ point at the slave (replacing an older
    // link of that name; removed again by stop()). Empty: no link.
    std::string comName;
    // Transient records on their own: one every arcPeriodMs while a run goes on (0: none), described by
    // arcDescriptions in turn (empty: "Arc<?>Host").
    int arcPeriodMs = 0;
    std::vector<std::string> arcDescriptions;
    // Hostile mode: every trigger event and every transient record (one every arcPeriodMs, every 1000 ms
    // when that is 0) is described by a text of the field's full length made of separators, "..", "<?>"
    // (every other text), format directives, commas, quotes, line breaks, control characters and invalid
    // UTF-8 (hostile::text), and the host's name is such a text too. Arc records carry the most samples.
    bool hostile = false;
    // How many received packets the record keeps (the newest ones).
    int recordSize = 256;
    // In push mode, a tracking dataset every pushPeriodUs microseconds (100 or more; 0: at the
    // configuration's data update rate). See StandInHost::setPushPeriodUs.
    int pushPeriodUs = 0;
    // One line per link event ("client 1 connected from 127.0.0.1:40522", "client 1 left", "client 1 left; the
    // receiver dropped 12 of its datasets").
    // Called on the host's threads; null: silent.
    std::function<void(const std::string&)> onEvent;
};

// A packet as the host received it: every byte from the length field to the check word.
struct HostPacketRecord {
    uint32_t link = 0;  // the link: 0 the pseudo-terminal, TCP connections 1, 2, ... in order
    std::vector<uint8_t> bytes;
};

// What the host knows of one live link.
struct HostSessionInfo {
    uint32_t link = 0;
    bool pty = false;
    uint8_t connInst = 0;  // 0 before create instance and after log-out
    bool hasConnParams = false;
    MCT_Connection connParams{};
    bool identified = false;  // the client's identity was received
    MCT_Identity identity{};
};

class StandInHost {
public:
    // The host's own identity (identity instance 1).
    static constexpr const char* HOST_NAME = "QTX2Host";
    static constexpr uint16_t HOST_VERSION_MAJOR = 2;
    static constexpr uint16_t HOST_VERSION_MINOR = 0;
    static constexpr uint32_t HOST_BUILD = 20240101;

    explicit StandInHost(StandInHostOptions options = {});
    // stop()
    ~StandInHost();
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    // Opens the listening socket and the pseudo-terminal and starts serving. Throws Exc with a
    // message naming what failed and why (for instance "qtx2host: cannot listen on
    // 127.0.0.1:10050: Address already in use"); nothing is left running then. A second start
    // while running throws as well.
    void start();
    // Closes every link and the listener, removes the COM link, joins every thread. Returns
    // promptly also with clients connected; idempotent. The host may be started again.
    void stop();
    bool isRunning() const;

    // The TCP port served (the chosen one when the options said 0); 0 before start.
    int port() const;
    // The pseudo-terminal's slave path; empty without one. After dropNow() or closeMidReplyNext()
    // on the pseudo-terminal a new one is opened (and the COM link moved to it).
    std::string ptyPath() const;
    // The COM link's full path; empty without one.
    std::string comLinkPath() const;

    // The classes served; a later class is added by registerHostClasses (HostClasses.cpp).
    HostClassRegistry& classes();
    // State shared by every link (host identity, object copies).
    HostState& state();

    // Replaces the host's identity (before or while serving).
    void setHostIdentity(const MCT_Identity& identity);

    // --- misbehaviour on cue, for the client's failure paths ---
    // Cues queue up; each command (packet type 2, on any link) takes the cue at the front, so a
    // cue applies to the next command only unless said otherwise. Heartbeats take no cue.
    //
    // The next n commands are served as usual: queued before another cue, it makes that cue
    // reach a later command (passNext(2); nakNext(3) refuses the third command).
    void passNext(int n);
    // No reply to the next n commands (they are read and dropped unhandled).
    void stallNext(int n = 1);
    // Handles the next command, sends the first bytesSent bytes of its reply (-1: half of it)
    // and closes the link.
    void closeMidReplyNext(int bytesSent = -1);
    // Answers the next command with a NAK of this code (the command is not handled).
    void nakNext(uint8_t code);
    // Handles the next command and sends its reply with this value in the length field; the
    // reply's real bytes follow unchanged.
    void wrongLengthNext(uint16_t announced = 7);
    // Handles the next command and sends its reply with this (non-zero) check word.
    void badCheckWordNext(uint16_t checkWord = 0xBEEF);
    // Handles the next command and sends only the first bytesSent bytes of its reply (-1: half
    // of it); the length field announces the whole reply. Then silence; the link stays open.
    void truncateNext(int bytesSent = -1);
    // Handles the next command and answers with a reply of this length field (8 to 65535): the
    // real reply's header and payload, padded with zero bytes, check word 0.
    void oversizeNext(uint16_t length = 0xFFFF);
    // Sends these bytes (a whole unasked packet; empty: a heartbeat packet of the host carrying
    // the link's connection instance) before the next command's reply.
    void extraPacketNext(std::vector<uint8_t> wireBytes = {});
    // Handles the next command at once and sends its reply delayMs milliseconds later; the link's
    // later commands wait behind it, as behind a slow host (the host's stop and dropNow end the
    // wait).
    void lateNext(int delayMs);
    // Handles the next command at once and holds its reply until releaseHeld(); the link's later commands wait
    // behind it, as behind a host that does not answer (the host's stop and dropNow end the wait).
    void holdNext();
    // Sends every reply held so far.
    void releaseHeld();
    // Replies held now, their commands handled.
    int heldReplies() const;
    // Drops every live link at once (TCP: closed; pseudo-terminal: hung up and a new one opened)
    // and returns when that is done: connectionCount() is then 0 and ptyPath() the new terminal.
    // Not to be called from onEvent.
    void dropNow();
    // Forgets every queued cue.
    void clearCues();
    // Queued cues not yet taken (a pass or stall of n counts n).
    int pendingCues() const;

    // --- the simulated receiver ---
    // Reports a transient now, as if the receiver had detected an arc: an arc record captured
    // with the arc configuration in force (description as given) waits in the arc DAQ class, the
    // datasets carry status bit 0x200000 while records wait and the next one 0x400000, and the
    // supervisor's status keeps 0x400000 until a client clears it. Returns the record's id.
    uint16_t injectArcRecord(const std::string& description = "Arc<?>Host");
    // Transient records on their own from now on: one every periodMs while a run goes on (0: none), as
    // StandInHostOptions::arcPeriodMs asks at the start.
    void setArcPeriod(int periodMs);
    // Multiplies the voltage and current of every tracking record from now on (1: as measured), so
    // that a threshold trigger on them begins and ends on demand.
    void setOutputLevel(double factor);
    // The nth tracking dataset of the next run (1: its first) carries these status bits too (0x10:
    // the configuration was changed by another client).
    void markTrackingDataset(int nth, uint32_t bits);
    // The configuration of the running mode is changed by a client the host does not know: every client
    // with a stake in the run (its starter, those that took its datasets) finds status bit 0x10 in the
    // datasets it takes next, once, and in its status words until then.
    void changeConfigByOther();
    // Every sweep and time-domain dataset from now on carries these status bits too (alerts the
    // receiver raises, for instance bits 1, 5 and 24); 0 ends it.
    void setSegmentStatus(uint32_t bits);
    // Every batch request of a DAQ class is answered with at most n datasets, whatever was asked and
    // waits, as by a receiver that keeps more of its buffer than the client counts on (0: no limit).
    void limitBatches(int n);
    // The feature list the host serves (instances 1 to n); empty: the six default features.
    void setFeatures(const std::vector<FeatureAttr>& features);
    // Arc records waiting in the arc DAQ class.
    int pendingArcRecords() const;
    // What the receiver has produced since the host started, generated up to now: datasets (arc records)
    // queued in each of its queues, those a full queue dropped unread, and the trigger events begun.
    struct Production {
        uint64_t tracking = 0;
        uint64_t triggered = 0;  // the datasets of trigger events, pre- and post-trigger ones included
        uint64_t sweep = 0;  // sweep segments
        uint64_t td = 0;  // time-domain segments
        uint64_t arc = 0;  // transient records
        uint64_t droppedTracking = 0;
        uint64_t droppedTriggered = 0;
        uint64_t droppedArc = 0;
        uint64_t triggerEvents = 0;
    };
    Production production() const;
    // Datasets a full queue of the receiver dropped unread that were this client's (link as in
    // HostPacketRecord): of the queues it asked for datasets since its last start, of its run or kept for
    // it. A link that leaves says its count in its event line ("client 2 left; the receiver dropped 12 of
    // its datasets").
    uint64_t droppedFor(uint32_t link) const;
    // Every client's count, by link (the clients that lost none may be missing).
    std::map<uint32_t, uint64_t> droppedByClient() const;

    // --- push mode ---
    // With the DAQ class's method at 2 (PUSH_METHOD), the link that started the receiver gets every
    // dataset of the active data instance as it falls due, unasked: a packet of type 5 whose header
    // carries the DAQ class and instance 1, the dataset's packet form as payload; the client
    // acknowledges each (type 1). A link that logged in with a heartbeat period gets a heartbeat
    // back for each of its heartbeats; others get none.
    static constexpr uint8_t PUSH_METHOD = 2;
    // Datasets pushed since start.
    uint64_t pushedCount() const;
    // Tracking runs started in push mode from now on produce a dataset every periodUs microseconds (100 or
    // more) instead of at the configuration's data update rate; 0 goes back to that rate.
    void setPushPeriodUs(int periodUs);

    // Stops the receiver's clock where it stands: datasets fall due only as advanceClock moves it
    // (tests that must not depend on the machine's speed).
    void useManualClock();
    void advanceClock(uint32_t ms);

    // --- what the host saw ---
    // The newest packets received (at most recordSize), oldest first.
    std::vector<HostPacketRecord> received() const;
    void clearReceived();
    // Packets received since start (not reduced by clearReceived or the record's size).
    uint64_t packetCount() const;
    // Waits until packetCount() >= count; false after timeoutMs.
    bool waitForPacketCount(uint64_t count, int timeoutMs) const;
    // The time-domain configuration in force: the last one a client set (the defaults before that).
    TdCfgAttr tdConfig() const;
    // Live TCP links (the pseudo-terminal is not counted).
    int connectionCount() const;
    // Waits until connectionCount() == count; false after timeoutMs.
    bool waitForConnectionCount(int count, int timeoutMs) const;
    // One entry per live link, the pseudo-terminal included.
    std::vector<HostSessionInfo> sessions() const;

private:
    class Impl;
    std::unique_ptr<Impl> p_impl_;
};
