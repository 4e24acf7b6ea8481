/*
 * Answers the commands of the host's configuration classes: attributes, object copies, functions
 * and resets for one configuration per class, kept in a slot with a current, a saved and a factory
 * object. The base class does the shared work: it sorts out the instance, takes a packet copy
 * before a set, lets setOwn() or the parser write into the current object, and puts the copy back
 * if check() refuses the result. Derived classes supply only the attribute access and the rules of
 * their own configuration. A change that stands ends in changed(), which logs it and tells the
 * receiver if the running mode depends on that configuration. The current object is edited in
 * place, so nothing may return between a write and its check.
 */
#include "qtx2host/lib/ConfigClasses.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/StdCfgTones.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostSession.h"

namespace {

// The receiver's limits for a tracking configuration.
constexpr int MAX_TONES = 12;
constexpr int MAX_IM_PRODUCTS = 6;
constexpr int MAX_RECORDS = 48;
// The most points of a logarithmic sweep.
constexpr uint32_t MAX_LOG_SWEEP_POINTS = 1000000;

// Sizes the buffer by size(), then cuts it to what serialize() reports as written. A result of
// zero or less gives an empty vector.
std::vector<uint8_t> packetOf(QTXConfigObj& obj)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(obj.size()));
    const int n = obj.serialize(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<size_t>(n > 0 ? n : 0));
    return bytes;
}

// dst takes src's packet form, byte for byte.
void assignWire(QTXConfigObj& dst, QTXConfigObj& src)
{
    const std::vector<uint8_t> bytes = packetOf(src);
    dst.deserialize(bytes.data(), static_cast<int>(bytes.size()));
}

// The run mode whose datasets follow this configuration class; 0 for none.
uint8_t runModeOf(uint8_t classId)
{
    // Several configurations may be stored at once, but only these three drive a run. Changes to
    // the others therefore give RUN_NONE and interrupt no datasets.
    switch (classId) {
    case e_qtxclsStdCfg:
        return SimReceiver::RUN_TRACKING;
    case e_qtxclsSweepCfg:
        return SimReceiver::RUN_SWEEP;
    case e_qtxclsTdCfg:
        return SimReceiver::RUN_TD;
    default:
        return SimReceiver::RUN_NONE;
    }
}

// A text at the start of the payload: it must end there and keep within 254 characters.
bool readText(const HostCall& call, char (&out)[HostCfgAttr::TEXT_SIZE + 1])
{
    const int n = readString(call.command.payload, call.command.payloadLength, out, sizeof(out));
    // A reading of zero or less and one above TEXT_SIZE are both refused, which the caller reports
    // as e_mcerrInvalidLength.
    return n > 0 && n <= HostCfgAttr::TEXT_SIZE;
}

// Every field has to be zero, so a date with even one field set counts as given and goes to the
// clock for judgement.
bool isZeroDate(const MCT_DateAndTime& dt)
{
    return dt.year == 0 && dt.month == 0 && dt.day == 0 && dt.hour == 0 && dt.minute == 0 && dt.second == 0 &&
           dt.millisecond == 0 && dt.microsecond == 0;
}

}  // namespace

ConfigHostClass::ConfigHostClass(uint8_t classId) : InstrumentHostClass(classId) {}

// The slot pointer is used without a test, so each class id handed to the constructor needs a slot
// in HostInstrument::config().
HostConfigSlot& ConfigHostClass::slot(HostCall& call) const
{
    return *instrument(call).config(classId());
}

// Instance 0 reads the record shared by the configuration classes; instance 1 reads the current
// object through getOwn(), which also writes the reply.
uint8_t ConfigHostClass::getAttrib(HostCall& call)
{
    const uint8_t inst = call.command.instance();
    const uint8_t id = call.command.id();
    if (inst == 0) {
        if (id == e_mcccfgClassAttr1) {
            call.reply.putU8(instrument(call).configClassAttr1());
            return e_mcerrSuccess;
        }
        if (id == e_mcccfgClassAttr2) {
            call.reply.putU16(HostInstrument::CONFIG_CLASS_ATTR2);
            return e_mcerrSuccess;
        }
        return e_mcerrUnknownAttrib;
    }
    if (inst != 1) {
        return e_mcerrUnknownInstance;
    }
    // Caught before getOwn(), so that the two class attributes answer "not allowed" here and not
    // "unknown".
    if (id == e_mcccfgClassAttr1 || id == e_mcccfgClassAttr2) {
        return e_mcerrNotAllowed;
    }
    return getOwn(call, *slot(call).current, id);
}

