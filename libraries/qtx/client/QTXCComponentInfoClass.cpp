/*
 * Reads component information from the receiver and refuses the operations that would change it.
 * cmdGetAttrib builds the request, and respGetAttrib checks the reply, decodes it into a local
 * variable and then updates one field of the stored record. Since the object is read and written
 * as a whole record, each update fetches it, changes the field and puts it back.
 */
#include "qtx/client/QTXCComponentInfoClass.h"

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCText.h"
#include "qtx/client/QTXCTypes.h"

QTXCComponentInfoClass::QTXCComponentInfoClass() : QTXCComponentInfoClass(0) {}

QTXCComponentInfoClass::QTXCComponentInfoClass(uint8_t inst) : MCCClass(e_qtxclsComponentInfo, &info_, inst)
{
    // The object is a member and exists only after the base constructor has run, so its defaults
    // are set here in the body.
    info_.setDefaults();
}

QTXCComponentInfoClass::~QTXCComponentInfoClass() = default;

uint8_t QTXCComponentInfoClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    // Ids 7 and 8 are refused here, although respGetAttrib accepts a reply for them.
    if (!inst || attr < e_qtxCompInfoName || attr > e_qtxCompInfoValue3)
        return e_mcerrUnknownAttrib;
    return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
}

uint8_t QTXCComponentInfoClass::cmdSetAttrib(MCPacket&, uint8_t, const void*, int, bool)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCComponentInfoClass::cmdExecute(MCPacket&, uint8_t, const void*, int, bool)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCComponentInfoClass::cmdReset(MCPacket&, bool)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCComponentInfoClass::cmdSetObjCopy(MCPacket&)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCComponentInfoClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    // Type, service and instance are checked before the id, so a refused reply reports that error
    // even when the id is unknown too.
    if (const uint8_t rc = checkInstanceResponse(resp, e_mcsvcGetAttrib); rc != e_mcerrSuccess)
        return rc;

    switch (attr) {
    case e_qtxCompInfoName:
    case e_qtxCompInfoText2:
    case e_qtxCompInfoText3: {
        // Tested before decoding, so that a call without a usable buffer does not change the
        // stored record.
        if (dst == nullptr || dstLen < 1)
            return e_mcerrInvalidParam;
        char text[ComponentInfoAttr::TEXT_SIZE] = {};
        // Decoded into a local buffer first: a payload without a usable text returns here with
        // both the record and dst unchanged.
        if (readString(resp.getPayload(), payloadLength(resp), text, ComponentInfoAttr::TEXT_SIZE) < 1)
            return e_mcerrNoRoom;
        ComponentInfoAttr rec;
        // The whole record is fetched so that setInfo puts the other fields back as they were. It
        // is released only after setInfo has read it.
        info_.getInfo(rec);
        char* field = attr == e_qtxCompInfoName    ? rec.text1
                      : attr == e_qtxCompInfoText2 ? rec.text2
                                                   : rec.text3;
        qtxcCopyText(field, ComponentInfoAttr::TEXT_SIZE, text);
        info_.setInfo(rec);
        ComponentInfoObj::releaseInfo(rec);
        // The caller's copy is cut on its own: with dstLen = 10 it gets at most 9 characters,
        // while the stored text may have up to TEXT_SIZE - 1.
        qtxcCopyText(dst, dstLen, text);
        return e_mcerrSuccess;
    }
    case e_qtxCompInfoValue1:
    case e_qtxCompInfoValue2:
    case e_qtxCompInfoValue3: {
        uint32_t v = 0;
        // Checks the length and serves dst before the record is fetched, so a failure leaves the
        // record alone.
        const uint8_t code = getU32(resp, &v, dst, dstLen);
        if (code != e_mcerrSuccess)
            return code;
        // The conditional below yields the field itself, not a copy, so the assignment lands in
        // the record: id 5 sets value2.
        ComponentInfoAttr rec;
        info_.getInfo(rec);
        (attr == e_qtxCompInfoValue1   ? rec.value1
         : attr == e_qtxCompInfoValue2 ? rec.value2
                                       : rec.value3) = v;
        info_.setInfo(rec);
        ComponentInfoObj::releaseInfo(rec);
        return e_mcerrSuccess;
    }
    case e_qtxCompInfoAttr7:
    case e_qtxCompInfoAttr8:
        return e_mcerrSuccess;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t QTXCComponentInfoClass::respSetAttrib(MCPacket& resp, uint8_t)
{
    // Only the packet type is looked at; neither service nor instance is compared.
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t QTXCComponentInfoClass::respExecute(MCPacket&, uint8_t, void*, int)
{
    return e_mcerrNotImplemented;
}
