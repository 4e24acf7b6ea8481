#include "qtx2gui/source/ui/pagesdialogs/CTdGraphPropertySheet.h"

#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"

CTdGraphPropertySheet::CTdGraphPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    p_pages_[0] = new CTimeDomainMeasPage;
    p_pages_[1] = new CTimeDomainTrigPage;
    AddPage(p_pages_[0]);
    AddPage(p_pages_[1]);
}

CTdGraphPropertySheet::~CTdGraphPropertySheet()
{
    for (auto* p_page : p_pages_)
        RemovePage(p_page);
    delete p_pages_[0];
    delete p_pages_[1];
}

CTdViewOptsPropPage* CTdGraphPropertySheet::getPage(int index) const
{
    return index >= 0 && index < 2 ? p_pages_[index] : nullptr;
}

TdCfgOpts* CTdGraphPropertySheet::getTdCfgOpts()
{
    return p_pages_[0]->getTdCfgOpts();
}
