/*
 * Runs the spectral search settings sheet, which owns five option pages and borrows a system page.
 * addPages() must fill the page slots before the sheet is shown, and loadAllOpts() reads the
 * stored records into the pages. Each DoModal() resets the modified and applied flags and hands
 * the receiver limits to the pages. Apply and OK go through applyPages(), which validates, copies
 * controls into records, saves them and posts a command to the owner. The owner can then ask which
 * group of pages was applied, display or acquisition.
 */
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"

#include <cassert>
#include <string>

#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CPeakLocatorPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmoothingPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepGraphPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

namespace {
const char* const SHEET_CAPTION = "Spectral Search (Sweep) Mode Configuration";
}

CSweepPropertySheet::CSweepPropertySheet() : CPropertySheet(SHEET_CAPTION)
{
    registerCommands();
}

CSweepPropertySheet::CSweepPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    registerCommands();
}

CSweepPropertySheet::CSweepPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
    registerCommands();
}

CSweepPropertySheet::~CSweepPropertySheet()
{
    // The window is destroyed while the pages still exist, because closing it still runs page code
    // such as OnDestroy().
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // The base sheet forgets the pages before they go (its destructor runs after this one); the system
    // page may be gone already (the connection manager deletes it with the main frame).
    RemovePage(p_propPages_[e_pageSystem]);
    p_propPages_[e_pageSystem] = nullptr;
    for (int i = 0; i < e_pageSystem; ++i) {
        RemovePage(p_propPages_[i]);
        delete p_propPages_[i];
        p_propPages_[i] = nullptr;
    }
}

void CSweepPropertySheet::registerCommands()
{
    onCommand(ID_APPLY_NOW, [this] { applyPages(); });
    onCommand(IDOK, [this] {
        // The sheet closes as Cancel closes it: the owner learns of the changes from the posted command.
        if (applyPages())
            EndDialog(IDCANCEL);
    });
}

void CSweepPropertySheet::addPages(CMyPropPage* p_sysPage)
{
    p_propPages_[e_pageSweep] = new CSweepScanPage;
    p_propPages_[e_pageAvg] = new CSweepAvgPage;
    p_propPages_[e_pageSmoothing] = new CSmoothingPage;
    p_propPages_[e_pagePeaks] = new CPeakLocatorPage;
    p_propPages_[e_pageGraph] = new CSweepGraphPage;
    p_propPages_[e_pageSystem] = p_sysPage;
    for (int i = 0; i < NUM_PAGES; ++i) {
        // Debug builds stop on a null page; with NDEBUG a null system page is left out, which is
        // why the other loops test the slots.
        assert(p_propPages_[i] != 0 && "p_propPages_[i] != 0");
        if (p_propPages_[i] != nullptr)
            AddPage(p_propPages_[i]);
    }
}

CMyPropPage* CSweepPropertySheet::getPage(int index) const
{
    return index >= 0 && index < NUM_PAGES ? p_propPages_[index] : nullptr;
}

// Either the sheet's note of an apply in this showing or the page's own flag counts; DoModal()
// clears both for the next showing.
BOOL CSweepPropertySheet::isApplied(int slot) const
{
    return p_propPages_[slot] != nullptr && (appliedThisShowing_[slot] || p_propPages_[slot]->isApplied())
               ? TRUE
               : FALSE;
}

// Reports pages already applied, not edits still pending.
BOOL CSweepPropertySheet::isDisplayPageModified()
{
    return isApplied(e_pageGraph) || isApplied(e_pagePeaks) || isApplied(e_pageSmoothing) ? TRUE : FALSE;
}

BOOL CSweepPropertySheet::isAcqPageModified()
{
    return isApplied(e_pageSweep) || isApplied(e_pageAvg) || isApplied(e_pageSystem) ? TRUE : FALSE;
}

void CSweepPropertySheet::loadAllOpts()
{
    // The display units in use outlive the load: with units 5 in use and 4 stored, the record ends
    // with 5 again.
    auto* p_graph = static_cast<CSweepGraphPage*>(p_propPages_[e_pageGraph]);
    const int units = p_graph != nullptr ? p_graph->getSweepGraphOpts()->getDispUnits() : 0;
    // The loop stops before e_pageSystem, whose page comes from the caller and need not be a
    // CSweepPropPage, so the cast is meant just for the lower slots.
    for (int i = 0; i < e_pageSystem; ++i) {
        auto* p_page = static_cast<CSweepPropPage*>(p_propPages_[i]);
        if (p_page != nullptr && p_page->getOpts() != nullptr) {
            p_page->getOpts()->load();
            tellOutOfRange(*p_page->getOpts());
        }
    }
    if (p_graph != nullptr)
        p_graph->getSweepGraphOpts()->setDispUnits(units);
}

