// The class client of the receiver's I/O point lists (class 65): lists the lists the receiver holds,
// reads, creates, updates and deletes them, chooses the active one and makes the receiver save them.
// The connection code builds one on every connection and deletes it at tear-down; construction sends
// nothing. Every step is one transaction through MCClassClient::exchange: a command that cannot be
// built is not sent and raises LocalNAKExc with the protocol class's code (a list whose packet form
// exceeds the 25990 payload bytes of the command buffer: 16), and so does a reply that does not decode
// (an instance list of more than 10 lists: 15).
#pragma once

#include <cstdint>
#include <memory>

#include "libpnp/client/PnPCIOPointListClass.h"
#include "qtx2gui/qtxcomm/MCClassClient.h"

class QTXIOPtList;

// What refresh keeps of one list.
struct IOPtListInfo {
    struct {
        char name[100] = {};
    } attr;
    uint8_t reserved = 0;
    uint8_t instId = 0;
};

class CCPnPIOPtList : public MCClassClient {
public:
    static constexpr int CMD_BUF_SIZE = 26000;
    static constexpr int RESP_BUF_SIZE = 26000;
    static constexpr int MAX_LISTS = 10;

    CCPnPIOPtList(QTXClient* p_client, CriticalSection* p_lock);
    ~CCPnPIOPtList() override;

    // Reads the instance list (at most 10), the active instance and each list's name. A name read the
    // receiver refuses is skipped (that record keeps an empty name); a lost link or a reply time-out
    // (LocalNAKExc 0) ends the refresh and reaches the caller. Everything is forgotten first, so a
    // failed refresh leaves no lists.
    void refresh() override;

    uint8_t getNumInst() const { return numInst_; }
    uint8_t getActiveInst() const { return activeInst_; }
    // The instance of record index; 0 for an index outside 0-9 or a record the last refresh did not make.
    uint8_t getInstId(int index) const;

    // Reads the list's instance into list (its instance number stays).
    void read(QTXIOPtList& list);
    // Creates an instance and sends the list to it. The list takes the new instance as soon as the
    // receiver has made it, so when sending the list fails a retry updates that instance instead of
    // leaving another empty list on the receiver.
    void create(QTXIOPtList& list);
    // Sends the list to its instance.
    void update(QTXIOPtList& list);
    // Empties the instance (delete function), then destroys it.
    void remove(uint8_t inst);
    // The active list's instance; 0 for none.
    void setActive(uint8_t inst);
    // The receiver saves its lists.
    void saveOnReceiver();

private:
    void clearInfo();
    void sendList(QTXIOPtList& list);

    PnPCIOPointListClass cls_;
    uint8_t numInst_ = 0;
    uint8_t activeInst_ = 0;
    std::unique_ptr<IOPtListInfo> p_listInfo_[MAX_LISTS];
};
