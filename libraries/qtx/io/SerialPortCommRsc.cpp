#include "qtx/io/SerialPortCommRsc.h"

#include <cstdio>

#include "common/comm/SerialPort.h"

SerialPortCommRsc::SerialPortCommRsc(SerialPort* port, const char*, int fifoSize, CommRscCallback callback)
    : IOStreamCommRsc(port, fifoSize, "RS232", nullptr, callback)
{
    createListener();
    std::fputs("starting Serial Communication\n", stdout);
}

SerialPortCommRsc::~SerialPortCommRsc() = default;