bool CSweepPropertySheet::saveAllOpts()
{
    auto* p_graph = static_cast<CSweepGraphPage*>(p_propPages_[e_pageGraph]);
    const int units = p_graph != nullptr ? p_graph->getSweepGraphOpts()->getDispUnits() : 0;
    bool ok = true;
    for (int i = 0; i < e_pageSystem; ++i) {
        auto* p_page = static_cast<CSweepPropPage*>(p_propPages_[i]);
        if (p_page == nullptr || p_page->getOpts() == nullptr)
            continue;
        if (!p_page->getOpts()->save()) {
            // Just the first failure is reported, so one cause does not raise a message for each
            // page, but the remaining records are still saved.
            if (ok)
                checkSaved(this, false, p_page->getOpts()->getSection());
            ok = false;
        }
    }
    if (p_graph != nullptr)
        p_graph->getSweepGraphOpts()->setDispUnits(units);
    return ok;
}

// An outside choice of page is remembered so that DoModal() does not go back to page 0. Calls
// inside the sheet name CPropertySheet::SetActivePage() directly to avoid setting the mark.
BOOL CSweepPropertySheet::SetActivePage(int index)
{
    pageChosen_ = true;
    return CPropertySheet::SetActivePage(index);
}

BOOL CSweepPropertySheet::SetActivePage(CPropertyPage* page)
{
    pageChosen_ = true;
    return CPropertySheet::SetActivePage(page);
}

INT_PTR CSweepPropertySheet::DoModal()
{
    const ReceiverLimits* p_limits = getReceiverLimits();
    const ReceiverLimits defaults;
    for (CMyPropPage* p_page : p_propPages_) {
        if (p_page == nullptr)
            continue;
        p_page->setApplyCommand(ID_SP_SHEET_APPLIED);
        p_page->setModified(FALSE);
        p_page->setApplied(FALSE);
        p_page->setLimits(p_limits != nullptr ? *p_limits : defaults);
    }
    for (bool& applied : appliedThisShowing_)
        applied = false;
    if (!pageChosen_)
        CPropertySheet::SetActivePage(0);
    pageChosen_ = false;
    return CPropertySheet::DoModal();
}

// The flags change only after both validate() and apply() succeed, so a refused page stays
// modified and is tried again at the next Apply.
BOOL CSweepPropertySheet::applyPage(CMyPropPage* p_page)
{
    if (!p_page->isModified())
        return TRUE;
    if (CWnd* p_ctrl = p_page->validate()) {
        CPropertySheet::SetActivePage(p_page);
        p_ctrl->SetFocus();
        return FALSE;
    }
    if (!p_page->apply())
        return FALSE;
    p_page->setModified(FALSE);
    p_page->setApplied(TRUE);
    for (int i = 0; i < NUM_PAGES; ++i) {
        if (p_propPages_[i] == p_page)
            appliedThisShowing_[i] = true;
    }
    return TRUE;
}

BOOL CSweepPropertySheet::applyPages()
{
    if (CPropertyPage* p_active = GetActivePage())
        p_active->UpdateData(TRUE);
    bool acquisitionChanged = false;
    for (int slot : {e_pageSweep, e_pageAvg, e_pageSystem})
        acquisitionChanged =
            acquisitionChanged || (p_propPages_[slot] != nullptr && p_propPages_[slot]->isModified());
    // When acquisition settings change, all modified pages are tested before applyCheck_() is
    // asked, and it is asked before a page is applied, so its refusal leaves nothing applied.
    if (applyCheck_ && acquisitionChanged) {
        for (CMyPropPage* p_page : p_propPages_) {
            if (p_page == nullptr || !p_page->isModified())
                continue;
            if (CWnd* p_ctrl = p_page->validate()) {
                CPropertySheet::SetActivePage(p_page);
                p_ctrl->SetFocus();
                return FALSE;
            }
            if (!p_page->checkApply()) {
                CPropertySheet::SetActivePage(p_page);
                return FALSE;
            }
        }
        if (!applyCheck_())
            return FALSE;
    }
    bool changed = false;
    for (CMyPropPage* p_page : p_propPages_) {
        if (p_page == nullptr || !p_page->isModified())
            continue;
        changed = true;
        // applyPage() validates once more, because the pass above is skipped when no applyCheck_
        // is set or just display pages changed.
        if (!applyPage(p_page))
            return FALSE;
    }
    if (changed) {
        // A refused save is reported; the applied values stay in effect, so the owner still takes them.
        saveAllOpts();
        // The command is posted, so the owner handles it after this function has returned and, on
        // OK, after EndDialog() was called.
        CWnd* p_owner = GetParent() != nullptr ? GetParent() : AfxGetMainWnd();
        if (p_owner != nullptr)
            p_owner->PostMessage(WM_COMMAND, ID_SP_SHEET_APPLIED, 0);
    }
    updateApplyButton();
    return TRUE;
}
