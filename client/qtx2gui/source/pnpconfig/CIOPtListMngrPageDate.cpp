/*
 * Converts the system clock's current time into local calendar fields.
 */
#include "qtx2gui/source/pnpconfig/CIOPtListMngrPage.h"

#include <ctime>

std::tm CIOPtListMngrPage::today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