// Class level writes straight to the instrument. Instance 1 goes through snapshot, setOwn(),
// check() and, on success, changed().
uint8_t ConfigHostClass::setAttrib(HostCall& call)
{
    const uint8_t inst = call.command.instance();
    const uint8_t id = call.command.id();
    if (inst == 0) {
        if (id == e_mcccfgClassAttr1) {
            uint8_t v = 0;
            if (!readU8(call, v)) {
                return e_mcerrInvalidLength;
            }
            instrument(call).setConfigClassAttr1(v);
            return e_mcerrSuccess;
        }
        return id == e_mcccfgClassAttr2 ? static_cast<uint8_t>(e_mcerrNotAllowed)
                                        : static_cast<uint8_t>(e_mcerrUnknownAttrib);
    }
    if (inst != 1) {
        return e_mcerrUnknownInstance;
    }
    if (id == e_mcccfgClassAttr1 || id == e_mcccfgClassAttr2) {
        return e_mcerrNotAllowed;
    }
    QTXConfigObj& cfg = *slot(call).current;
    // The packet copy is taken before setOwn() touches the live object, as it is the only way back
    // once check() refuses.
    const std::vector<uint8_t> before = packetOf(cfg);
    uint8_t code = setOwn(call, cfg, id);
    // Only a refusal by check() is rolled back here, so a setOwn() override must refuse before it
    // writes. The check covers the whole configuration, not just the new value: a sweep start
    // moved above the stop is a valid number, yet it is refused and the old start returns.
    if (code == e_mcerrSuccess) {
        code = check(call, cfg);
        if (code != e_mcerrSuccess) {
            cfg.deserialize(before.data(), static_cast<int>(before.size()));
        }
    }
    if (code == e_mcerrSuccess) {
        // The id is one byte, so the longest text is "attribute 255", 13 characters and the
        // terminator, well within 32.
        char what[32];
        std::snprintf(what, sizeof(what), "attribute %u", id);
        changed(call, what);
    }
    return code;
}

