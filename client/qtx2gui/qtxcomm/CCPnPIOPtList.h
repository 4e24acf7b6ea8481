// The class client of the receiver's I/O point lists (class 65). The connection manager builds it
// after connecting and deletes it at tear-down.
#pragma once

class CriticalSection;
class QTXClient;

class CCPnPIOPtList {
public:
    CCPnPIOPtList(QTXClient* p_client, CriticalSection* p_lock);
    virtual ~CCPnPIOPtList();
    CCPnPIOPtList(const CCPnPIOPtList&) = delete;
    CCPnPIOPtList& operator=(const CCPnPIOPtList&) = delete;

private:
    [[maybe_unused]] QTXClient* p_client_;
    [[maybe_unused]] CriticalSection* p_lock_;
};
