// The protocol class of the standard tracking configuration (class id 53 unless the constructor is given
// another). Its data object is a StdCfgObj member. Get requests are built for its instance attributes 32 to
// 35; set and reply serve 32 to 41 (ids in QTXCTypes.h):
//
//   id  value on the wire                 local store (set: before the header is built; reply: on success)
//   32  one byte                          setNumFundamentals (limited to 3)
//   33  the 144-byte fundamentals block   set: three StdFundamental records (the local count becomes 3);
//                                         reply: the block, then up to 3 records copied to the caller
//   34  32 bits                           setDataUpdateRate
//   35  one byte                          setAvgWindow (limited to 7)
//   36  16 bits                           setAvgChangePerc
//   37  one byte                          setDeembedOpts
//   38  one byte                          setNumDeembedSegs (limited to 10)
//   39  the 200-byte de-embedding block   set: ten StdDeembedSeg records (the local count becomes 10);
//                                         reply: the block, then up to 10 records copied to the caller
//   40  one byte                          nothing: set only sends it, a reply only fills the caller's buffer
//   41  one byte                          setNumStates (limited to 4)
#pragma once

#include <cstdint>

#include "qtx/client/QTXCConfigClass.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/StdCfgObj.h"

class QTXCStdCfgClass : public QTXCConfigClass {
public:
    // Class id 53, instance 0.
    QTXCStdCfgClass();
    QTXCStdCfgClass(uint8_t inst, uint8_t classId = e_qtxclsStdCfg);
    ~QTXCStdCfgClass() override;

    // Instance-addressed ids 32 to 35: a get command; anything else goes to the base.
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Instance-addressed ids 32 to 41 (table above). A block needs a value of its whole size (an array of
    // records in native form) and as much payload room, else 10 (`e_mcerrInvalidLength`) and nothing changes.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // Ids 32 to 41 (4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not a get-attribute
    // reply). A block needs a payload and a caller buffer of the whole block size, else 16 (`e_mcerrNoRoom`);
    // the records copied to the caller are native StdFundamental or StdDeembedSeg records, up to the local
    // count. Other ids: the base.
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;

    StdCfgObj& getCfg() { return cfg_; }

private:
    static bool isOwnAttr(uint8_t attr);
    // The width of a plain value attribute (1, 2 or 4), 0 for the blocks.
    static int valueWidth(uint8_t attr);
    void storeValue(uint8_t attr, uint32_t v);
    uint8_t setFundamentals(MCPacket& cmd, const void* value, int len);
    uint8_t setDeembedSegs(MCPacket& cmd, const void* value, int len);
    uint8_t readFundamentals(MCPacket& resp, void* dst, int dstLen);
    uint8_t readDeembedSegs(MCPacket& resp, void* dst, int dstLen);

    StdCfgObj cfg_;
};
