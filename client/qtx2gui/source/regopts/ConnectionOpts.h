#pragma once

#include <string>

#include "qtx2gui/source/regopts/Persistent.h"

struct StoredSection;

// The connection dialog's ranges: the interval of the connection timer ("TimeInterval") 1 to 3600 seconds; the
// TCP port ("TCPIPPort") 1 to 65535; the serial port number ("CommPort") of COM1 to COM255; the link type
// ("ConnType") 0 (TCP/IP) or 1 (serial line).
extern const ValueRange CONNECTION_INTERVAL;
extern const ValueRange CONNECTION_PORT;
extern const ValueRange CONNECTION_COMM_PORT;
extern const ValueRange CONNECTION_TYPE;

// The name of the loopback address as the system's resolver gives it (InetAddress); throws when the resolver
// cannot tell. It is defined in a file of its own (LoopbackHostName.cpp): a program that links a definition of
// its own has the host default resolved as that does.
std::string loopbackHostName();

// How to reach the host (section "ConnOpts"): link type (0 TCP/IP, any other value a serial line), TCP/IP
// host and port, serial port number n of COMn, automatic reconnection and the interval of the main frame's
// connection timer in seconds. A stored number outside its range loads as the nearest bound (getOutOfRange
// tells which); setters change the object only.
class ConnectionOpts : public Persistent {
public:
    static constexpr int DEFAULT_TCPIP_PORT = 10050;

    ConnectionOpts();
    ConnectionOpts(const ConnectionOpts& other);

    // The six values with their ranges.
    static StoredSection storedValues();

    // All six values; nothing for the record itself.
    void copy(const ConnectionOpts& other);

    // Reads the six keys. The host's default is the resolver's name of the loopback address, or the
    // loopback address itself when the resolver fails.
    virtual void load();
    // Writes the six keys in one transaction; false when the store refused.
    virtual bool save();

    // "COM%d" of the port number.
    std::string getCommPortName() const;

    int getConnType() const { return ConnType_; }
    void setConnType(int type) { ConnType_ = type; }
    std::string getTCPIPHost() const { return TCPIPHost_; }
    int getTCPIPPort() const { return TCPIPPort_; }
    void setTCPIP(const std::string& host, int port);
    int getCommPort() const { return CommPort_; }
    void setCommPort(int port) { CommPort_ = port; }
    int getReconnect() const { return Reconnect_; }
    void setReconnect(int reconnect) { Reconnect_ = reconnect; }
    int getTimeInterval() const { return TimeInterval_; }
    void setTimeInterval(int seconds) { TimeInterval_ = seconds; }

    // The host default that load uses: the resolver's name (loopbackHostName), or "127.0.0.1" when it fails.
    static std::string defaultHost();

private:
    int ConnType_ = 0;
    std::string TCPIPHost_;
    int TCPIPPort_ = DEFAULT_TCPIP_PORT;
    int CommPort_ = 1;
    int Reconnect_ = 1;
    int TimeInterval_ = 10;
};
