// The host's end of its links, in plain POSIX: the listening TCP socket, the pseudo-terminal of
// the serial path and the COMn link that makes it reachable by a port name. Failures throw Exc
// with a message naming what failed, where and errno's text.
#pragma once

#include <string>

// A listening TCP socket on address:port (0: ephemeral), non-blocking and close-on-exec, with
// SO_REUSEADDR so that a restarted host gets its port back at once.
int openListener(const std::string& address, int port);
// The port a socket is bound to.
int boundPort(int fd);
// "address:port" of a connected socket's peer ("[address]:port" for IPv6).
std::string peerName(int fd);

// A pseudo-terminal: the master (non-blocking) the host serves, and a slave descriptor the host
// keeps open itself so that a client closing its end is not a hang-up of the master. The slave
// is set raw (no echo, no line editing, no character translation).
struct PtyPair {
    int master = -1;
    int slave = -1;
    std::string path;
};
PtyPair openPty();
void closePty(PtyPair& pty);

// "COM1" to "COM255".
bool isComName(const std::string& name);
// userConfigFolder()/ports, where the serial port resolves COMn; throws when no configuration
// folder is known.
std::string comLinkFolder();
// Makes (or atomically replaces) the symbolic link name in comLinkFolder() pointing at target,
// creating the folder as needed; returns the link's path. Refuses to replace anything that is
// not a symbolic link.
std::string makeComLink(const std::string& name, const std::string& target);
// Removes the link when it still points at target (another host may have taken the name since).
void removeComLink(const std::string& linkPath, const std::string& target);
