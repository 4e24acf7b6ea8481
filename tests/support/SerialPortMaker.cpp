/*
 * Makes the link's port with the maker kept in a shared slot, or as a plain SerialPort when that
 * is empty.
 */
#include "support/SerialPortMaker.h"

#include <utility>

#include "common/comm/SerialPort.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "support/HookSlot.h"

namespace {

HookSlot<serialportmaker::Maker>& maker()
{
    static HookSlot<serialportmaker::Maker> slot;
    return slot;
}

}  // namespace

serialportmaker::Maker serialportmaker::setMaker(Maker m)
{
    return maker().swap(std::move(m));
}

SerialPort* QTXMngr::makeSerialPort(const char* name, int receiveSize, int transmitSize)
{
    // The call runs on a local copy, so replacing the maker meanwhile does not destroy the one
    // running.
    if (const serialportmaker::Maker m = maker().get())
        return m(name, receiveSize, transmitSize);
    return new SerialPort(name, receiveSize, transmitSize);
}
