/*
 * Composes the messages and error numbers of serial port failures. One constructor prints the
 * number into the text, one has no number, and one keeps the number beside an unchanged text.
 */
#include "common/comm/SerialPortIOExc.h"

#include <cerrno>
#include <cstdio>

// The base gets no text because the message is put together here: text "Baud" and number 22 give
// "Baud (err code=22)". snprintf() cuts a message that would overrun the buffer.
SerialPortIOExc::SerialPortIOExc(const char* text, int errorNumber, DebugInfo* info)
    : IOExc(nullptr, info), errorNumber_(errorNumber)
{
    char buf[Exc::kMessageSize];
    std::snprintf(buf, sizeof buf, "%s (err code=%d)", text != nullptr ? text : "", errorNumber);
    setMessage(buf);
}

SerialPortIOExc::SerialPortIOExc(const char* text, DebugInfo* info) : IOExc(text, info) {}

// Differs from the first constructor by argument order alone: here the number stays out of the
// message and shows only through getErrorNumber().
SerialPortIOExc::SerialPortIOExc(int errorNumber, const char* text, DebugInfo* info)
    : IOExc(text, info), errorNumber_(errorNumber)
{}

SerialPortIOExc::~SerialPortIOExc() = default;

InvalidParamSerialPortIOExc::InvalidParamSerialPortIOExc(const char* setting, DebugInfo* info)
    : SerialPortIOExc(EINVAL, setting, info)
{}

InvalidParamSerialPortIOExc::~InvalidParamSerialPortIOExc() = default;

BreakSerialPortIOExc::BreakSerialPortIOExc(DebugInfo* info) : SerialPortIOExc("Comm Break", info) {}

BreakSerialPortIOExc::~BreakSerialPortIOExc() = default;
