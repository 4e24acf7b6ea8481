// The comm resource of a serial link to the host.
#pragma once

#include "qtx/io/IOStreamCommRsc.h"

class SerialPort;

class SerialPortCommRsc : public IOStreamCommRsc {
public:
    // Over an open port (not owned), without check-word integrity. The listener is always named
    // "RS232Th<n>" (name is not used); it is created here (not started: open starts it). Nothing
    // is written to standard output.
    SerialPortCommRsc(SerialPort* port, const char* name, int fifoSize, CommRscCallback callback);
    ~SerialPortCommRsc() override;
};
