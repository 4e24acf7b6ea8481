// The instrument's classes on the MarnComm link: their class ids and the ids of their own attributes and
// functions. The generic ids of the protocol's own classes (configuration class attributes 1 and 2, the DAQ
// attributes and functions) are in marncomm/source/MCTypes.h.
#pragma once

#include <cstdint>

// Class ids of the instrument's classes (header byte 3).
enum QTXClassId : uint8_t {
    e_qtxclsComponentInfo = 32,
    e_qtxclsHostCfg = 33,
    e_qtxclsAttnCfg = 34,
    e_qtxclsSweepCfg = 36,
    e_qtxclsSweepDAQ = 38,
    e_qtxclsThresholdTrigger = 39,
    e_qtxclsArcCfg = 40,
    e_qtxclsArcDAQ = 41,
    e_qtxclsDebug = 45,
    e_qtxclsAvgExCfg = 50,
    e_qtxclsFeature = 52,
    e_qtxclsStdCfg = 53,
    e_qtxclsStdDAQ = 54,
    e_qtxclsTdCfg = 55,
    e_qtxclsTdDAQ = 56,
    e_qtxclsWaferTrigger = 90,
    e_qtxclsStepTrigger = 91
};

// The first instance attribute id of the configuration classes; lower ids are the generic class attributes.
constexpr uint8_t QTX_CFG_FIRST_ATTR = 32;

// Host configuration: instance attributes.
enum QTXHostCfgAttr : uint8_t {
    e_qtxHostDbgLevel = 32,  // one byte
    e_qtxHostDbgFile = 33,  // text: a file name, "<marncomm>" or "stdout"
    e_qtxHostIPAddr = 34,  // text
    e_qtxHostPort = 35,  // 16 bits
    e_qtxHostAttr36 = 36,  // text
    e_qtxHostAttr37 = 37,  // text
    e_qtxHostDateTime = 38  // MCT_DateAndTime, 16 bytes
};

// Attenuator configuration: instance attributes, one byte each.
enum QTXAttnCfgAttr : uint8_t {
    e_qtxAttnIsAuto = 32,
    e_qtxAttnVoltage = 33,
    e_qtxAttnCurrent = 34,
    e_qtxAttnResetDelay = 35
};

// Arc detection configuration: instance attribute, one byte.
enum QTXArcCfgAttr : uint8_t { e_qtxArcEnabled = 32 };

// Sweep configuration: get requests are built for 32 to 37; only the start frequency is set.
enum QTXSweepCfgAttr : uint8_t {
    e_qtxSweepCfgStartFreq = 32,  // 32 bits, Hz
    e_qtxSweepCfgLastGet = 37
};

// Time-domain configuration: get requests are built for 32 to 35 and 100; only the time scale is set.
enum QTXTdCfgAttr : uint8_t {
    e_qtxTdCfgTimeScale = 32,  // 32 bits, microseconds
    e_qtxTdCfgLastGet = 35,
    e_qtxTdCfgAttr100 = 100
};

// Standard tracking configuration: get requests are built for 32 to 35; set and reply serve 32 to 41.
enum QTXStdCfgAttr : uint8_t {
    e_qtxStdCfgNumFunds = 32,  // one byte
    e_qtxStdCfgFunds = 33,  // the 144-byte fundamentals block
    e_qtxStdCfgDataUpdateRate = 34,  // 32 bits, ms
    e_qtxStdCfgAvgWindow = 35,  // one byte
    e_qtxStdCfgAvgChangePerc = 36,  // 16 bits
    e_qtxStdCfgDeembedOpts = 37,  // one byte
    e_qtxStdCfgNumDeembedSegs = 38,  // one byte
    e_qtxStdCfgDeembedSegs = 39,  // the 200-byte de-embedding block
    e_qtxStdCfgAttr40 = 40,  // one byte, not kept locally
    e_qtxStdCfgNumStates = 41,  // one byte
    e_qtxStdCfgLastGet = e_qtxStdCfgAvgWindow
};

// Standard tracking DAQ: the triggered batch read (DAQ function 7, a 16-bit count like function 6).
enum QTXStdDAQFn : uint8_t { e_qtxStdDaqFnGetTrigDatasets = 7 };

// Trigger classes: class attributes (instance byte 0), shared by the instances of one trigger class.
enum QTXTriggerClassAttr : uint8_t {
    e_qtxTrigClsEnabled = 1,  // one byte, get and set
    e_qtxTrigClsNumPreTrigDS = 2,  // 32 bits, get and set
    e_qtxTrigClsPostTrigTime = 3,  // 32 bits, get and set
    e_qtxTrigClsState = 4,  // one byte, get only
    e_qtxTrigClsDescription = 5  // text, get only
};

// Debug class: class attributes and the get-data function.
enum QTXDebugClassId : uint8_t {
    e_qtxDbgClsAttr1 = 1,  // one byte
    e_qtxDbgClsLevel = 3,  // one byte: the receiver's debug level
    e_qtxDbgClsFnGetData = 7  // 16-bit parameter: most bytes of debug text wanted
};

// Component information: instance attributes.
enum QTXComponentInfoAttr : uint8_t {
    e_qtxCompInfoName = 1,  // text, first field
    e_qtxCompInfoText2 = 2,  // text
    e_qtxCompInfoText3 = 3,  // text
    e_qtxCompInfoValue1 = 4,  // 32 bits
    e_qtxCompInfoValue2 = 5,  // 32 bits
    e_qtxCompInfoValue3 = 6,  // 32 bits
    e_qtxCompInfoAttr7 = 7,  // accepted, nothing decoded
    e_qtxCompInfoAttr8 = 8  // accepted, nothing decoded
};

// Feature list: instance attributes.
enum QTXFeatureAttr : uint8_t {
    e_qtxFeatureName = 1,  // text
    e_qtxFeatureIntValue = 2,  // 32 bits
    e_qtxFeatureFloatValue = 3  // 32 bits: the single-precision bit pattern
};