// Functions copy between the three objects of the slot. Saving leaves the current object alone and
// so calls no changed(); both restores replace it and do.
uint8_t ConfigHostClass::execute(HostCall& call)
{
    const uint8_t inst = call.command.instance();
    if (inst == 0) {
        return e_mcerrNotImplemented;
    }
    if (inst != 1) {
        return e_mcerrUnknownInstance;
    }
    HostConfigSlot& s = slot(call);
    switch (call.command.id()) {
    case e_mcicgfFnSaveAsDefaults:
        assignWire(*s.saved, *s.current);
        instrument(call).debug(1, "configuration " + std::to_string(classId()) + " saved as defaults");
        return e_mcerrSuccess;
    case e_mcicgfFnRestore:
        // Neither restore runs check(), so whatever the saved and factory objects hold must
        // already be something the receiver can run.
        assignWire(*s.current, *s.saved);
        changed(call, "defaults restored");
        return e_mcerrSuccess;
    case e_mcicgfRestoreFactory:
        assignWire(*s.current, *s.factory);
        changed(call, "factory settings restored");
        return e_mcerrSuccess;
    case e_mcicgfSetFpgaMode:
        return setFpgaMode(call);
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t ConfigHostClass::getObjCopy(HostCall& call)
{
    if (call.command.instance() != 1) {
        return e_mcerrUnknownInstance;
    }
    QTXConfigObj& cfg = *slot(call).current;
    // Writes into the current object itself, to bring in values kept elsewhere, before it is put
    // in packet form. It is no change of configuration, so changed() is not called.
    refresh(call, cfg);
    return putObject(call, cfg);
}

// Parses the payload straight into the live object, then checks it. Both kinds of failure share
// the restore below, so a form that stops parsing halfway leaves no mixture of old and new values.
uint8_t ConfigHostClass::setObjCopy(HostCall& call)
{
    if (call.command.instance() != 1) {
        return e_mcerrUnknownInstance;
    }
    QTXConfigObj& cfg = *slot(call).current;
    const std::vector<uint8_t> before = packetOf(cfg);
    uint8_t code = e_mcerrSuccess;
    // A result of zero or less means the form did not read, and check() is then skipped, as there
    // is no complete configuration to judge.
    if (cfg.deserialize(call.command.payload, call.command.payloadLength) <= 0) {
        code = e_mcerrInvalidLength;
    } else {
        code = check(call, cfg);
    }
    if (code != e_mcerrSuccess) {
        cfg.deserialize(before.data(), static_cast<int>(before.size()));
        return code;
    }
    changed(call, "object copy");
    return e_mcerrSuccess;
}

// Only the current object goes back to the factory settings; the saved defaults stay and can still
// be restored by the function for it. At class level only the shared attribute is cleared, and
// changed() is not called.
uint8_t ConfigHostClass::reset(HostCall& call)
{
    const uint8_t inst = call.command.instance();
    if (inst == 0) {
        instrument(call).setConfigClassAttr1(0);
        return e_mcerrSuccess;
    }
    if (inst != 1) {
        return e_mcerrUnknownInstance;
    }
    HostConfigSlot& s = slot(call);
    assignWire(*s.current, *s.factory);
    changed(call, "reset");
    return e_mcerrSuccess;
}

uint8_t ConfigHostClass::getInstList(HostCall& call)
{
    const uint8_t inst = 1;
    return putInstances(call, &inst, 1);
}

// This default and the one for setOwn() serve a class without attributes, such as extended
// averaging: every id from the base class's dispatch ends as unknown.
uint8_t ConfigHostClass::getOwn(HostCall&, QTXConfigObj&, uint8_t)
{
    return e_mcerrUnknownAttrib;
}

uint8_t ConfigHostClass::setOwn(HostCall&, QTXConfigObj&, uint8_t)
{
    return e_mcerrUnknownAttrib;
}

// Classes that don't override this accept any form that parses.
uint8_t ConfigHostClass::check(HostCall&, QTXConfigObj&)
{
    return e_mcerrSuccess;
}

uint8_t ConfigHostClass::setFpgaMode(HostCall&)
{
    return e_mcerrNotAllowed;
}

void ConfigHostClass::refresh(HostCall&, QTXConfigObj&) {}

// Call this only once the new configuration is in place and accepted. The debug line is written in
// any case, the receiver is told only when the run uses this class: a sweep configuration changed
// during a tracking run gives RUN_SWEEP against RUN_TRACKING and stops at the log.
void ConfigHostClass::changed(HostCall& call, const char* what)
{
    HostInstrument& ins = instrument(call);
    ins.debug(1, "configuration " + std::to_string(classId()) + " changed: " + what);
    SimReceiver& rx = ins.receiver();
    // isRunning() is asked first, so that a class with RUN_NONE cannot match a receiver that is
    // idle.
    if (rx.isRunning() && rx.runMode() == runModeOf(classId())) {
        // The link that made the change is passed along, so the receiver can tell it from the
        // others.
        rx.configChangedByOther(call.session.link());
    }
}

// --- host configuration ---

HostCfgHostClass::HostCfgHostClass() : ConfigHostClass(e_qtxclsHostCfg) {}

uint8_t HostCfgHostClass::getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    auto& host = static_cast<HostCfgObj&>(cfg);
    // Working space for the text getters below; a text that does not fit in the reply gives
    // e_mcerrNoRoom.
    char text[HostCfgAttr::TEXT_SIZE] = {};
    switch (id) {
    case e_qtxHostDbgLevel:
        call.reply.putU8(host.getDbgLevel());
        return e_mcerrSuccess;
    case e_qtxHostDbgFile:
        return call.reply.putString(host.getDbgFile(text, sizeof(text))) ? e_mcerrSuccess : e_mcerrNoRoom;
    case e_qtxHostIPAddr:
        return call.reply.putString(host.getIPAddr(text, sizeof(text))) ? e_mcerrSuccess : e_mcerrNoRoom;
    case e_qtxHostPort:
        call.reply.putU16(host.getPort());
        return e_mcerrSuccess;
    case e_qtxHostAttr36:
        return call.reply.putString(host.getAttr36Text(text, sizeof(text))) ? e_mcerrSuccess : e_mcerrNoRoom;
    case e_qtxHostAttr37:
        return call.reply.putString(host.getAttr37Text(text, sizeof(text))) ? e_mcerrSuccess : e_mcerrNoRoom;
    case e_qtxHostDateTime: {
        // Read from the clock and not from cfg, whose date is only as recent as the last set or
        // refresh().
        const MCT_DateAndTime now = instrument(call).clock().dateTime();
        uint8_t bytes[MC_DATEANDTIME_SIZE];
        writeDateAndTime(bytes, sizeof(bytes), &now);
        return putBytes(call, bytes, sizeof(bytes));
    }
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t HostCfgHostClass::setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    auto& host = static_cast<HostCfgObj&>(cfg);
    char text[HostCfgAttr::TEXT_SIZE + 1] = {};
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    switch (id) {
    case e_qtxHostDbgLevel:
        if (!readU8(call, u8)) {
            return e_mcerrInvalidLength;
        }
        host.setDbgLevel(u8);
        return e_mcerrSuccess;
    case e_qtxHostDbgFile:
    case e_qtxHostIPAddr:
    case e_qtxHostAttr36:
    case e_qtxHostAttr37:
        // The four texts share one reading and one length rule; the id then picks the setter.
        if (!readText(call, text)) {
            return e_mcerrInvalidLength;
        }
        if (id == e_qtxHostDbgFile) {
            host.setDbgFile(text);
        } else if (id == e_qtxHostIPAddr) {
            host.setIPAddr(text);
        } else if (id == e_qtxHostAttr36) {
            host.setAttr36Text(text);
        } else {
            host.setAttr37Text(text);
        }
        return e_mcerrSuccess;
    case e_qtxHostPort:
        if (!readU16(call, u16)) {
            return e_mcerrInvalidLength;
        }
        host.setPort(u16);
        return e_mcerrSuccess;
    case e_qtxHostDateTime: {
        MCT_DateAndTime dt{};
        if (readDateAndTime(call.command.payload, call.command.payloadLength, &dt) <= 0) {
            return e_mcerrInvalidLength;
        }
        // The clock decides whether the date is acceptable, and cfg takes it only afterwards, so a
        // refused date changes neither. The clock is outside the snapshot in setAttrib(), but this
        // class keeps the accepting check(), so nothing refuses the command after this point.
        if (!instrument(call).clock().setDateTime(dt)) {
            return e_mcerrInvalidData;
        }
        host.setDateTime(dt);
        return e_mcerrSuccess;
    }
    default:
        return e_mcerrUnknownAttrib;
    }
}

// Parses the payload twice: first into a scratch object to get at the date, then in the base class
// into the live configuration.
uint8_t HostCfgHostClass::setObjCopy(HostCall& call)
{
    // A date in the copy sets the clock; an all-zero date (none given) leaves it.
    HostCfgObj incoming;
    // Cleared before parsing, so that only a date written by the payload can reach the clock.
    incoming.setDateTime(MCT_DateAndTime{});
    // A wrong instance or an unreadable form is not answered here. It falls through to the base
    // class, which gives the matching refusal.
    if (call.command.instance() == 1 &&
        incoming.deserialize(call.command.payload, call.command.payloadLength) > 0) {
        MCT_DateAndTime dt{};
        incoming.getDateTime(dt);
        // Done before the base class runs, so a date the clock refuses leaves the stored
        // configuration as it was.
        if (!isZeroDate(dt) && !instrument(call).clock().setDateTime(dt)) {
            return e_mcerrInvalidData;
        }
    }
    return ConfigHostClass::setObjCopy(call);
}

uint8_t HostCfgHostClass::setFpgaMode(HostCall& call)
{
    uint8_t digit = 0;
    if (!readU8(call, digit)) {
        return e_mcerrInvalidParam;
    }
    // The mode travels as a character, not as a number: '7' is byte 55, and 55 - 48 gives mode 7,
    // while a plain byte 7 is refused.
    if (digit < '0' || digit > '9') {
        return e_mcerrInvalidData;
    }
    instrument(call).setFpgaMode(static_cast<uint8_t>(digit - '0'));
    instrument(call).debug(1, std::string("FPGA mode ") + static_cast<char>(digit));
    return e_mcerrSuccess;
}

// Gives the object copy the present time; without it the copy would carry the date last stored.
void HostCfgHostClass::refresh(HostCall& call, QTXConfigObj& cfg)
{
    static_cast<HostCfgObj&>(cfg).setDateTime(instrument(call).clock().dateTime());
}

// --- attenuators ---

AttnCfgHostClass::AttnCfgHostClass() : ConfigHostClass(e_qtxclsAttnCfg) {}

uint8_t AttnCfgHostClass::getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    auto& attn = static_cast<AttnCfgObj&>(cfg);
    switch (id) {
    case e_qtxAttnIsAuto:
        call.reply.putU8(attn.isAuto() ? 1 : 0);
        return e_mcerrSuccess;
    case e_qtxAttnVoltage:
        call.reply.putU8(attn.getVoltage());
        return e_mcerrSuccess;
    case e_qtxAttnCurrent:
        call.reply.putU8(attn.getCurrent());
        return e_mcerrSuccess;
    case e_qtxAttnResetDelay:
        call.reply.putU8(attn.getResetDelay());
        return e_mcerrSuccess;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t AttnCfgHostClass::setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    auto& attn = static_cast<AttnCfgObj&>(cfg);
    // Relies on the four ids being consecutive, and lets the default case below stand for the
    // reset delay. An attribute added to this range needs a case of its own. Testing the id before
    // the payload makes an unknown id answer as such even with no value.
    if (id < e_qtxAttnIsAuto || id > e_qtxAttnResetDelay) {
        return e_mcerrUnknownAttrib;
    }
    uint8_t v = 0;
    if (!readU8(call, v)) {
        return e_mcerrInvalidLength;
    }
    switch (id) {
    case e_qtxAttnIsAuto:
        // Brought down to 0 or 1, so a value of 5 is stored as 1.
        attn.setAuto(v != 0 ? 1 : 0);
        break;
    case e_qtxAttnVoltage:
        attn.setVoltage(v);
        break;
    case e_qtxAttnCurrent:
        attn.setCurrent(v);
        break;
    default:
        attn.setResetDelay(v);
        break;
    }
    return e_mcerrSuccess;
}

// --- sweep ---

SweepCfgHostClass::SweepCfgHostClass() : ConfigHostClass(e_qtxclsSweepCfg) {}

uint8_t SweepCfgHostClass::getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    auto& sweep = static_cast<SweepCfgObj&>(cfg);
    // All values go out as 32 bits through the single putU32() at the end, so a case only has to
    // choose the source.
    uint32_t v = 0;
    switch (id) {
    case e_qtxSweepCfgStartFreq:
        v = sweep.getStartFreq();
        break;
    case 33:
        v = sweep.getStopFreq();
        break;
    case 34:
        v = sweep.getStepFreq();
        break;
    case 35:
        v = sweep.getResolution();
        break;
    case 36:
        v = sweep.getNumSweepPts();
        break;
    case e_qtxSweepCfgLastGet:
        v = static_cast<uint32_t>(sweep.getNumSegments());
        break;
    default:
        return e_mcerrUnknownAttrib;
    }
    call.reply.putU32(v);
    return e_mcerrSuccess;
}

uint8_t SweepCfgHostClass::setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    // Readable but not settable ids are told apart from unknown ones: 35 answers "not allowed", 38
    // "unknown". The other sweep values change only through an object copy.
    if (id > e_qtxSweepCfgStartFreq && id <= e_qtxSweepCfgLastGet) {
        return e_mcerrNotAllowed;
    }
    if (id != e_qtxSweepCfgStartFreq) {
        return e_mcerrUnknownAttrib;
    }
    uint32_t hz = 0;
    if (!readU32(call, hz)) {
        return e_mcerrInvalidLength;
    }
    // Stored without a range test here; setAttrib() runs check() next and takes the value back if
    // the sweep no longer holds together.
    static_cast<SweepCfgObj&>(cfg).setStartFreq(hz);
    return e_mcerrSuccess;
}

