/*
 * Carries out the receiver's configuration operations, each as one command and its reply. The
 * common base pairs a function that builds the command with one that decodes the reply and hands
 * both to exchange; the derived clients supply the protocol class, the buffer sizes and typed
 * access to the data object. The host client adds single-attribute operations, which skip the full
 * object copy.
 */
#include "qtx2gui/qtxcomm/CCConfig.h"

#include <cstring>

#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCArcCfgClass.h"
#include "qtx/client/QTXCAttnCfgClass.h"
#include "qtx/client/QTXCAvgExCfgClass.h"
#include "qtx/client/QTXCHostCfgClass.h"
#include "qtx/client/QTXCStdCfgClass.h"
#include "qtx/client/QTXCSweepCfgClass.h"
#include "qtx/client/QTXCTdCfgClass.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/QTXProperties.h"

namespace {

// Every configuration object of the receiver is instance 1 of its class.
constexpr uint8_t kInstance = 1;
// The record of a date and time on the wire and in the caller's buffer.
constexpr int kDateTimeSize = 16;

}  // namespace

CCConfig::CCConfig(QTXClient* p_client, MCCClass* p_cls, int cmdBufSize, int respBufSize,
                   CriticalSection* p_lock)
    : MCClassClient(p_client, p_cls, cmdBufSize, respBufSize, p_lock)
{}

// Frees the protocol class for all derived clients, which is why most of their destructors are
// defaulted. If a derived destructor has already freed and cleared it, the delete acts on a null
// pointer and does nothing.
CCConfig::~CCConfig()
{
    delete getCls();
    setCls(nullptr);
}

void CCConfig::getObjCopy()
{
    MCCClass& cls = requireCls();
    exchange([&](MCPacket& cmd) { return cls.cmdGetObjCopy(cmd); },
             [&](MCPacket& resp) { return cls.respGetObjCopy(resp); });
}

// Sends the data object as it stands, so callers finish their changes to it first. The receiver's
// defaults are not touched until saveAsDefaults.
void CCConfig::setObjCopy()
{
    MCCClass& cls = requireCls();
    exchange([&](MCPacket& cmd) { return cls.cmdSetObjCopy(cmd); },
             [&](MCPacket& resp) { return cls.respSetObjCopy(resp); });
}

void CCConfig::restoreFactory()
{
    execute(e_mcicgfRestoreFactory);
}

void CCConfig::saveAsDefaults()
{
    execute(e_mcicgfFnSaveAsDefaults);
}

void CCConfig::restore()
{
    execute(e_mcicgfFnRestore);
}

// Shared by the three operations above, which differ only in the function code. They pass no
// parameters and expect no data back, hence the null buffers of length 0.
void CCConfig::execute(uint8_t fn)
{
    MCCClass& cls = requireCls();
    exchange([&](MCPacket& cmd) { return cls.cmdExecute(cmd, fn, nullptr, 0, true); },
             [&](MCPacket& resp) { return cls.respExecute(resp, fn, nullptr, 0); });
}

// --- host ---

