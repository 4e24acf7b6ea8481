/*
 * Builds and holds the instrument state that all links share, and turns it into what the simulated
 * receiver needs. The constructor makes separate factory, current and saved objects for each
 * configuration class, and the typed accessors hand out the current one. Trigger definitions reach
 * the receiver through triggersChanged, while runSetup reads the current configurations at the
 * moment it is called. Debug lines collect in one bounded text that takeDebugText drains from the
 * front. Nothing here takes a lock itself, so callers have to hold the host's lock around each
 * call and for as long as they use a returned pointer or reference.
 */
#include "qtx2host/lib/HostInstrument.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "qtx/client/QTXCTypes.h"
#include "qtx/source/QTXProperties.h"
#include "qtx/source/StdCfgTones.h"

namespace {

constexpr uint32_t FACTORY_FUND_HZ = 13560000;

// The tracking configuration the receiver leaves the factory with: 13.56 MHz and its second and
// third harmonics, tracked, a dataset every 100 ms.
std::unique_ptr<QTXConfigObj> factoryStdCfg()
{
    StdCfgAttr attr;
    attr.NumFundamentals = 1;
    StdFundamental& f = attr.Fundamentals[0];
    f.Freq = FACTORY_FUND_HZ;
    f.HarmSel = 0x07;
    f.TrackingMode = 1;
    std::fill(std::begin(f.StateFreq), std::end(f.StateFreq), FACTORY_FUND_HZ);
    attr.DataUpdateRate = 100;
    return std::make_unique<StdCfgObj>(attr);
}

std::unique_ptr<QTXConfigObj> factoryTdCfg()
{
    auto cfg = std::make_unique<TdCfgObj>();
    TdFundamental fund;
    fund.freq = FACTORY_FUND_HZ;
    cfg->setFundamentals(&fund, 1);
    return cfg;
}

// The type made here for an id is the type the accessors below cast to, so the two have to change
// together. An id without a case of its own gets a TdCfgObj; the constructor passes nothing but
// the entries of CONFIG_IDS.
std::unique_ptr<QTXConfigObj> makeConfig(uint8_t classId)
{
    switch (classId) {
    case e_qtxclsHostCfg:
        return std::make_unique<HostCfgObj>();
    case e_qtxclsAttnCfg:
        return std::make_unique<AttnCfgObj>();
    case e_qtxclsSweepCfg:
        return std::make_unique<SweepCfgObj>();
    case e_qtxclsArcCfg:
        return std::make_unique<ArcCfgObj>();
    case e_qtxclsAvgExCfg:
        return std::make_unique<AvgExObj>();
    case e_qtxclsStdCfg:
        return factoryStdCfg();
    default:
        return factoryTdCfg();
    }
}

// Fixes the order of the slots. Each id that a typed accessor looks up has to be listed, because
// the accessors count on config() finding it.
constexpr uint8_t CONFIG_IDS[HostInstrument::NUM_CONFIGS] = {
    e_qtxclsHostCfg,  e_qtxclsAttnCfg, e_qtxclsSweepCfg, e_qtxclsArcCfg,
    e_qtxclsAvgExCfg, e_qtxclsStdCfg,  e_qtxclsTdCfg};

ComponentSegRec segment(float loss, float length, float z0, float vp)
{
    // The record holds raw 32-bit words, so each float is stored by its bit pattern and not
    // converted to an integer: 50.0f becomes 0x42480000, not 50.
    ComponentSegRec rec;
    rec.raw[0] = std::bit_cast<uint32_t>(loss);
    rec.raw[1] = std::bit_cast<uint32_t>(0.0f);
    rec.raw[2] = std::bit_cast<uint32_t>(length);
    rec.raw[3] = std::bit_cast<uint32_t>(z0);
    rec.raw[4] = std::bit_cast<uint32_t>(vp);
    return rec;
}

void fillComponent(ComponentInfoObj& obj, const char* t1, const char* t2, const char* t3, uint32_t v1,
                   uint32_t v2, uint32_t v3, ComponentSegRec* segs, int numSegs)
{
    // A text too long for its field is cut and still ends in a null, since snprintf is given the
    // field's size. The segment count is narrowed to 8 bits, so numSegs must not exceed 255.
    ComponentInfoAttr attr;
    std::snprintf(attr.text1, sizeof(attr.text1), "%s", t1);
    std::snprintf(attr.text2, sizeof(attr.text2), "%s", t2);
    std::snprintf(attr.text3, sizeof(attr.text3), "%s", t3);
    attr.value1 = v1;
    attr.value2 = v2;
    attr.value3 = v3;
    attr.numSegs = static_cast<uint8_t>(numSegs);
    attr.segs = numSegs > 0 ? segs : nullptr;
    obj.setInfo(attr);
}

// Passes the configuration through its packet form once, so that it holds what any copy of it
// will hold (a default sweep's resolution, for one, is raised to the band's lower edge).
void normalize(QTXConfigObj& cfg)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(cfg.size()));
    // Only the n bytes actually written are read back; a result of 0 or less leaves the object as
    // it was.
    const int n = cfg.serialize(bytes.data(), static_cast<int>(bytes.size()));
    if (n > 0) {
        cfg.deserialize(bytes.data(), n);
    }
}

