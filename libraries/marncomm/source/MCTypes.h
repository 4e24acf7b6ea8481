// MarnComm protocol enumerations: packet types, services, result codes, class ids,
// attribute and function ids of the library's own protocol classes.
#pragma once

#include <cstdint>

// The 16-bit length field at the start of every packet.
using MCT_SIZE = uint16_t;

// Packet geometry: length field, six header bytes, payload, check word.
enum : int {
    MC_LENGTH_SIZE = 2,
    MC_HEADER_SIZE = 6,
    MC_CHECKWORD_SIZE = 2,
    MC_MIN_LENGTH = MC_LENGTH_SIZE + MC_HEADER_SIZE,  // L of a packet without payload
    MC_MIN_PACKET_SIZE = MC_MIN_LENGTH + MC_CHECKWORD_SIZE,  // smallest buffer a packet needs
    MC_MAX_LENGTH = 0xFFFF  // the largest L the length field holds
};

// Positions of the header bytes within the six-byte header.
enum MCHeaderIndex : int {
    e_mchdrType = 0,
    e_mchdrConnInst = 1,
    e_mchdrService = 2,
    e_mchdrClass = 3,
    e_mchdrInstance = 4,
    e_mchdrId = 5
};

// Packet types (header byte 0).
enum MCPacketType : uint8_t {
    e_mcpktNAK = 0,
    e_mcpktACK = 1,
    e_mcpktCommand = 2,
    e_mcpktReply = 3,
    e_mcpktHeartbeat = 4,
    e_mcpktDataPush = 5  // pushed by the host without a request; the asynchronous client reads it
};

// Services (header byte 2).
enum MCService : uint8_t {
    e_mcsvcGetAttrib = 1,
    e_mcsvcSetAttrib = 2,
    e_mcsvcExecute = 3,
    e_mcsvcGetObjCopy = 4,
    e_mcsvcSetObjCopy = 5,
    e_mcsvcService6 = 6,
    e_mcsvcReset = 7,
    e_mcsvcCreateInst = 8,
    e_mcsvcDestroyInst = 9,
    e_mcsvcGetInstList = 10
};

// Result codes of every protocol operation; they also travel in NAK payloads.
// Texts: mcErrorText (MCErrorText.h).
enum MCResult : uint8_t {
    e_mcerrUnknown = 0,
    e_mcerrSuccess = 1,
    e_mcerrNotConnected = 2,
    e_mcerrConnRejected = 3,
    e_mcerrUnknownMsgID = 4,
    e_mcerrUnknownConnInst = 5,
    e_mcerrUnknownService = 6,
    e_mcerrUnknownClass = 7,
    e_mcerrUnknownInstance = 8,
    e_mcerrUnknownAttrib = 9,
    e_mcerrInvalidLength = 10,
    e_mcerrInvalidData = 11,
    e_mcerrCorruptData = 12,
    e_mcerrAccessDenied = 13,
    e_mcerrUnexpectedResponse = 14,
    e_mcerrInvalidParam = 15,
    e_mcerrNoRoom = 16,
    e_mcerrProtocolNotSupported = 17,
    e_mcerrFatal = 18,
    e_mcerrNoMemory = 19,
    e_mcerrNotImplemented = 20,
    e_mcerrNotAllowed = 21,
    e_mcerrNotIdentified = 22,
    e_mcerrNoData = 23,
    e_mcerrInterruptOutOfSync = 24,
    e_mcerrTimeout = 25,
    e_mcerrCommFailure = 26,
    e_mcerrPortAlreadyOpen = 27,
    e_mcerrPortOpenFailed = 28,
    e_mcerrFileIO = 32,
    e_mcerrUnsupportedFeature = 33
};

// Class ids of the protocol's own classes (header byte 3); the instrument's classes use ids from 32.
enum MCClassId : uint8_t {
    e_mcclsConnection = 1,
    e_mcclsIdentity = 2,
    e_mcclsSupervisor = 3,
    e_mcclsDAQ = 5
};

// Connection class: instance attributes 1 to 8 (the fields of MCT_Connection).
enum MCConnectionAttr : uint8_t {
    e_mcconnAttr1 = 1,
    e_mcconnAttr2 = 2,
    e_mcconnAttr3 = 3,
    e_mcconnAttr4 = 4,
    e_mcconnAttr5 = 5,
    e_mcconnAttr6 = 6,
    e_mcconnHeartbeatPeriod = 7,  // ms
    e_mcconnHeartbeatCount = 8,  // heartbeats that may go unanswered
    e_mcconnLast = 8
};

// Identity class: instance attributes 1 to 7 (the fields of MCT_Identity).
enum MCIdentityAttr : uint8_t {
    e_mcidentIdWord1 = 1,
    e_mcidentIdWord2 = 2,
    e_mcidentName = 3,
    e_mcidentVersion = 4,  // major then minor
    e_mcidentBuild = 5,
    e_mcidentIdPair = 6,  // idPair1 then idPair2
    e_mcidentIdByte7 = 7,
    e_mcidentLast = 7
};

// Configuration class: class-level attributes.
enum MCConfigClassAttr : uint8_t {
    e_mcccfgClassAttr1 = 1,  // 8 bits, settable
    e_mcccfgClassAttr2 = 2  // 16 bits, read-only
};

// Configuration class: instance-level functions.
enum MCConfigInstFn : uint8_t {
    e_mcicgfFnSaveAsDefaults = 1,
    e_mcicgfFnRestore = 2,
    e_mcicgfRestoreFactory = 3,
    e_mcicgfSetFpgaMode = 4  // one parameter byte: the FPGA type
};

// Data-acquisition class: class-level attributes.
enum MCDAQClassAttr : uint8_t {
    e_mccdaqActiveDataInst = 1,  // 8 bits
    e_mccdaqClassAttr2 = 2,  // 16 bits, read-only
    e_mccdaqMethod = 3,  // 8 bits
    e_mccdaqSamplePeriod = 4,  // 32 bits, ms
    e_mccdaqStatus = 5,  // 32 bits, read-only
    e_mccdaqLast = 5
};

// Data-acquisition class: instance-level attribute and function ids (one id space, 1 to 8).
enum MCDAQInstId : uint8_t {
    e_mcidaqNumDatasets = 1,  // attribute, 16 bits
    e_mcidaqInstAttr2 = 2,  // attribute, 16 bits
    e_mcidaqFn3 = 3,  // function, 3-byte payload
    e_mcidaqFnGetNextDataset = 4,  // function, no parameter
    e_mcidaqFnGetLastDataset = 5,  // function, no parameter
    e_mcidaqFnGetDatasets = 6,  // function, 16-bit parameter: most datasets wanted
    e_mcidaqFn7 = 7,  // function, 16-bit parameter
    e_mcidaqFnClear = 8,  // function, no parameter
    e_mcidaqLast = 8
};

// Supervisor class: class-level attribute and function ids (one id space, 1 to 9).
enum MCSupervisorId : uint8_t {
    e_mccsupRunMode = 1,  // attribute, 8 bits, settable
    e_mccsupIsRunning = 2,  // attribute, 8 bits
    e_mccsupStatus = 3,  // attribute, 32 bits
    e_mccsupWarning = 4,  // attribute, 32 bits
    e_mccsupError = 5,  // attribute, 32 bits
    e_mccsupFnStart = 6,
    e_mccsupFnStop = 7,
    e_mccsupFn8 = 8,  // function, one parameter byte
    e_mccsupFnClearStatus = 9,
    e_mccsupLast = 9
};
