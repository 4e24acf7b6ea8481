#include "support/SerialPortMaker.h"

#include <mutex>
#include <utility>

#include "common/comm/SerialPort.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"

namespace {

std::mutex& makerMutex()
{
    static std::mutex m;
    return m;
}
serialportmaker::Maker& maker()
{
    static serialportmaker::Maker m;
    return m;
}

}  // namespace

serialportmaker::Maker serialportmaker::setMaker(Maker m)
{
    std::lock_guard<std::mutex> lock(makerMutex());
    std::swap(maker(), m);
    return m;
}

SerialPort* QTXMngr::makeSerialPort(const char* name, int receiveSize, int transmitSize)
{
    serialportmaker::Maker m;
    {
        std::lock_guard<std::mutex> lock(makerMutex());
        m = maker();
    }
    if (m)
        return m(name, receiveSize, transmitSize);
    return new SerialPort(name, receiveSize, transmitSize);
}
