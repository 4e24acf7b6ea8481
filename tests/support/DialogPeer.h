// What the tests read inside the program's dialogs and pages where no window shows it as it is: the I/O
// point list manager's deletions not yet sent, the tracking sheet's working configuration, the de-embedding
// page's registry and working lists, and the alerts in the order they were raised. The classes name this
// peer as a friend; only tests define and use it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/source/pnpconfig/CIOPtListMngrPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"

struct DialogPeer {
    // The instances of the lists deleted on the page whose deletion has not reached the receiver yet.
    static const std::vector<uint8_t>& pendingDeletions(const CIOPtListMngrPage& page)
    {
        return page.deletedInst_;
    }
    // The configuration that the sheet's pages 0 to 2 edit (the saved one is the sheet's getStdCfg).
    static StdCfgObj& workingCfg(CScanPropertySheet& sheet) { return sheet.workCfg_; }
    // The list as read from and written to "DeeSegList", and the one the page's list box shows.
    static DeeSegmentList& registryList(CDeembedPage& page) { return page.registryList_; }
    static DeeSegmentList& workingList(CDeembedPage& page) { return page.workList_; }
    // The alerts in the order they were raised.
    static const std::vector<std::unique_ptr<Alert>>& getAlerts(const CAlertsDlg& dialog)
    {
        return dialog.alerts_;
    }
};
