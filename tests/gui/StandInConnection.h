// Connecting to the stand-in host, shared by the end-to-end fixtures (the program's shell and the I/O point
// editor): whether the connection manager's link is up, the wait for it, and the straight connection on
// loopback that the main frame makes once the user has chosen the host.
#pragma once

#include "gui/GuiTestSupport.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"

namespace guitest {

inline bool linkUp()
{
    return QTXMngr::getInstance()->isConnected();
}

// Runs the event loop until the link is up; false when it did not come up within the limit.
inline bool waitForLink(int limitMs = 20000)
{
    return pumpUntil(&linkUp, limitMs);
}

// Connects the connection manager to the stand-in host on loopback; true once the link is up.
inline bool connectToStandInHost(int port)
{
    QTXMngr::getInstance()->connectSocket("127.0.0.1", port);
    return waitForLink();
}

}  // namespace guitest
