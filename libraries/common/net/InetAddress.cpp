/*
 * Resolves host names and dotted IPv4 addresses through the system resolver into value objects
 * with fixed buffers. The static lookups fill a local InetAddress through setHostName and
 * setAddress and return it by value; failures leave as UnknownHostExc. SocketAddress adds a port
 * and may resolve a name while it is being constructed. Lookups can block while the resolver waits
 * for an answer.
 */
#include "common/net/InetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

#include "common/net/UnknownHostExc.h"

namespace {

// The resolver's name of an IPv4 address; false when it has none.
bool reverseLookup(const unsigned char* bytes, char* name, int size)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    std::memcpy(&sa.sin_addr, bytes, 4);
    // NI_NAMEREQD makes the call fail when there is no name; without it the dotted digits would
    // come back as if they were one.
    return ::getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, name,
                         static_cast<socklen_t>(size), nullptr, 0, NI_NAMEREQD) == 0;
}

}  // namespace

InetAddress::InetAddress(const InetAddress& other)
{
    assign(other);
}

InetAddress& InetAddress::operator=(const InetAddress& other)
{
    assign(other);
    return *this;
}

InetAddress::~InetAddress() = default;

const char* InetAddress::getHostName() const
{
    return hostName_;
}

const char* InetAddress::getHostAddress() const
{
    std::snprintf(dotted_, sizeof dotted_, "%d.%d.%d.%d", address_[0], address_[1], address_[2], address_[3]);
    return dotted_;
}

const unsigned char* InetAddress::getAddress() const
{
    return address_;
}

int InetAddress::getAddressLength() const
{
    return addressLength_;
}

void InetAddress::assign(const InetAddress& other)
{
    // Needed for correctness: setHostName clears its buffer before copying, so assigning an object
    // to itself would wipe the name.
    if (&other == this) {
        return;
    }
    setHostName(other.hostName_);
    setAddress(other.address_, other.addressLength_);
}

void InetAddress::setHostName(const char* text)
{
    if (text == nullptr) {
        return;
    }
    // Clearing the whole buffer also supplies the terminator, since at most 255 of the 256 bytes
    // are filled afterwards.
    std::memset(hostName_, 0, sizeof hostName_);
    std::memcpy(hostName_, text, strnlen(text, HOST_NAME_SIZE - 1));
}

void InetAddress::setAddress(const unsigned char* bytes, int length)
{
    if (bytes == nullptr || length < 0 || length > MAX_ADDRESS_LENGTH) {
        return;
    }
    // All 8 bytes are cleared so that a shorter address leaves no old bytes for getHostAddress to
    // print. Length 0 is accepted and empties the address.
    std::memset(address_, 0, sizeof address_);
    addressLength_ = length;
    std::memcpy(address_, bytes, static_cast<size_t>(length));
}

InetAddress InetAddress::getByName(const char* name)
{
    if (name == nullptr) {
        throw UnknownHostExc("");
    }
    if (*name == '\0') {
        static const unsigned char any[4] = {0, 0, 0, 0};
        return getByAddress(any, 4);
    }

    InetAddress result;
    in_addr dotted{};
    // inet_pton takes only the full four-part form; a short one such as "127.1" goes on to the
    // forward lookup.
    if (::inet_pton(AF_INET, name, &dotted) == 1) {
        // A literal address needs no forward lookup; the resolver may still know its name.
        char found[NI_MAXHOST] = {};
        const auto* bytes = reinterpret_cast<const unsigned char*>(&dotted);
        result.setHostName(reverseLookup(bytes, found, sizeof found) ? found : name);
        result.setAddress(bytes, 4);
        return result;
    }

    addrinfo hints{};
    // Restricting the family to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr) {
        throw UnknownHostExc(name);
    }
    const auto* sa = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    // Name and address are copied into result before the list is freed, as both pointers lead into
    // it.
    result.setHostName(list->ai_canonname != nullptr ? list->ai_canonname : name);
    result.setAddress(reinterpret_cast<const unsigned char*>(&sa->sin_addr), 4);
    ::freeaddrinfo(list);
    return result;
}

InetAddress InetAddress::getByAddress(const unsigned char* bytes, int length)
{
    if (bytes == nullptr || length > MAX_ADDRESS_LENGTH) {
        throw UnknownHostExc("");
    }
    char found[NI_MAXHOST] = {};
    // The length is tested first, so reverseLookup never reads 4 bytes from a shorter array.
    // Length 6 ends here with "Invalid Address"; length 9 was refused above with an empty message.
    if (length != 4 || !reverseLookup(bytes, found, sizeof found)) {
        throw UnknownHostExc("Invalid Address");
    }
    InetAddress result;
    result.setHostName(found);
    result.setAddress(bytes, 4);
    return result;
}

InetAddress InetAddress::getLocalHost()
{
    return getByName("127.0.0.1");
}

InetAddress InetAddress::getAnyAddress()
{
    static const unsigned char any[4] = {0, 0, 0, 0};
    InetAddress result;
    result.setAddress(any, 4);
    return result;
}

SocketAddress::SocketAddress(const InetAddress& address, int port) : address_(address), port_(port) {}

SocketAddress::SocketAddress(const char* hostName, int port) : port_(port)
{
    // A null name does not throw: the address stays empty with length 0 and only the port is set.
    if (hostName != nullptr) {
        address_ = InetAddress::getByName(hostName);
    }
}

SocketAddress::SocketAddress(const SocketAddress& other)
{
    assign(other);
}

SocketAddress& SocketAddress::operator=(const SocketAddress& other)
{
    assign(other);
    return *this;
}

SocketAddress::~SocketAddress() = default;

void SocketAddress::assign(const SocketAddress& other)
{
    if (&other == this) {
        return;
    }
    address_.assign(other.address_);
    port_ = other.port_;
}

InetAddress SocketAddress::getInetAddress() const
{
    return address_;
}

const char* SocketAddress::getHostName() const
{
    // The pointer leads into this object's own address, so it is valid only as long as the object,
    // and assign changes the text behind it.
    return address_.getHostName();
}

int SocketAddress::getPort() const
{
    return port_;
}
