/*
 * Moves the host configuration's own attributes between caller values, packets and the local
 * HostCfgObj, and hands other ids to the base classes. Both directions split by kind: texts pass
 * through a fixed-size buffer and storeText, the others have one case each. The local object
 * changes only after a value has been fully encoded or decoded. On a set, it therefore holds the
 * new value before the receiver has answered.
 */
#include "qtx/client/QTXCHostCfgClass.h"

#include <cstring>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCText.h"
#include "qtx/client/QTXCTypes.h"

QTXCHostCfgClass::QTXCHostCfgClass() : QTXCHostCfgClass(0) {}

// cfg_ is constructed after the base, so the base constructor may store its address but not use
// the object.
QTXCHostCfgClass::QTXCHostCfgClass(uint8_t inst) : QTXCConfigClass(e_qtxclsHostCfg, &cfg_, inst) {}

QTXCHostCfgClass::~QTXCHostCfgClass() = default;

bool QTXCHostCfgClass::isOwnAttr(uint8_t attr)
{
    // Relies on the own ids being contiguous; an id added outside these two ends would go to the
    // base.
    return attr >= e_qtxHostDbgLevel && attr <= e_qtxHostDateTime;
}

// Must list the same ids as storeText: one named only here would be sent or read, but silently not
// stored.
bool QTXCHostCfgClass::isTextAttr(uint8_t attr)
{
    return attr == e_qtxHostDbgFile || attr == e_qtxHostIPAddr || attr == e_qtxHostAttr36 ||
           attr == e_qtxHostAttr37;
}

void QTXCHostCfgClass::storeText(uint8_t attr, const char* text)
{
    switch (attr) {
    case e_qtxHostDbgFile:
        cfg_.setDbgFile(text);
        break;
    case e_qtxHostIPAddr:
        cfg_.setIPAddr(text);
        break;
    case e_qtxHostAttr36:
        cfg_.setAttr36Text(text);
        break;
    case e_qtxHostAttr37:
        cfg_.setAttr37Text(text);
        break;
    default:
        break;
    }
}

uint8_t QTXCHostCfgClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (inst && isOwnAttr(attr))
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
    return MCCConfigClass::cmdGetAttrib(cmd, attr, inst);
}

uint8_t QTXCHostCfgClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (!inst || !isOwnAttr(attr))
        return QTXCConfigClass::cmdSetAttrib(cmd, attr, value, len, inst);

    if (isTextAttr(attr)) {
        // The caller's text may lack a terminator, so it is first brought into a bounded,
        // terminated field; the packet and the local object are then both filled from that field.
        char field[QTXC_TEXT_FIELD];
        qtxcTextField(field, value, len);
        // The length written, terminator included, which becomes the payload length in the header.
        const int n = writeString(cmd.getPayload(), cmd.getMaxPayloadSize(), field);
        if (n < 1)
            return e_mcerrInvalidLength;
        storeText(attr, field);
        return this->cmd(cmd, e_mcsvcSetAttrib, attr, n, true);
    }

    switch (attr) {
    case e_qtxHostDbgLevel: {
        uint8_t v = 0;
        // Writes the payload and also returns the value in v; v is meaningful only on success,
        // hence the check before it is stored.
        const uint8_t code = putU8(cmd, &v, value, len);
        if (code != e_mcerrSuccess)
            return code;
        cfg_.setDbgLevel(v);
        return this->cmd(cmd, e_mcsvcSetAttrib, attr, 1, true);
    }
    case e_qtxHostPort: {
        uint16_t v = 0;
        const uint8_t code = putU16(cmd, &v, value, len);
        if (code != e_mcerrSuccess)
            return code;
        cfg_.setPort(v);
        return this->cmd(cmd, e_mcsvcSetAttrib, attr, 2, true);
    }
    case e_qtxHostDateTime: {
        // This tests the caller's structure; the packet's room is tested separately by the size
        // that writeDateAndTime returns.
        if (value == nullptr || len < static_cast<int>(sizeof(MCT_DateAndTime)))
            return e_mcerrInvalidLength;
        MCT_DateAndTime dt{};
        // A bytewise copy, as value need not be aligned for the structure.
        std::memcpy(&dt, value, sizeof(dt));
        const int n = writeDateAndTime(cmd.getPayload(), cmd.getMaxPayloadSize(), &dt);
        if (n != MC_DATEANDTIME_SIZE)
            return e_mcerrInvalidLength;
        cfg_.setDateTime(dt);
        return this->cmd(cmd, e_mcsvcSetAttrib, attr, n, true);
    }
    default:
        return QTXCConfigClass::cmdSetAttrib(cmd, attr, value, len, inst);
    }
}

uint8_t QTXCHostCfgClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    if (!isOwnAttr(attr))
        return QTXCConfigClass::respGetAttrib(resp, attr, dst, dstLen);
    const uint8_t check = checkGetAttribReply(resp);
    if (check != e_mcerrSuccess)
        return check;

    if (isTextAttr(attr)) {
        char field[QTXC_TEXT_FIELD] = {};
        // Decoded in full before dst is considered. With a 12-character text and dstLen 8, dst
        // gets 7 characters while the local object gets all 12.
        if (readString(resp.getPayload(), payloadLength(resp), field, QTXC_TEXT_FIELD) < 1)
            return e_mcerrNoRoom;
        qtxcCopyText(dst, dstLen, field);
        storeText(attr, field);
        return e_mcerrSuccess;
    }

    switch (attr) {
    case e_qtxHostDbgLevel: {
        uint8_t v = 0;
        // Also fails when a given dst is too short, and the local level then keeps its old value.
        const uint8_t code = getU8(resp, &v, dst, dstLen);
        if (code == e_mcerrSuccess)
            cfg_.setDbgLevel(v);
        return code;
    }
    case e_qtxHostPort: {
        uint16_t v = 0;
        const uint8_t code = getU16(resp, &v, dst, dstLen);
        if (code == e_mcerrSuccess)
            cfg_.setPort(v);
        return code;
    }
    case e_qtxHostDateTime: {
        MCT_DateAndTime dt{};
        if (readDateAndTime(resp.getPayload(), payloadLength(resp), &dt) != MC_DATEANDTIME_SIZE)
            return e_mcerrNoRoom;
        if (dst != nullptr) {
            // Refused before either copy is made, so dst and the local object are updated together
            // or not at all.
            if (dstLen < static_cast<int>(sizeof(dt)))
                return e_mcerrNoRoom;
            std::memcpy(dst, &dt, sizeof(dt));
        }
        cfg_.setDateTime(dt);
        return e_mcerrSuccess;
    }
    default:
        return QTXCConfigClass::respGetAttrib(resp, attr, dst, dstLen);
    }
}
