/*
 * Supplies CIOPtListMngrPage::today from a replaceable source, or from the local time.
 */
#include "support/ListDates.h"

#include <utility>

#include "qtx2gui/source/pnpconfig/CIOPtListMngrPage.h"

namespace {

listdates::DateSource& dateSource()
{
    static listdates::DateSource source;
    return source;
}

}  // namespace

void listdates::setToday(DateSource source)
{
    dateSource() = std::move(source);
}

std::tm CIOPtListMngrPage::today()
{
    if (dateSource())
        return dateSource()();
    // A source must fill std::tm the same way: March 2024 is tm_mon 2 and tm_year 124.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
