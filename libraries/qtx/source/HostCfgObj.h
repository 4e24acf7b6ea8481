#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "marncomm/source/MCWire.h"
#include "qtx/source/QTXConfigObj.h"

class Properties;

// The whole host configuration. Texts are NUL-terminated within their fields (at most 254 characters).
struct HostCfgAttr {
    static constexpr int TEXT_SIZE = 255;

    uint8_t dbgLevel = 0;
    char dbgFile[TEXT_SIZE] = {};  // a file name or a debug stream name of QTXProperties
    char ipAddr[TEXT_SIZE] = {};
    uint16_t port = 0;
    char attr36Text[TEXT_SIZE] = {};  // stored and sent unchanged
    char attr37Text[TEXT_SIZE] = {};  // stored and sent unchanged
    MCT_DateAndTime dateTime = {};
};

// The configuration of the host process that owns the receiver: its debug level and output, the address and
// port it serves on, two further texts and its date and time. The host configuration class mirrors single
// attributes into it through the setters. Packet form (23 bytes plus the lengths of the four texts):
//
//   size          field
//   1             dbgLevel
//   length + 1    dbgFile and its NUL
//   length + 1    ipAddr and its NUL
//   2             port (big-endian)
//   length + 1    attr36Text and its NUL
//   length + 1    attr37Text and its NUL
//   16            dateTime (eight big-endian 16-bit fields; may be absent on the wire)
//
// Property keys "Dbg.Level", "Dbg.File", "TCPIP.IP", "TCPIP.Port". A null bag is ignored.
// Every operation holds the object's re-entrant lock except getDbgLevel, getPort and isValid.
class HostCfgObj : public QTXConfigObj {
public:
    static constexpr int MAX_TEXT = HostCfgAttr::TEXT_SIZE - 1;  // characters a text field keeps
    static constexpr int FIXED_SIZE = 23;  // the form with four empty texts

    HostCfgObj();
    explicit HostCfgObj(const HostCfgAttr& attr);
    HostCfgObj(const HostCfgObj& other);
    ~HostCfgObj() override;

    int serialize(uint8_t* buf, int max) override;
    // Empties the four texts first. Refuses (0) a form shorter than 23 bytes, a text that does not end within
    // the buffer and a port that does not fit; a refused form changes nothing else. dateTime keeps its value
    // when fewer than 16 bytes remain after the texts.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    // Level 1, "stdout", no address, port 10050, no further texts, a zero date.
    void setDefaults() override;
    bool isValid() override;  // always true
    void copy(const MCObject& other) override;  // another class: nothing happens
    // dbgLevel and dbgFile only; another class: false.
    bool equals(const MCObject& other) override;

    // Enters only "TCPIP.IP" and "TCPIP.Port": the debug keys are QTXProperties' own.
    void setDefaultProps(Properties* p_props) override;
    void toProps(Properties* p_props) override;
    void fromProps(Properties* p_props) override;

    virtual HostCfgObj& operator=(const HostCfgObj& other);
    void assign(const HostCfgObj& other) { *this = other; }

    uint8_t getDbgLevel() const { return attr_.dbgLevel; }  // unlocked
    void setDbgLevel(uint8_t level);
    uint16_t getPort() const { return attr_.port; }  // unlocked
    void setPort(uint16_t port);

    // The text into buf: at most n - 1 characters, the rest of the n bytes NULs, so the output is always
    // terminated; buf is returned. Nothing for a null buf or n < 1.
    char* getDbgFile(char* buf, int n);
    char* getIPAddr(char* buf, int n);
    char* getAttr36Text(char* buf, int n);
    char* getAttr37Text(char* buf, int n);
    // The field emptied, then at most 254 characters of text. A null text changes nothing.
    void setDbgFile(const char* text);
    void setIPAddr(const char* text);
    void setAttr36Text(const char* text);
    void setAttr37Text(const char* text);

    void getDateTime(MCT_DateAndTime& out);
    void setDateTime(const MCT_DateAndTime& dt);
    void getAttr(HostCfgAttr& out);
    // Texts cut to 254 characters.
    void setAttr(const HostCfgAttr& attr);

private:
    mutable CriticalSection lock_;
    HostCfgAttr attr_;
};
