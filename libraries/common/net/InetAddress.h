#pragma once

// An IPv4 host: its name (at most 255 characters, empty when none is known) and its address bytes
// in network order (up to 8; an IPv4 address uses the first 4).
class InetAddress {
public:
    static constexpr int HOST_NAME_SIZE = 256;
    static constexpr int MAX_ADDRESS_LENGTH = 8;

    InetAddress() = default;  // empty name, address length 0
    InetAddress(const InetAddress& other);
    InetAddress& operator=(const InetAddress& other);
    virtual ~InetAddress();

    virtual const char* getHostName() const;
    // "%d.%d.%d.%d" of the first four address bytes, formatted into this object.
    virtual const char* getHostAddress() const;
    virtual const unsigned char* getAddress() const;
    virtual int getAddressLength() const;
    // Copies the name, then the address bytes with their length (nothing when other is this).
    virtual void assign(const InetAddress& other);

    // Ignored for null; otherwise keeps at most 255 characters.
    void setHostName(const char* text);
    // Ignored for null bytes or a length outside 0..8.
    void setAddress(const unsigned char* bytes, int length);

    // Resolves a host name or a dotted IPv4 address. Null: UnknownHostExc with an empty message;
    // "": getByAddress of 0.0.0.0. A name is looked up forward (its official name and first
    // address); a dotted address is looked up in reverse for its name and, when the resolver has
    // no entry for it, keeps its dotted text as name. A name that does not resolve throws
    // UnknownHostExc with the name as message.
    static InetAddress getByName(const char* name);
    // Reverse lookup of an IPv4 address. Null bytes or a length above 8: UnknownHostExc with an
    // empty message; no entry: UnknownHostExc "Invalid Address".
    static InetAddress getByAddress(const unsigned char* bytes, int length);
    // getByName of the loopback address's dotted text (its name is the resolver's, "localhost").
    static InetAddress getLocalHost();
    // 0.0.0.0 with an empty name, without lookup.
    static InetAddress getAnyAddress();

private:
    char hostName_[HOST_NAME_SIZE] = {};
    unsigned char address_[MAX_ADDRESS_LENGTH] = {};
    int addressLength_ = 0;
    mutable char dotted_[50] = {};
};

// An address and a TCP port (host order).
class SocketAddress {
public:
    SocketAddress() = default;
    SocketAddress(const InetAddress& address, int port);
    // A non-null name is resolved with InetAddress::getByName (which may throw UnknownHostExc).
    SocketAddress(const char* hostName, int port);
    SocketAddress(const SocketAddress& other);
    SocketAddress& operator=(const SocketAddress& other);
    virtual ~SocketAddress();

    virtual void assign(const SocketAddress& other);
    virtual InetAddress getInetAddress() const;
    virtual const char* getHostName() const;
    virtual int getPort() const;

private:
    InetAddress address_;
    int port_ = 0;
};
