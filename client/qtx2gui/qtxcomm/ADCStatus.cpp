/*
 * Debounces the overload and level bits of incoming status words into flags per input. Each word
 * goes through update, which holds the lock while it counts overload bits, announces a newly
 * latched overload and last counts level bits, because an overloaded input's level bit counts as
 * clear. An overload flag stays up until reset, while a level flag can fall again.
 */
#include "qtx2gui/qtxcomm/ADCStatus.h"

#include <mutex>

#include "qtx2gui/source/ui/Notifier.h"

ADCStatus::ADCStatus()
{
    reset();
}

ADCStatus::~ADCStatus() = default;

void ADCStatus::reset()
{
    std::lock_guard<CriticalSection> guard(lock_);
    vOverload_ = iOverload_ = vLevel_ = iLevel_ = false;
    vOverloadCount_ = iOverloadCount_ = 0;
    vAnnounced_ = iAnnounced_ = false;
    vLevelSet_ = iLevelSet_ = vLevelClear_ = iLevelClear_ = 0;
}

// Clear bits leave the count alone, so set samples need not be consecutive: five fill the count
// and the sixth raises the flag.
void ADCStatus::overload(bool bit, bool& flag, int& count)
{
    if (!bit) {
        return;
    }
    if (count >= THRESHOLD) {
        flag = true;
    } else {
        ++count;
    }
}

// Here the run must be unbroken, since a sample of one kind zeroes the other's count: the sixth
// set sample in a row raises the flag, the sixth clear or overloaded one lowers it.
void ADCStatus::level(bool bit, bool overloaded, bool& flag, int& setCount, int& clearCount)
{
    if (bit && !overloaded) {
        clearCount = 0;
        if (setCount >= THRESHOLD) {
            flag = true;
        } else {
            ++setCount;
        }
    } else {
        setCount = 0;
        if (clearCount >= THRESHOLD) {
            flag = false;
        } else {
            ++clearCount;
        }
    }
}

void ADCStatus::update(const uint32_t* p_status)
{
    if (p_status == nullptr) {
        return;
    }
    std::lock_guard<CriticalSection> guard(lock_);
    const uint32_t status = *p_status;
    overload((status & VOLTAGE_OVERLOAD) != 0, vOverload_, vOverloadCount_);
    overload((status & CURRENT_OVERLOAD) != 0, iOverload_, iOverloadCount_);
    if (vOverload_ && !iOverload_ && !vAnnounced_) {
        vAnnounced_ = true;
        getNotifier().postAdcOverload(61236);
    } else if (iOverload_ && !vOverload_ && !iAnnounced_) {
        iAnnounced_ = true;
        getNotifier().postAdcOverload(61237);
    } else if (vOverload_ && iOverload_ && !(vAnnounced_ && iAnnounced_)) {
        // With both marks set nothing more is posted until reset. An input that overloads after
        // the other was announced alone lands here too.
        vAnnounced_ = true;
        iAnnounced_ = true;
        getNotifier().postAdcOverload(61238);
    }
    level((status & VOLTAGE_LEVEL) != 0, vOverload_, vLevel_, vLevelSet_, vLevelClear_);
    level((status & CURRENT_LEVEL) != 0, iOverload_, iLevel_, iLevelSet_, iLevelClear_);
}
