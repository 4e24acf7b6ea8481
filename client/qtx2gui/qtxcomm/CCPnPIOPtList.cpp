#include "qtx2gui/qtxcomm/CCPnPIOPtList.h"

CCPnPIOPtList::CCPnPIOPtList(QTXClient* p_client, CriticalSection* p_lock)
    : p_client_(p_client), p_lock_(p_lock)
{}

CCPnPIOPtList::~CCPnPIOPtList() = default;