// Run after a new start frequency and after an object copy alike, so it has to judge the complete
// sweep.
uint8_t SweepCfgHostClass::check(HostCall&, QTXConfigObj& cfg)
{
    auto& sweep = static_cast<SweepCfgObj&>(cfg);
    SweepCfgAttr a{};
    sweep.getAttr(a);
    // Start and stop may be equal at this point, which leaves a linear sweep at a single frequency
    // possible.
    if (!isValidFreq(a.start) || !isValidFreq(a.stop) || a.stop < a.start) {
        return e_mcerrInvalidParam;
    }
    // In the other step modes equal ends are refused, since a ratio of 1 leaves nothing to divide
    // into logarithmic steps. The limit itself is allowed: 1000000 points pass, 1000001 do not.
    if (a.stepMode != e_qtxStepModeLinear && (a.stop == a.start || a.numPts > MAX_LOG_SWEEP_POINTS)) {
        return e_mcerrInvalidParam;
    }
    // Asked last, once the frequencies and the point limit are known to be in order. A sweep
    // without a segment would yield no data.
    return sweep.getNumSegments() > 0 ? e_mcerrSuccess : e_mcerrInvalidParam;
}

// --- arc detection ---

ArcCfgHostClass::ArcCfgHostClass() : ConfigHostClass(e_qtxclsArcCfg) {}

