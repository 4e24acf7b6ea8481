/*
 * Blocks the calling thread for CONNECT_DELAY_MS, which is one second.
 */
#include "qtx2gui/qtxcomm/QTXMngr.h"

#include "common/sys/Thread.h"

void QTXMngr::pauseBeforeConnect()
{
    Thread::sleepMs(CONNECT_DELAY_MS);
}
