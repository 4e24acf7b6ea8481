/*
 * Keeps the settings for reaching the host in members and moves them to and from the profile. Load
 * reads the six keys, each with a default, and save writes the same six back in one write scope.
 * Setters and copy touch the members only, so a change lasts beyond the object only after a save.
 */
#include "qtx2gui/source/regopts/ConnectionOpts.h"

#include "common/util/Exc.h"
#include "qtx2gui/source/regopts/StoredValues.h"

#include <exception>

namespace {

const char* const LOOPBACK = "127.0.0.1";

}  // namespace

const ValueRange CONNECTION_INTERVAL{"Connection", "reconnect interval in seconds", 1, 3600, betweenWarning};
const ValueRange CONNECTION_PORT{"Connection", "TCP/IP port", 1, 65535, betweenWarning};
const ValueRange CONNECTION_COMM_PORT{"Connection", "serial port number", 1, 255, betweenWarning};
const ValueRange CONNECTION_TYPE{"Connection", "connection type", 0, 1, betweenWarning};

StoredSection ConnectionOpts::storedValues()
{
    // The keys stand in the first list because each is a profile value of its own; the second
    // list, which the property bag sections fill, stays empty.
    return {"ConnOpts",
            true,
            {wholeValue("ConnType", CONNECTION_TYPE), textValue("TCPIPHost"),
             wholeValue("TCPIPPort", CONNECTION_PORT), wholeValue("CommPort", CONNECTION_COMM_PORT),
             flagValue("Reconnect", "Connection", "reconnect"),
             wholeValue("TimeInterval", CONNECTION_INTERVAL)},
            {}};
}

ConnectionOpts::ConnectionOpts() : Persistent("ConnOpts") {}

// The base is built anew with the section name, so only the six values come from other; its notes
// of values out of range do not.
ConnectionOpts::ConnectionOpts(const ConnectionOpts& other) : Persistent("ConnOpts")
{
    copy(other);
}

void ConnectionOpts::copy(const ConnectionOpts& other)
{
    if (&other == this) {
        return;
    }
    ConnType_ = other.ConnType_;
    TCPIPHost_ = other.TCPIPHost_;
    TCPIPPort_ = other.TCPIPPort_;
    CommPort_ = other.CommPort_;
    Reconnect_ = other.Reconnect_;
    TimeInterval_ = other.TimeInterval_;
}

std::string ConnectionOpts::defaultHost()
{
    // A failed lookup and an empty name both fall through to the return at the end, so the caller
    // gets a usable host either way.
    try {
        std::string name = loopbackHostName();
        if (!name.empty()) {
            return name;
        }
    } catch (const Exc&) {
        // The resolver failed: the loopback address serves.
    } catch (const std::exception&) {
    }
    return LOOPBACK;
}

void ConnectionOpts::load()
{
    ReadScope scope(*this);
    // Notes of an earlier load are dropped before the first read, so getOutOfRange then tells of
    // this load only.
    clearOutOfRange();
    ConnType_ = getDeclaredInt("ConnType", 0);
    // A stored host is always kept; the resolver is asked only when there is none.
    if (!findProfileString("TCPIPHost", TCPIPHost_)) {
        // The name goes into the member only. Once save has stored it, later loads find a host and
        // no longer ask the resolver.
        TCPIPHost_ = defaultHost();
    }
    TCPIPPort_ = getProfileIntInRange("TCPIPPort", DEFAULT_TCPIP_PORT, CONNECTION_PORT);
    CommPort_ = getProfileIntInRange("CommPort", 1, CONNECTION_COMM_PORT);
    Reconnect_ = getProfileInt("Reconnect", 1);
    // The connection timer runs every TimeInterval seconds: 0 would retry as fast as the timer fires.
    TimeInterval_ = getProfileIntInRange("TimeInterval", 10, CONNECTION_INTERVAL);
}

bool ConnectionOpts::save()
{
    WriteScope scope(*this);
    writeProfileInt("ConnType", ConnType_);
    writeProfileString("TCPIPHost", TCPIPHost_);
    writeProfileInt("TCPIPPort", TCPIPPort_);
    writeProfileInt("CommPort", CommPort_);
    writeProfileInt("Reconnect", Reconnect_);
    writeProfileInt("TimeInterval", TimeInterval_);
    return scope.commit();
}

std::string ConnectionOpts::getCommPortName() const
{
    return "COM" + std::to_string(CommPort_);
}

// Both values are taken unchecked. The port range is applied on loading: a stored 70000 is taken
// as 65535.
void ConnectionOpts::setTCPIP(const std::string& host, int port)
{
    TCPIPHost_ = host;
    TCPIPPort_ = port;
}
