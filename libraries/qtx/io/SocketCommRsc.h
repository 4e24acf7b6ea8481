// The comm resource of a TCP link to the host.
#pragma once

#include "qtx/io/IOStreamCommRsc.h"

class Socket;

class SocketCommRsc : public IOStreamCommRsc {
public:
    // Over a connected socket (not owned), without check-word integrity; turns off the coalescing
    // of small writes (TCP_NODELAY) and creates the listener (not started: open starts it). Nothing
    // is written to standard output.
    SocketCommRsc(Socket* socket, int fifoSize, const char* name, CommRscCallback callback);
    ~SocketCommRsc() override;

    virtual Socket* getSocket() { return p_socket_; }

private:
    Socket* p_socket_;
};
