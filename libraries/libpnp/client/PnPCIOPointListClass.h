// The client side of the receiver's I/O point-list class (class 65). Each instance on the receiver is one
// point list; the class knows which list is active and saves all lists. The protocol class builds
// commands and decodes replies; its data object is an IOPointListObj, so the object copies of an
// instance carry that object's packet form. Create, destroy, instance list and object copies are the
// generic services.
//
//   scope      id  name                  access           value
//   class      1   e_ptLstClsActiveInst  get, set         one byte: the active list's instance
//   class      2,3                       refused (21)
//   instance   1   e_ptLstName           get, set         the list name and its NUL (99 characters)
//   instance   2   e_ptLstAttr2          get (set: 21)    one byte (the receiver gives the line count)
//   class fn   1                         refused (21)
//   class fn   2   e_ptLstClsFnSave      execute          the receiver saves its lists
//   class fn   3   e_ptLstClsFn3         execute          (the receiver restores what it saved)
//   inst. fn   3   e_ptLstFnDelete       execute          the receiver empties the list
#pragma once

#include <cstdint>

#include "libpnp/source/IOPointListObj.h"
#include "qtx/client/QTXCConfigClass.h"

enum PnPClassId : uint8_t { e_pnpclsIOPointList = 65 };

enum PnPPointListClassAttr : uint8_t { e_ptLstClsActiveInst = 1 };
enum PnPPointListAttr : uint8_t { e_ptLstName = 1, e_ptLstAttr2 = 2 };
enum PnPPointListClassFn : uint8_t { e_ptLstClsFn1 = 1, e_ptLstClsFnSave = 2, e_ptLstClsFn3 = 3 };
enum PnPPointListFn : uint8_t { e_ptLstFnDelete = 3 };

class PnPCIOPointListClass : public QTXCConfigClass {
public:
    PnPCIOPointListClass();
    explicit PnPCIOPointListClass(uint8_t inst);
    ~PnPCIOPointListClass() override;

    // Instance attributes 1 and 2 and class attribute 1: a get command; class attributes 2 and 3: 21;
    // anything else goes to the configuration base.
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Instance attribute 1: the first len characters of value (at most 99) as the name, with its NUL
    // (10 when it does not fit), also set as the object's name. Class attribute 1: one byte, kept as
    // the last active instance. Instance attribute 2 and class attributes 2, 3: 21. Anything else goes
    // to the configuration base.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // No payload. Instance level: function 3, else 9. Class level: function 1 21, functions 2 and 3,
    // else 9.
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    // 4 for a NAK, command or heartbeat, 6 for another service. From an instance: attribute 1 the name
    // into dst (at most dstLen - 1 characters and a NUL) and into the object (16 without a NUL-ended
    // text), attribute 2 one byte. From the class: attribute 1 one byte into dst, kept as the last active
    // instance. Anything else goes to the configuration base.
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    // 4 for a NAK, command or heartbeat; 1 for a reply with data (type 3); 9 for an acknowledge (type 1)
    // or anything else: the receiver answers an execute with type 3.
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;

    IOPointListObj& getPointList() { return list_; }
    // The active instance last sent or read.
    uint8_t getLastActiveInst() const { return activeInst_; }

private:
    IOPointListObj list_;
    uint8_t activeInst_ = 0;
};
