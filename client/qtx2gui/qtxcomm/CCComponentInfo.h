// The class client of one component-information object of the receiver (instance 1 the probe,
// 3 the host interface): refresh reads its object copy into the ComponentInfoObj (getInfo).
//
// How failures arrive: refresh raises LocalNAKExc or NAKExc (MCClassClient); nothing returns a code.
#pragma once

#include <cstdint>

#include "qtx2gui/qtxcomm/MCClassClient.h"

class ComponentInfoObj;

class CCComponentInfo : public MCClassClient {
public:
    static constexpr int CMD_BUF_SIZE = 100;
    static constexpr int RESP_BUF_SIZE = 1024;

    CCComponentInfo(QTXClient* p_client, uint8_t inst, CriticalSection* p_lock);
    ~CCComponentInfo() override;

    // Reads the object copy. Failures raise LocalNAKExc or NAKExc, also for a reply that does not
    // decode. A refusal or a lost link leaves the object as it was; after a reply that does not
    // decode it holds its defaults.
    void refresh() override;

    ComponentInfoObj& getInfo();
};
