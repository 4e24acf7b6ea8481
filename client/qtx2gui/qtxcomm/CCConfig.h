// The class clients of the receiver's configuration objects: host settings, attenuators, sweep,
// arc detection, extended averaging, standard tracking and time domain. Each reads the whole
// object from the host (getObjCopy, its refresh), writes it back (setObjCopy) and asks the host to
// save it as its defaults, restore those, or restore the factory settings. The object is the
// protocol class's data object (getDataObj, or getCfg of each client); callers fill or read it
// under the object's own lock before and after the operations.
//
// Every operation is one instance-addressed transaction (instance 1) and throws LocalNAKExc or
// NAKExc on failure (MCClassClient), also when the reply does not decode: a configuration whose
// object copy does not read is never taken as read. A refusal or a lost link leaves the object as it
// was; after a reply that does not decode it is as its reader left it.
// How failures arrive: one exception per failed operation (see MCClassClient), except
// CCHostConfig::setFpgaMode, which returns a code (-1 for any failure; a local one's cause is then
// getClient()->getLastFailure()).
#pragma once

#include <cstdint>

#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/qtxcomm/MCClassClient.h"

class AttnCfgObj;
class AvgExObj;
class HostCfgObj;
class StdCfgObj;
class SweepCfgObj;
class TdCfgObj;
struct MCT_DateAndTime;

class CCConfig : public MCClassClient {
public:
    // Takes ownership of p_cls (created on the heap).
    CCConfig(QTXClient* p_client, MCCClass* p_cls, int cmdBufSize, int respBufSize, CriticalSection* p_lock);
    ~CCConfig() override;

    // Reads the receiver's object into the data object.
    virtual void getObjCopy();
    void refresh() override { getObjCopy(); }
    // Writes the data object to the receiver.
    virtual void setObjCopy();
    virtual void restoreFactory();
    virtual void saveAsDefaults();
    virtual void restore();

protected:
    void execute(uint8_t fn);
};

class CCHostConfig : public CCConfig {
public:
    static constexpr int CMD_BUF_SIZE = 100;
    static constexpr int RESP_BUF_SIZE = 100;

    CCHostConfig(QTXClient* p_client, CriticalSection* p_lock);
    ~CCHostConfig() override;

    // The host's debug output: over the protocol ("<marncomm>") when true, to the host's standard
    // output ("stdout") when false.
    void setDbgFile(bool overProtocol);
    // The host's date and time into *p_dateTime (16 bytes); the local HostCfgObj keeps it too.
    void getDateTime(MCT_DateAndTime* p_dateTime);
    void setDbgLevel(uint8_t level);
    // LocalNAKExc(10 (`e_mcerrInvalidLength`)), nothing sent, for a null record.
    void setDateTime(const MCT_DateAndTime* p_dateTime);
    // Switches the receiver's FPGA image (the type is sent as its decimal digit, type + 48). Returns the
    // reply's decoding code (1 `e_mcerrSuccess`: the host accepted the switch; 9 (`e_mcerrUnknownAttrib`) for
    // a reply that is no execute reply), 0 without a client, -1 when anything failed on the way (link,
    // refusal, lock).
    int setFpgaMode(uint8_t type);

    HostCfgObj& getCfg();
};

class CCAttnConfig : public CCConfig {
public:
    static constexpr int CMD_BUF_SIZE = 100;
    static constexpr int RESP_BUF_SIZE = 100;

    CCAttnConfig(QTXClient* p_client, CriticalSection* p_lock);
    ~CCAttnConfig() override;

    AttnCfgObj& getCfg();
};

class CCSweepConfig : public CCConfig {
public:
    static constexpr int CMD_BUF_SIZE = 500;
    static constexpr int RESP_BUF_SIZE = 500;

    CCSweepConfig(QTXClient* p_client, CriticalSection* p_lock);
    ~CCSweepConfig() override;

    SweepCfgObj& getCfg();
};

// The arc detection configuration. Its data object is the client's own GUIArcCfgObj, so a read
// from the receiver keeps the three client-only settings (they come from the registry).
class CCArcConfig : public CCConfig {
public:
    static constexpr int CMD_BUF_SIZE = 100;
    static constexpr int RESP_BUF_SIZE = 100;

    CCArcConfig(QTXClient* p_client, CriticalSection* p_lock);
    ~CCArcConfig() override;

    GUIArcCfgObj& getCfg() { return cfg_; }

private:
    GUIArcCfgObj cfg_;
};

class CCAvgExConfig : public CCConfig {
public:
    static constexpr int CMD_BUF_SIZE = 100;
    static constexpr int RESP_BUF_SIZE = 100;

    CCAvgExConfig(QTXClient* p_client, CriticalSection* p_lock);
    ~CCAvgExConfig() override;

    AvgExObj& getCfg();
};

class CCStdTrkConfig : public CCConfig {
public:
    static constexpr int CMD_BUF_SIZE = 500;
    static constexpr int RESP_BUF_SIZE = 500;

    CCStdTrkConfig(QTXClient* p_client, CriticalSection* p_lock);
    ~CCStdTrkConfig() override;

    StdCfgObj& getCfg();
};

class CCTdConfig : public CCConfig {
public:
    static constexpr int CMD_BUF_SIZE = 500;
    static constexpr int RESP_BUF_SIZE = 500;

    CCTdConfig(QTXClient* p_client, CriticalSection* p_lock);
    ~CCTdConfig() override;

    TdCfgObj& getCfg();
};
