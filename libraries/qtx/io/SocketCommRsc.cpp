#include "qtx/io/SocketCommRsc.h"

#include <cstdio>

#include "common/net/Socket.h"

SocketCommRsc::SocketCommRsc(Socket* socket, int fifoSize, const char* name, CommRscCallback callback)
    : IOStreamCommRsc(socket, fifoSize, name, nullptr, callback), p_socket_(socket)
{
    // Every packet goes out in one write: coalescing small writes only delays a command behind
    // an unanswered heartbeat until the host's delayed acknowledgement.
    if (socket != nullptr)
        socket->setTcpNoDelay(true);
    createListener();
    std::fputs("starting TCPIP Communication\n", stdout);
}

SocketCommRsc::~SocketCommRsc() = default;