CCHostConfig::CCHostConfig(QTXClient* p_client, CriticalSection* p_lock)
    : CCConfig(p_client, new QTXCHostCfgClass(kInstance), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCHostConfig::~CCHostConfig() = default;

// The cast is unchecked and relies on the constructor having installed exactly this protocol
// class; the same holds for the getCfg methods of the other clients that cast.
HostCfgObj& CCHostConfig::getCfg()
{
    return static_cast<QTXCHostCfgClass&>(requireCls()).getCfg();
}

void CCHostConfig::setDbgFile(bool overProtocol)
{
    const char* text = overProtocol ? QTXProperties::DBGSTREAM_MARNCOMM : QTXProperties::DBGSTREAM_STDOUT;
    // The length leaves out the terminating zero, so the text travels as bare characters: "stdout"
    // is sent as 6 bytes.
    const int len = static_cast<int>(std::strlen(text));
    MCCClass& cls = requireCls();
    exchange([&](MCPacket& cmd) { return cls.cmdSetAttrib(cmd, e_qtxHostDbgFile, text, len, true); },
             [&](MCPacket& resp) { return cls.respSetAttrib(resp, e_qtxHostDbgFile); });
}

void CCHostConfig::getDateTime(MCT_DateAndTime* p_dateTime)
{
    MCCClass& cls = requireCls();
    exchange([&](MCPacket& cmd) { return cls.cmdGetAttrib(cmd, e_qtxHostDateTime, true); },
             [&](MCPacket& resp) {
                 // A null destination is passed with size 0, so the reply is still decoded but
                 // nothing is written through the pointer.
                 return cls.respGetAttrib(resp, e_qtxHostDateTime, p_dateTime,
                                          p_dateTime != nullptr ? kDateTimeSize : 0);
             });
}

void CCHostConfig::setDbgLevel(uint8_t level)
{
    MCCClass& cls = requireCls();
    // The command takes the address of the level parameter itself, which is valid only because the
    // exchange is over before this method returns.
    exchange([&](MCPacket& cmd) { return cls.cmdSetAttrib(cmd, e_qtxHostDbgLevel, &level, 1, true); },
             [&](MCPacket& resp) { return cls.respSetAttrib(resp, e_qtxHostDbgLevel); });
}

void CCHostConfig::setDateTime(const MCT_DateAndTime* p_dateTime)
{
    MCCClass& cls = requireCls();
    // Length 0 for a null record lets the command builder refuse it before anything is sent.
    const int len = p_dateTime != nullptr ? kDateTimeSize : 0;
    exchange([&](MCPacket& cmd) { return cls.cmdSetAttrib(cmd, e_qtxHostDateTime, p_dateTime, len, true); },
             [&](MCPacket& resp) { return cls.respSetAttrib(resp, e_qtxHostDateTime); });
}

// Uses request and decodes the reply itself instead of calling exchange, so that the decoding code
// can be returned rather than thrown. Callers must therefore check the result: no exception leaves
// this method.
int CCHostConfig::setFpgaMode(uint8_t type)
{
    try {
        MCCClass& cls = requireCls();
        // Type 2 becomes the character "2", byte value 50. Only 0 to 9 give a decimal digit.
        const uint8_t digit = static_cast<uint8_t>(type + '0');
        MCPacket cmd = cmdPacket();
        MCPacket resp = respPacket();
        if (!request(cmd, resp,
                     [&](MCPacket& c) { return cls.cmdExecute(c, e_mcicgfSetFpgaMode, &digit, 1, true); })) {
            // request reports false when there is no client to send through; failures on the link
            // arrive as exceptions and end in the handler below.
            return e_mcerrUnknown;
        }
        return cls.respExecute(resp, e_mcicgfSetFpgaMode, nullptr, 0);
    } catch (...) {
        return -1;
    }
}

// --- attenuators, sweep, arc, extended averaging, tracking, time domain ---

CCAttnConfig::CCAttnConfig(QTXClient* p_client, CriticalSection* p_lock)
    : CCConfig(p_client, new QTXCAttnCfgClass(kInstance), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCAttnConfig::~CCAttnConfig() = default;

AttnCfgObj& CCAttnConfig::getCfg()
{
    return static_cast<QTXCAttnCfgClass&>(requireCls()).getCfg();
}

CCSweepConfig::CCSweepConfig(QTXClient* p_client, CriticalSection* p_lock)
    : CCConfig(p_client, new QTXCSweepCfgClass(kInstance), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCSweepConfig::~CCSweepConfig() = default;

SweepCfgObj& CCSweepConfig::getCfg()
{
    return static_cast<QTXCSweepCfgClass&>(requireCls()).getCfg();
}

// The protocol class refers to cfg_, so it is made once cfg_ exists and freed before cfg_ goes.
CCArcConfig::CCArcConfig(QTXClient* p_client, CriticalSection* p_lock)
    : CCConfig(p_client, nullptr, CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{
    setCls(new QTXCArcCfgClass(kInstance, &cfg_));
}

CCArcConfig::~CCArcConfig()
{
    // This has to happen here and not in the base destructor, which runs only after cfg_ is gone.
    // Clearing the pointer then keeps the base from deleting the class a second time.
    delete getCls();
    setCls(nullptr);
}

CCAvgExConfig::CCAvgExConfig(QTXClient* p_client, CriticalSection* p_lock)
    : CCConfig(p_client, new QTXCAvgExCfgClass(kInstance), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCAvgExConfig::~CCAvgExConfig() = default;

AvgExObj& CCAvgExConfig::getCfg()
{
    return static_cast<QTXCAvgExCfgClass&>(requireCls()).getCfg();
}

// Unlike its neighbours, this protocol class is also told its class code, which must name the
// standard tracking configuration for the commands to address that object.
CCStdTrkConfig::CCStdTrkConfig(QTXClient* p_client, CriticalSection* p_lock)
    : CCConfig(p_client, new QTXCStdCfgClass(kInstance, e_qtxclsStdCfg), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCStdTrkConfig::~CCStdTrkConfig() = default;

StdCfgObj& CCStdTrkConfig::getCfg()
{
    return static_cast<QTXCStdCfgClass&>(requireCls()).getCfg();
}

CCTdConfig::CCTdConfig(QTXClient* p_client, CriticalSection* p_lock)
    : CCConfig(p_client, new QTXCTdCfgClass(kInstance), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCTdConfig::~CCTdConfig() = default;

// Returns a reference into the protocol class, so it must not be kept beyond the life of this
// client.
TdCfgObj& CCTdConfig::getCfg()
{
    return static_cast<QTXCTdCfgClass&>(requireCls()).getCfg();
}
