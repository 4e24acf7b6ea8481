#include "common/sys/CriticalSection.h"

#include <system_error>

#include "common/util/Exc.h"

CriticalSection::CriticalSection() = default;

CriticalSection::~CriticalSection() = default;

void CriticalSection::enter()
{
    try {
        mutex_.lock();
    } catch (const std::system_error&) {
        // The system refused the lock (resource exhaustion, a detected deadlock): not held.
        throw CriticalSectionExc();
    }
}

void CriticalSection::leave()
{
    mutex_.unlock();
}
