/*
 * Builds the time-domain options sheet from a measurement page and a trigger page and holds a copy
 * of the stored time-domain configuration. The copy is loaded at construction and again after each
 * successful apply, so it follows what the pages saved.
 */
#include "qtx2gui/source/ui/pagesdialogs/CTdGraphPropertySheet.h"

#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

CTdGraphPropertySheet::CTdGraphPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CViewOptsPropertySheet(caption, parent, selectPage)
{
    addPages();
    tdCfgOpts_.load();
    // The options the time-domain view sends: a stored value outside its page's range is told once.
    tellOutOfRange(tdCfgOpts_);
}

void CTdGraphPropertySheet::addPages()
{
    addGraphPages(new CTimeDomainMeasPage, new CTimeDomainTrigPage);
}

void CTdGraphPropertySheet::preparePage(CMyPropPage& page)
{
    // Without receiver limits the page keeps the range it already has.
    if (ReceiverLimits* p_limits = getReceiverLimits())
        page.setLimits(*p_limits);
}

void CTdGraphPropertySheet::pagesApplied(bool succeeded)
{
    if (!succeeded)
        return;
    tdCfgOpts_.load();
    // Marked after the load, so that loading cannot replace the mark.
    tdCfgOpts_.getTdCfgObj().setModified(true);
}

CTdViewOptsPropPage* CTdGraphPropertySheet::getGraphPage(int index) const
{
    return static_cast<CTdViewOptsPropPage*>(CViewOptsPropertySheet::getGraphPage(index));
}
