// The instrument behind the host: everything its classes keep, host-wide and shared by every link.
// The configuration objects (instance 1 of each configuration class, with the copy that "save as
// defaults" keeps and the factory settings), the class-level records of the configuration, DAQ,
// supervisor and trigger classes, the trigger definitions, the component information, the
// features, the debug channel, the clock and the simulated receiver.
//
// Everything here is touched under the host's lock (HostState::lock) only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/ComponentInfoObj.h"
#include "qtx/source/FeatureObj.h"
#include "qtx/source/HostCfgObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx/source/TriggerObj.h"
#include "qtx2host/lib/HostClock.h"
#include "qtx2host/lib/HostPointLists.h"
#include "qtx2host/lib/SimReceiver.h"

// One configuration of the receiver: what is in force, what "save as defaults" kept (and
// "restore" brings back), and the factory settings.
struct HostConfigSlot {
    uint8_t classId = 0;
    std::unique_ptr<QTXConfigObj> current;
    std::unique_ptr<QTXConfigObj> saved;
    std::unique_ptr<QTXConfigObj> factory;
};

// The class-level attributes shared by the DAQ classes.
struct HostDaqClassRecord {
    static constexpr uint8_t PUSH_METHOD = 2;
    uint8_t activeDataInst = 2;
    uint16_t classAttr2 = 0;  // read-only: the number of DAQ classes with datasets
    uint8_t method = 0;  // PUSH_METHOD: the datasets are pushed to the starting link
    uint32_t samplePeriodMs = 0;
    // Push mode (method 2): a tracking dataset every pushPeriodUs microseconds; 0: at the data update rate.
    int pushPeriodUs = 0;
};

// The class-level attributes of one trigger class.
struct HostTriggerSettings {
    uint8_t enabled = 0;
    int32_t numPreTrigDS = 0;
    int32_t postTrigTimeMs = 0;
};

class HostInstrument {
public:
    static constexpr int NUM_CONFIGS = 7;
    static constexpr int NUM_THRESHOLDS = 3;
    static constexpr int NUM_COMPONENTS = 3;
    static constexpr int NUM_FEATURES = 6;
    static constexpr size_t DEBUG_TEXT_LIMIT = 65536;  // the oldest text goes first
    static constexpr uint16_t CONFIG_CLASS_ATTR2 =
        1;  // read-only class attribute 2 of the configuration classes

    HostInstrument();
    ~HostInstrument();
    HostInstrument(const HostInstrument&) = delete;
    HostInstrument& operator=(const HostInstrument&) = delete;

    HostClock& clock() { return clock_; }
    SimReceiver& receiver() { return receiver_; }

    // The configuration of a configuration class; null for another class id.
    HostConfigSlot* config(uint8_t classId);
    HostCfgObj& hostCfg();
    AttnCfgObj& attnCfg();
    SweepCfgObj& sweepCfg();
    ArcCfgObj& arcCfg();
    AvgExObj& avgExCfg();
    StdCfgObj& stdCfg();
    TdCfgObj& tdCfg();

    // Class attribute 1 of every configuration class (one record for all of them).
    uint8_t configClassAttr1() const { return configClassAttr1_; }
    void setConfigClassAttr1(uint8_t v) { configClassAttr1_ = v; }

    // The FPGA image in use (feature 3), switched by the host configuration's FPGA function.
    uint8_t fpgaMode() const { return fpgaMode_; }
    void setFpgaMode(uint8_t mode) { fpgaMode_ = mode; }

    HostDaqClassRecord& daqClass() { return daqClass_; }

    // The supervisor's run mode (attribute 1) and the byte of its function 8.
    uint8_t runMode() const { return runMode_; }
    void setRunMode(uint8_t mode) { runMode_ = mode; }
    uint8_t supervisorFn8() const { return supervisorFn8_; }
    void setSupervisorFn8(uint8_t v) { supervisorFn8_ = v; }

    // Trigger classes 39, 90 and 91: their settings, and the definition of an instance (threshold
    // 1 to 3, wafer 1, step 1); null for another class or instance.
    HostTriggerSettings* triggerSettings(uint8_t classId);
    TriggerObj* trigger(uint8_t classId, uint8_t inst);
    // Hands the trigger definitions and the threshold class's settings to the receiver; called
    // after every change.
    void triggersChanged();

    // Component information instance 1 (the probe), 2 (the receiver) or 3 (the host interface);
    // null for another instance.
    ComponentInfoObj* componentInfo(uint8_t inst);
    // Feature 1 to 6: minimum and maximum frequency, FPGA mode, frequency components,
    // time-domain FPGA present, time-domain mode. False for another instance.
    bool feature(uint8_t inst, FeatureObj& out) const;
    // Replaces the feature list (instances 1 to n in this order); an empty list brings the six
    // default features back.
    void setFeatures(const std::vector<FeatureAttr>& features);
    int numFeatures() const;

    // The receiver's debug channel: attribute 1, the level (attribute 3) and the text the get-data
    // function hands out.
    uint8_t debugAttr1() const { return debugAttr1_; }
    void setDebugAttr1(uint8_t v) { debugAttr1_ = v; }
    uint8_t debugLevel() const { return debugLevel_; }
    void setDebugLevel(uint8_t v) { debugLevel_ = v; }
    // Keeps a line of debug text when the host's debug output goes over the protocol ("<marncomm>")
    // and the debug level is at least level.
    void debug(int level, const std::string& line);
    // Takes up to maxBytes of the oldest debug text.
    std::string takeDebugText(int maxBytes);

    // The receiver's I/O point lists (class 65).
    HostPointLists& pointLists() { return pointLists_; }

    // What a run in this mode measures: the configurations in force now.
    SimRunSetup runSetup(uint8_t runMode);

private:
    HostClock clock_;
    SimReceiver receiver_{clock_};
    HostConfigSlot configs_[NUM_CONFIGS];
    uint8_t configClassAttr1_ = 0;
    uint8_t fpgaMode_ = 0;
    HostDaqClassRecord daqClass_;
    uint8_t runMode_ = 0;
    uint8_t supervisorFn8_ = 0;
    HostTriggerSettings thresholdSettings_;
    HostTriggerSettings waferSettings_;
    HostTriggerSettings stepSettings_;
    ThresholdTrigger thresholds_[NUM_THRESHOLDS];
    WaferTrigger wafer_;
    StepTrigger step_;
    ComponentInfoObj components_[NUM_COMPONENTS];
    uint8_t debugAttr1_ = 0;
    uint8_t debugLevel_ = 1;
    std::string debugText_;
    HostPointLists pointLists_;
    std::vector<FeatureAttr> features_;  // empty: the defaults
};
