/*
 * Allocates a plain serial port and returns it as a raw pointer.
 */
#include "qtx2gui/qtxcomm/QTXMngr.h"

#include "common/comm/SerialPort.h"

SerialPort* QTXMngr::makeSerialPort(const char* name, int receiveSize, int transmitSize)
{
    return new SerialPort(name, receiveSize, transmitSize);
}
