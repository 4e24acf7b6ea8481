// The protocol class of the host configuration (class id 33). Its data object is a HostCfgObj member; its
// own instance attributes are the debug level and output, the address and port, two further texts and the
// host's date and time (ids in QTXCTypes.h). In the running program only the debug output and the date and
// time are requested one by one; the rest travels as the object copy.
#pragma once

#include <cstdint>

#include "qtx/client/QTXCConfigClass.h"
#include "qtx/source/HostCfgObj.h"

class QTXCHostCfgClass : public QTXCConfigClass {
public:
    QTXCHostCfgClass();
    explicit QTXCHostCfgClass(uint8_t inst);
    ~QTXCHostCfgClass() override;

    // Instance-addressed ids 32 to 38: a get command without payload; anything else goes to the base.
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Instance-addressed ids 32 to 38. Level (32) one byte, port (35) 16 bits, date and time (38) the 16-byte
    // record (a value of at least 16 bytes: an MCT_DateAndTime), texts (33, 34, 36, 37) the caller's text up
    // to len characters and at most 254, sent with its terminating zero. The value is stored into the local
    // HostCfgObj before the header is built; 10 (`e_mcerrInvalidLength`) when it does not fit.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // Ids 32 to 38 (4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not a get-attribute
    // reply): the value into dst when given and into the local HostCfgObj; a text is copied into dst
    // terminated, cut to dstLen - 1 characters; the date and time needs 16 bytes of dst. 16 (`e_mcerrNoRoom`)
    // when the payload or a given dst is short. Other ids: the base.
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;

    HostCfgObj& getCfg() { return cfg_; }

private:
    static bool isOwnAttr(uint8_t attr);
    static bool isTextAttr(uint8_t attr);
    void storeText(uint8_t attr, const char* text);

    HostCfgObj cfg_;
};
