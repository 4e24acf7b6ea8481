// What the tests read and set inside the program's dialogs, pages and their controls where no window shows
// it as it is: the I/O point list manager's deletions not yet sent, the tracking sheet's and the trigger
// page's working configurations, the de-embedding page's registry and working lists, the alerts in the
// order they were raised, the I/O point editor's fundamentals, the file options' columns, the time-domain
// measurement page's frequency limits, a numeric behaviour's limits and symbols, and the view options pages'
// working lists. The classes name this peer as a friend; only tests define and use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qtx/source/StdCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/source/pnpconfig/CIOPtListEditorPage.h"
#include "qtx2gui/source/pnpconfig/CIOPtListMngrPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CEditValidation.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"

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

    // The configuration that the trigger page edits.
    static TdCfgObj& workingCfg(CTimeDomainTrigPage& page) { return page.workCfg_; }

    // The number of fundamentals the editor knows (the fundamental combo's rows with a frequency).
    static int getNumFunds(const CIOPtListEditorPage& page) { return page.numFunds_; }

    // The columns the dialog holds (indexes into the measurement-quantity table).
    static const std::vector<int>& getColumns(const CSaveFileDlg& dialog) { return dialog.columns_; }

    // The fundamental's range in Hz: the page's own, narrowed to the receiver's limits.
    static int32_t getMinFreq(const CTimeDomainMeasPage& page) { return page.minFreq_; }
    static int32_t getMaxFreq(const CTimeDomainMeasPage& page) { return page.maxFreq_; }

    // The number of whole digits the behaviour allows, and the group separator it uses.
    static int getMaxWholeDigits(const CEditValidation::NumericBehavior& numeric)
    {
        return numeric.maxWhole_;
    }
    static char32_t groupSeparator(const CEditValidation::NumericBehavior& numeric) { return numeric.group_; }

    // The series list a view options page edits until its apply.
    static PESubsetList& workingList(CTimePage& page) { return page.working_; }
    static PESubsetList& workingList(CSmithChartPage& page) { return page.working_; }
    static PESubsetList& workingList(CTimeDomainMeasPage& page) { return page.working_; }
};
