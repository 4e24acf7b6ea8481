/*
 * Sets up the stream-based comm resource over a serial port, with "RS232" as its name and no
 * integrity object, and creates its listener.
 */
#include "qtx/io/SerialPortCommRsc.h"

#include "common/comm/SerialPort.h"

SerialPortCommRsc::SerialPortCommRsc(SerialPort* port, const char*, int fifoSize, CommRscCallback callback)
    : IOStreamCommRsc(port, fifoSize, "RS232", nullptr, callback)
{
    createListener();
}

SerialPortCommRsc::~SerialPortCommRsc() = default;