FeatureObj makeFeature(const char* name, uint32_t value)
{
    FeatureAttr attr;
    std::snprintf(attr.name, sizeof(attr.name), "%s", name);
    attr.intValue = value;
    // The value is given in both forms. A float holds whole numbers exactly up to 16777216, so a
    // larger value may be rounded in this one.
    attr.floatValue = static_cast<float>(value);
    return FeatureObj(attr);
}

}  // namespace

HostInstrument::HostInstrument()
{
    for (int i = 0; i < NUM_CONFIGS; ++i) {
        HostConfigSlot& slot = configs_[i];
        slot.classId = CONFIG_IDS[i];
        // The three objects are built separately rather than shared, so that editing the current
        // settings cannot alter the saved or factory ones. All three go through normalize, so they
        // start out in the same form.
        slot.factory = makeConfig(slot.classId);
        normalize(*slot.factory);
        slot.current = makeConfig(slot.classId);
        normalize(*slot.current);
        slot.saved = makeConfig(slot.classId);
        normalize(*slot.saved);
    }
    daqClass_.classAttr2 = 4;
    daqClass_.samplePeriodMs = 100;

    ComponentSegRec probeSegs[2] = {segment(0.02f, 0.35f, 50.0f, 0.66f), segment(0.01f, 0.12f, 50.0f, 0.70f)};
    fillComponent(components_[0], "QTX2 VI Probe", "SN 21-0417", "Rev C", 1, QTX_BAND_MIN_HZ, QTX_BAND_MAX_HZ,
                  probeSegs, 2);
    fillComponent(components_[1], "QTX2 Receiver", "SN 20-1188", "FPGA 2.0", 2, 12, 1, nullptr, 0);
    fillComponent(components_[2], "QTX2 Host Interface", "SN 20-0931", "Rev B", 3, 10050, 115200, nullptr, 0);
    // Gives the receiver its first trigger setup, so that it need not wait for a change to get
    // one.
    triggersChanged();
}

HostInstrument::~HostInstrument() = default;

HostConfigSlot* HostInstrument::config(uint8_t classId)
{
    for (HostConfigSlot& slot : configs_) {
        if (slot.classId == classId) {
            return &slot;
        }
    }
    return nullptr;
}

HostCfgObj& HostInstrument::hostCfg()
{
    // The cast is unchecked and holds because makeConfig pairs this id with HostCfgObj; whatever
    // is put into current later has to be of the same type. The reference is to the object itself,
    // so it dangles once current is given another one. The same goes for the accessors that
    // follow.
    return static_cast<HostCfgObj&>(*config(e_qtxclsHostCfg)->current);
}

AttnCfgObj& HostInstrument::attnCfg()
{
    return static_cast<AttnCfgObj&>(*config(e_qtxclsAttnCfg)->current);
}

SweepCfgObj& HostInstrument::sweepCfg()
{
    return static_cast<SweepCfgObj&>(*config(e_qtxclsSweepCfg)->current);
}

ArcCfgObj& HostInstrument::arcCfg()
{
    return static_cast<ArcCfgObj&>(*config(e_qtxclsArcCfg)->current);
}

AvgExObj& HostInstrument::avgExCfg()
{
    return static_cast<AvgExObj&>(*config(e_qtxclsAvgExCfg)->current);
}

StdCfgObj& HostInstrument::stdCfg()
{
    return static_cast<StdCfgObj&>(*config(e_qtxclsStdCfg)->current);
}

TdCfgObj& HostInstrument::tdCfg()
{
    return static_cast<TdCfgObj&>(*config(e_qtxclsTdCfg)->current);
}

HostTriggerSettings* HostInstrument::triggerSettings(uint8_t classId)
{
    switch (classId) {
    case e_qtxclsThresholdTrigger:
        return &thresholdSettings_;
    case e_qtxclsWaferTrigger:
        return &waferSettings_;
    case e_qtxclsStepTrigger:
        return &stepSettings_;
    default:
        return nullptr;
    }
}

TriggerObj* HostInstrument::trigger(uint8_t classId, uint8_t inst)
{
    // Instances count from 1 and the array from 0: threshold instance 3 is thresholds_[2], while
    // instances 0 and 4 fall through and end as null. The other two classes have instance 1 alone.
    if (classId == e_qtxclsThresholdTrigger && inst >= 1 && inst <= NUM_THRESHOLDS) {
        return &thresholds_[inst - 1];
    }
    if (inst != 1) {
        return nullptr;
    }
    if (classId == e_qtxclsWaferTrigger) {
        return &wafer_;
    }
    return classId == e_qtxclsStepTrigger ? &step_ : nullptr;
}