uint8_t ArcCfgHostClass::getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    if (id != e_qtxArcEnabled) {
        return e_mcerrUnknownAttrib;
    }
    call.reply.putU8(static_cast<ArcCfgObj&>(cfg).isEnabled() ? 1 : 0);
    return e_mcerrSuccess;
}

uint8_t ArcCfgHostClass::setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    if (id != e_qtxArcEnabled) {
        return e_mcerrUnknownAttrib;
    }
    uint8_t v = 0;
    if (!readU8(call, v)) {
        return e_mcerrInvalidLength;
    }
    // Any non-zero byte enables it, and getOwn() reports it back as 1.
    static_cast<ArcCfgObj&>(cfg).setEnabled(v != 0);
    return e_mcerrSuccess;
}

// --- extended averaging ---

AvgExCfgHostClass::AvgExCfgHostClass() : ConfigHostClass(e_qtxclsAvgExCfg) {}

// --- standard tracking ---

StdCfgHostClass::StdCfgHostClass() : ConfigHostClass(e_qtxclsStdCfg) {}

// Single values go out in their own widths, the two tables as fixed-size blocks.
uint8_t StdCfgHostClass::getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    auto& trk = static_cast<StdCfgObj&>(cfg);
    switch (id) {
    case e_qtxStdCfgNumFunds:
        call.reply.putU8(trk.getNumFundamentals());
        return e_mcerrSuccess;
    case e_qtxStdCfgFunds: {
        // The block has the same length whatever the number of fundamentals, so the reader needs
        // that number to know which entries count.
        uint8_t block[StdCfgObj::FUNDAMENTALS_BLOCK_SIZE];
        trk.writeFundamentals(block, sizeof(block));
        return putBytes(call, block, sizeof(block));
    }
    case e_qtxStdCfgDataUpdateRate:
        call.reply.putU32(static_cast<uint32_t>(trk.getDataUpdateRate()));
        return e_mcerrSuccess;
    case e_qtxStdCfgAvgWindow:
        call.reply.putU8(trk.getAvgWindow());
        return e_mcerrSuccess;
    case e_qtxStdCfgAvgChangePerc:
        call.reply.putU16(trk.getAvgChangePerc());
        return e_mcerrSuccess;
    case e_qtxStdCfgDeembedOpts:
        call.reply.putU8(trk.getDeembedOpts());
        return e_mcerrSuccess;
    case e_qtxStdCfgNumDeembedSegs:
        call.reply.putU8(trk.getNumDeembedSegs());
        return e_mcerrSuccess;
    case e_qtxStdCfgDeembedSegs: {
        uint8_t block[StdCfgObj::DEEMBED_BLOCK_SIZE];
        trk.writeDeembedSegs(block, sizeof(block));
        return putBytes(call, block, sizeof(block));
    }
    case e_qtxStdCfgAttr40:
        // Comes from the handler's own member, not from cfg. Object copies, saving, restoring and
        // reset work on the slot's objects and so do not touch it.
        call.reply.putU8(attr40_);
        return e_mcerrSuccess;
    case e_qtxStdCfgNumStates:
        call.reply.putU8(trk.getNumStates());
        return e_mcerrSuccess;
    default:
        return e_mcerrUnknownAttrib;
    }
}

