#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"

#include "qtx2gui/source/ui/pagesdialogs/CPeakLocatorPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmoothingPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepGraphPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"

CSweepPropertySheet::CSweepPropertySheet() : CPropertySheet("Spectral Search Mode Configuration") {}

CSweepPropertySheet::~CSweepPropertySheet()
{
    // The sheet forgets every page first (the system page belongs to the connection manager and may be gone).
    for (CMyPropPage* p_page : p_propPages_)
        RemovePage(p_page);
    for (int i = 0; i < e_pageSystem; ++i)
        delete p_propPages_[i];
}

void CSweepPropertySheet::addPages(CMyPropPage* p_sysPage)
{
    p_propPages_[e_pageSweep] = new CSweepScanPage;
    p_propPages_[e_pageAvg] = new CSweepAvgPage;
    p_propPages_[e_pageSmoothing] = new CSmoothingPage;
    p_propPages_[e_pagePeaks] = new CPeakLocatorPage;
    p_propPages_[e_pageGraph] = new CSweepGraphPage;
    p_propPages_[e_pageSystem] = p_sysPage;
    for (CMyPropPage* p_page : p_propPages_) {
        if (p_page != nullptr)
            AddPage(p_page);
    }
}

CMyPropPage* CSweepPropertySheet::getPage(int index) const
{
    return index >= 0 && index < NUM_PAGES ? p_propPages_[index] : nullptr;
}

void CSweepPropertySheet::loadAllOpts()
{
    for (int i = 0; i < e_pageSystem; ++i) {
        if (auto* p_page = static_cast<CSweepPropPage*>(p_propPages_[i]))
            p_page->getOpts()->load();
    }
}

bool CSweepPropertySheet::saveAllOpts()
{
    bool ok = true;
    for (int i = 0; i < e_pageSystem; ++i) {
        if (auto* p_page = static_cast<CSweepPropPage*>(p_propPages_[i]))
            ok = p_page->getOpts()->save() && ok;
    }
    return ok;
}

BOOL CSweepPropertySheet::isAcqPageModified()
{
    for (int i : {e_pageSweep, e_pageAvg, e_pageSystem}) {
        if (p_propPages_[i] != nullptr && p_propPages_[i]->isModified())
            return TRUE;
    }
    return FALSE;
}

BOOL CSweepPropertySheet::isDisplayPageModified()
{
    for (int i : {e_pageSmoothing, e_pagePeaks, e_pageGraph}) {
        if (p_propPages_[i] != nullptr && p_propPages_[i]->isModified())
            return TRUE;
    }
    return FALSE;
}
