#include "qtx/io/SocketCommRsc.h"

#include "common/net/Socket.h"

SocketCommRsc::SocketCommRsc(Socket* socket, int fifoSize, const char* name, CommRscCallback callback)
    : IOStreamCommRsc(socket, fifoSize, name, nullptr, callback), p_socket_(socket)
{
    // Every packet goes out in one write: coalescing small writes only delays a command behind
    // an unanswered heartbeat until the host's delayed acknowledgement.
    if (socket != nullptr)
        socket->setTcpNoDelay(true);
    createListener();
}

SocketCommRsc::~SocketCommRsc() = default;
