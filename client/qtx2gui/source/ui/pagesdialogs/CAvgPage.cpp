#include "qtx2gui/source/ui/pagesdialogs/CAvgPage.h"

#include "qtx2gui/source/regopts/Persistent.h"

void CAvgPage::loadAvgEx()
{
    Persistent store;
    store.loadProperties(SECTION);
    avgEx_.fromProps(store.getProperties());
}

bool CAvgPage::saveAvgEx()
{
    Persistent store;
    avgEx_.toProps(store.getProperties());
    return store.saveProperties(SECTION);
}
