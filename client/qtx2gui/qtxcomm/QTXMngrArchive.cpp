// The manager's archive client: placeholder until the archive client is in.
#include "qtx2gui/qtxcomm/QTXMngr.h"

ArchiveClient* QTXMngr::getArchiveClient()
{
    return p_archive_;
}

void QTXMngr::attachArchive(CCArcDAQ*) {}

void QTXMngr::detachArchive() {}
