// The protocol side of the host, free of any transport: one received packet in, at most one
// reply out. Checks, in order:
//   length below 8                        -> NAK 10 (`e_mcerrInvalidLength`), header bytes as far as came
//   type 4 (heartbeat), 0, 1, 3, 5        -> no reply (only commands are answered)
//   any other type but 2 (command)        -> NAK 4 (`e_mcerrUnknownMsgID`)
//   check word not 0                      -> NAK 12 (`e_mcerrCorruptData`): links run without integrity
//   connection instance of another link   -> NAK 5 (`e_mcerrUnknownConnInst`)
//   service outside 1 to 10               -> NAK 6 (`e_mcerrUnknownService`)
//   class not served                      -> NAK 7 (`e_mcerrUnknownClass`)
//   then the class's handler: its reply, or a NAK of the code it returns.
#pragma once

#include <cstdint>

class HostClassRegistry;
class HostReply;
class HostSession;
class HostState;
class MCPacket;

class HostDispatcher {
public:
    HostDispatcher(HostClassRegistry& classes, HostState& state) : classes_(classes), state_(state) {}

    // wire: one whole packet as received (length field to check word; wireLen = its length
    // field + 2, or the 2 bytes of a length field below 2). Takes the host's lock. Returns the
    // reply packet to send (owned by reply), or null when none is due.
    MCPacket* handle(HostSession& session, const uint8_t* wire, int wireLen, HostReply& reply);

    // Whether the packet is a command (type 2): the packets that get a reply and take cues.
    static bool isCommand(const uint8_t* wire, int wireLen);

    // A link ends: its log-in is released and every class forgets it. Takes the host's lock.
    void endSession(HostSession& session);

private:
    HostClassRegistry& classes_;
    HostState& state_;
};
