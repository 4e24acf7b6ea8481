#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"

#include "qtx2gui/source/regopts/Persistent.h"

void CArcDetectPage::loadArcCfg()
{
    Persistent store;
    store.loadProperties(GUIArcCfgObj::SECTION);
    arcCfg_.fromProps(store.getProperties());
}