// Works in two stages: the first switch handles blocks and wider values completely and reads the
// byte for the rest, the second stores that byte.
uint8_t StdCfgHostClass::setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    auto& trk = static_cast<StdCfgObj&>(cfg);
    const uint8_t* p = call.command.payload;
    const int n = call.command.payloadLength;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    switch (id) {
    case e_qtxStdCfgFunds:
        // The block reader takes the raw payload and judges its length itself; zero or less means
        // it did not read.
        return trk.readFundamentals(p, n) > 0 ? e_mcerrSuccess : e_mcerrInvalidLength;
    case e_qtxStdCfgDeembedSegs:
        return trk.readDeembedSegs(p, n) > 0 ? e_mcerrSuccess : e_mcerrInvalidLength;
    case e_qtxStdCfgDataUpdateRate:
        if (!readU32(call, u32)) {
            return e_mcerrInvalidLength;
        }
        // A value too large for a signed number turns negative, 0xFFFFFFFF becoming -1, and
        // check() then refuses it as below 1.
        trk.setDataUpdateRate(static_cast<int32_t>(u32));
        return e_mcerrSuccess;
    case e_qtxStdCfgAvgChangePerc:
        if (!readU16(call, u16)) {
            return e_mcerrInvalidLength;
        }
        trk.setAvgChangePerc(u16);
        return e_mcerrSuccess;
    case e_qtxStdCfgNumFunds:
    case e_qtxStdCfgAvgWindow:
    case e_qtxStdCfgDeembedOpts:
    case e_qtxStdCfgNumDeembedSegs:
    case e_qtxStdCfgAttr40:
    case e_qtxStdCfgNumStates:
        // One reading for all byte attributes. A new one must be listed both here and in the
        // second switch, or its value would be stored as the number of states by the default case
        // there.
        if (!readU8(call, u8)) {
            return e_mcerrInvalidLength;
        }
        break;
    default:
        return e_mcerrUnknownAttrib;
    }
    switch (id) {
    case e_qtxStdCfgNumFunds:
        // check() looks at the entries the count takes in, so an entry beyond the old count may be
        // refused only now, when the count is raised.
        trk.setNumFundamentals(u8);
        break;
    case e_qtxStdCfgAvgWindow:
        trk.setAvgWindow(u8);
        break;
    case e_qtxStdCfgDeembedOpts:
        trk.setDeembedOpts(u8);
        break;
    case e_qtxStdCfgNumDeembedSegs:
        trk.setNumDeembedSegs(u8);
        break;
    case e_qtxStdCfgAttr40:
        attr40_ = u8;
        break;
    default:
        trk.setNumStates(u8);
        break;
    }
    return e_mcerrSuccess;
}

