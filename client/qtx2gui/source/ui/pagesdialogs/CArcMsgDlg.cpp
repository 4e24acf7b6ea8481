#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"

#include "qtx2gui/source/regopts/Persistent.h"

void CArcMsgDlg::loadArcCfg()
{
    Persistent store;
    store.loadProperties(GUIArcCfgObj::SECTION);
    arcCfg_.fromProps(store.getProperties());
}
