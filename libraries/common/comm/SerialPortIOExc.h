#pragma once

#include "common/io/IOExc.h"

// A failed serial port operation: "<text> (err code=<number>)", or a plain text. The number is
// an errno value, or for "Hardware comm error." the line's error flags (SERIAL_ERR_ bits).
class SerialPortIOExc : public IOExc {
public:
    SerialPortIOExc(const char* text, int errorNumber, DebugInfo* info = nullptr);
    explicit SerialPortIOExc(const char* text, DebugInfo* info = nullptr);
    ~SerialPortIOExc() override;

    // The number carried in the message; 0 for a plain text.
    int getErrorNumber() const { return errorNumber_; }

protected:
    // A plain text that stands for errorNumber (refused settings carry EINVAL).
    SerialPortIOExc(int errorNumber, const char* text, DebugInfo* info);

private:
    int errorNumber_ = 0;
};

// A refused setting; message: its name, "Baud", "Data bits", "Parity" or
// "Handshake (Flow Control)".
class InvalidParamSerialPortIOExc : public SerialPortIOExc {
public:
    explicit InvalidParamSerialPortIOExc(const char* setting, DebugInfo* info = nullptr);
    ~InvalidParamSerialPortIOExc() override;
};

// A break condition on the line: "Comm Break".
class BreakSerialPortIOExc : public SerialPortIOExc {
public:
    explicit BreakSerialPortIOExc(DebugInfo* info = nullptr);
    ~BreakSerialPortIOExc() override;
};

// The line's error flags in "Hardware comm error." (the values the original port driver used).
constexpr int SERIAL_ERR_RXOVER = 0x0001;  // input buffer overflow
constexpr int SERIAL_ERR_OVERRUN = 0x0002;  // character overrun
constexpr int SERIAL_ERR_PARITY = 0x0004;
constexpr int SERIAL_ERR_FRAME = 0x0008;