uint8_t StdCfgHostClass::check(HostCall&, QTXConfigObj& cfg)
{
    const StdCfgAttr& a = *static_cast<StdCfgObj&>(cfg).attr();
    // Bounded by the table size as well as by the count, so a count larger than the table cannot
    // lead past its end.
    for (int i = 0; i < a.NumFundamentals && i < StdCfgAttr::MAX_FUNDAMENTALS; ++i) {
        if (a.Fundamentals[i].IMSel > StdCfgObj::MAX_IM_SEL) {
            return e_mcerrInvalidParam;
        }
    }
    if (a.DataUpdateRate < 1) {
        return e_mcerrInvalidParam;
    }
    // validateFundamentals() hands back its totals through these three. Only its verdict matters
    // here, but the call needs them.
    int tones = 0;
    int products = 0;
    int records = 0;
    // Tests the tones against the band and the totals against the limits above; any result other
    // than e_stdcfgValid becomes the same refusal.
    const int code = validateFundamentals(a, QTX_BAND_MIN_HZ, QTX_BAND_MAX_HZ, MAX_TONES, MAX_IM_PRODUCTS,
                                          MAX_RECORDS, tones, products, records);
    return code == e_stdcfgValid ? e_mcerrSuccess : e_mcerrInvalidParam;
}

