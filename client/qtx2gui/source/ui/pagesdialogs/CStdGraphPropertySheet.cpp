#include "qtx2gui/source/ui/pagesdialogs/CStdGraphPropertySheet.h"

#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"

#include <cassert>

CViewOptsPropertySheet::CViewOptsPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), p_parent_(parent)
{
    onCommand(ID_APPLY_NOW, [this] { applyPages(); });
    onCommand(IDOK, [this] {
        if (applyPages())
            EndDialog(IDOK);
    });
}

CViewOptsPropertySheet::~CViewOptsPropertySheet()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    for (CViewOptsPropPage*& p_page : p_graphPages_) {
        RemovePage(p_page);
        delete p_page;
        p_page = nullptr;
    }
}

void CViewOptsPropertySheet::addGraphPages(CViewOptsPropPage* first, CViewOptsPropPage* second)
{
    p_graphPages_[0] = first;
    p_graphPages_[1] = second;
    AddPage(first);
    AddPage(second);
}

CViewOptsPropPage* CViewOptsPropertySheet::getGraphPage(int index) const
{
    return index >= 0 && index < NUM_PAGES ? p_graphPages_[index] : nullptr;
}

INT_PTR CViewOptsPropertySheet::DoModal()
{
    // The view may ask again while the sheet is open (a rebuild during an apply).
    if (GetSafeHwnd() != nullptr)
        return -1;
    for (CViewOptsPropPage* p_page : p_graphPages_) {
        if (p_page == nullptr)
            continue;
        p_page->setApplyCommand(shell_ids::ID_TD_VIEW_OPTS_APPLIED);
        p_page->setModified(FALSE);
        preparePage(*p_page);
    }
    return CPropertySheet::DoModal();
}

BOOL CViewOptsPropertySheet::applyPage(CMyPropPage* p_page)
{
    if (p_page == nullptr)
        return FALSE;
    if (!p_page->isModified())
        return TRUE;
    if (CWnd* control = p_page->validate()) {
        SetActivePage(p_page);
        control->SetFocus();
        return FALSE;
    }
    if (p_page->apply() != TRUE)
        return FALSE;
    p_page->setModified(FALSE);
    return TRUE;
}

BOOL CViewOptsPropertySheet::applyPages()
{
    if (CPropertyPage* active = GetActivePage(); active != nullptr && active->GetSafeHwnd() != nullptr)
        active->UpdateData(TRUE);
    BOOL result = TRUE;
    bool applied = false;
    for (CViewOptsPropPage* p_page : p_graphPages_) {
        assert(p_page != nullptr);
        if (p_page == nullptr || !p_page->isModified())
            continue;
        result = applyPage(p_page);
        applied = true;
        if (!result)
            break;
    }
    pagesApplied(result != FALSE);
    if (applied && result && p_parent_ != nullptr)
        p_parent_->PostMessage(WM_COMMAND, shell_ids::ID_TD_VIEW_OPTS_APPLIED, 0);
    return result;
}

CStdGraphPropertySheet::CStdGraphPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CViewOptsPropertySheet(caption, parent, selectPage)
{
    addGraphPages(new CTimePage, new CSmithChartPage);
}

CStdViewOptsPropPage* CStdGraphPropertySheet::getGraphPage(int index) const
{
    return static_cast<CStdViewOptsPropPage*>(CViewOptsPropertySheet::getGraphPage(index));
}
