/*
 * Builds a property sheet of a time plot page and a Smith chart page, both allocated and deleted
 * here.
 */
#include "qtx2gui/source/ui/pagesdialogs/CStdGraphPropertySheet.h"

#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"

CStdGraphPropertySheet::CStdGraphPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    p_pages_[0] = new CTimePage;
    p_pages_[1] = new CSmithChartPage;
    AddPage(p_pages_[0]);
    AddPage(p_pages_[1]);
}

CStdGraphPropertySheet::~CStdGraphPropertySheet()
{
    // The pages leave the base sheet before they are deleted, because its destructor runs after
    // this one.
    for (auto* p_page : p_pages_)
        RemovePage(p_page);
    delete p_pages_[0];
    delete p_pages_[1];
}

CStdViewOptsPropPage* CStdGraphPropertySheet::getPage(int index) const
{
    return index >= 0 && index < 2 ? p_pages_[index] : nullptr;
}