// --- time domain ---

TdCfgHostClass::TdCfgHostClass() : ConfigHostClass(e_qtxclsTdCfg) {}

uint8_t TdCfgHostClass::getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    auto& td = static_cast<TdCfgObj&>(cfg);
    uint32_t v = 0;
    switch (id) {
    case e_qtxTdCfgTimeScale:
        v = static_cast<uint32_t>(td.getTimeScale());
        break;
    case 33:
        // Sends the bit pattern of the float, not its rounded value: a delay of 2.5 goes out as
        // 0x40200000, where a numeric cast would give 2.
        v = std::bit_cast<uint32_t>(td.getTriggerDelay());
        break;
    case 34:
        v = static_cast<uint32_t>(td.getNumPts());
        break;
    case e_qtxTdCfgLastGet:
        v = static_cast<uint32_t>(td.getNumSegments());
        break;
    case e_qtxTdCfgAttr100:
        // A constant of the receiver, the same for any configuration.
        v = TD_SAMPLE_PERIOD_NS;
        break;
    default:
        return e_mcerrUnknownAttrib;
    }
    call.reply.putU32(v);
    return e_mcerrSuccess;
}

uint8_t TdCfgHostClass::setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id)
{
    // The ids after the time scale and the sample period can be read only, so they answer "not
    // allowed"; what is left apart from the time scale is unknown.
    if ((id > e_qtxTdCfgTimeScale && id <= e_qtxTdCfgLastGet) || id == e_qtxTdCfgAttr100) {
        return e_mcerrNotAllowed;
    }
    if (id != e_qtxTdCfgTimeScale) {
        return e_mcerrUnknownAttrib;
    }
    uint32_t us = 0;
    if (!readU32(call, us)) {
        return e_mcerrInvalidLength;
    }
    const auto t = static_cast<int32_t>(us);
    // Tested as a signed number, so 0xFFFFFFFF is seen as -1 and falls below the minimum. The
    // refusal comes before the store and leaves cfg untouched.
    if (t < TD_MIN_TIMESCALE || t > TD_MAX_TIMESCALE) {
        return e_mcerrInvalidParam;
    }
    static_cast<TdCfgObj&>(cfg).setTimeScale(t);
    return e_mcerrSuccess;
}

// Repeats the range test of setOwn() because an object copy does not pass through there. Both ends
// are included: 10 and 10000 are accepted, 9 and 10001 refused.
uint8_t TdCfgHostClass::check(HostCall&, QTXConfigObj& cfg)
{
    const int32_t t = static_cast<TdCfgObj&>(cfg).getTimeScale();
    return t >= TD_MIN_TIMESCALE && t <= TD_MAX_TIMESCALE ? e_mcerrSuccess : e_mcerrInvalidParam;
}