void HostInstrument::triggersChanged()
{
    // The setup is rebuilt whole each time, so no part of an earlier one lingers. The threshold
    // conditions are written into the setup, but the step trigger goes by address; that address
    // stays good for the instrument's lifetime because the object is a member and the class cannot
    // be copied.
    SimTriggerSetup setup;
    setup.armed = thresholdSettings_.enabled != 0;
    setup.numPreTrigDS = thresholdSettings_.numPreTrigDS;
    setup.postTrigTimeMs = thresholdSettings_.postTrigTimeMs;
    for (int i = 0; i < NUM_THRESHOLDS; ++i) {
        thresholds_[i].getCond(setup.conds[i]);
    }
    setup.p_step = &step_;
    receiver_.setTriggers(setup);
}

ComponentInfoObj* HostInstrument::componentInfo(uint8_t inst)
{
    return inst >= 1 && inst <= NUM_COMPONENTS ? &components_[inst - 1] : nullptr;
}

void HostInstrument::setFeatures(const std::vector<FeatureAttr>& features)
{
    features_ = features;
}

int HostInstrument::numFeatures() const
{
    // An empty list means that the built-in features apply, so this count and feature() have to
    // make the same test.
    return features_.empty() ? NUM_FEATURES : static_cast<int>(features_.size());
}

bool HostInstrument::feature(uint8_t inst, FeatureObj& out) const
{
    // A list that was set hides the built-in features entirely, the FPGA mode included: with two
    // entries, instance 3 is unknown. When false is returned, out is left untouched.
    if (!features_.empty()) {
        if (inst < 1 || inst > features_.size()) {
            return false;
        }
        out = FeatureObj(features_[inst - 1u]);
        return true;
    }
    switch (inst) {
    case 1:
        out = makeFeature("MinFreq", QTX_BAND_MIN_HZ);
        return true;
    case 2:
        out = makeFeature("MaxFreq", QTX_BAND_MAX_HZ);
        return true;
    case 3:
        // Read on each call, so a switch of the FPGA image shows at once.
        out = makeFeature("FpgaMode", fpgaMode_);
        return true;
    case 4:
        out = makeFeature("MaxFreqComponents", 12);
        return true;
    case 5:
        out = makeFeature("TdFpga", 1);
        return true;
    case 6:
        out = makeFeature("TdMode", 1);
        return true;
    default:
        return false;
    }
}

void HostInstrument::debug(int level, const std::string& line)
{
    // A higher level means more text: at debug level 1 a line of level 1 is kept and a line of
    // level 2 is dropped.
    if (debugLevel_ < level) {
        return;
    }
    char file[HostCfgAttr::TEXT_SIZE] = {};
    hostCfg().getDbgFile(file, sizeof(file));
    if (std::strcmp(file, QTXProperties::DBGSTREAM_MARNCOMM) != 0) {
        return;
    }
    const MCT_DateAndTime now = clock_.dateTime();
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%02u:%02u:%02u.%03u ", now.hour, now.minute, now.second,
                  now.millisecond);
    debugText_ += stamp;
    debugText_ += line;
    debugText_ += "\r\n";
    // Trimming counts bytes, not lines: at 65540 bytes the first 4 go, so the kept text may begin
    // in the middle of a line.
    if (debugText_.size() > DEBUG_TEXT_LIMIT) {
        debugText_.erase(0, debugText_.size() - DEBUG_TEXT_LIMIT);
    }
}

std::string HostInstrument::takeDebugText(int maxBytes)
{
    // A negative maxBytes counts as 0 before the cast, which would otherwise turn it into a huge
    // size. With 10 bytes held and a limit of 4, the first 4 are returned and 6 remain for the
    // next call.
    const size_t n = std::min(debugText_.size(), static_cast<size_t>(std::max(maxBytes, 0)));
    std::string out = debugText_.substr(0, n);
    debugText_.erase(0, n);
    return out;
}

SimRunSetup HostInstrument::runSetup(uint8_t runMode)
{
    SimRunSetup setup;
    setup.runMode = runMode;
    stdCfg().getAttr(setup.tracking);
    // The larger of the two averaging windows wins, and the result is at least 1. A standard
    // window of 4 with an enabled extended window of 16 gives 16; an extended window of 300 counts
    // as 255.
    setup.averaged = std::max(stdCfg().getAvgWindowSize(), 1);
    if (avgExCfg().isEnabled()) {
        setup.averaged =
            std::max(setup.averaged, static_cast<int>(std::clamp(avgExCfg().getWinSize(), 1, 255)));
    }
    attnCfg().getAttr(setup.attn);
    // In any other case periodUs keeps the value a new SimRunSetup starts with.
    if (daqClass().method == HostDaqClassRecord::PUSH_METHOD && daqClass().pushPeriodUs > 0) {
        setup.periodUs = daqClass().pushPeriodUs;
    }
    // Both plans take the attenuation and the sweep plan also the tracking attributes from setup,
    // so those have to be filled in first.
    setup.sweep = simSweepPlan(sweepCfg(), setup.tracking, setup.attn);
    setup.td = simTdPlan(tdCfg(), setup.attn);
    return setup;
}
