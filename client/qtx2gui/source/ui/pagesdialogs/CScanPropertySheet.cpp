#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"

#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/pagesdialogs/CAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdFreqPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

CScanPropertySheet::CScanPropertySheet() : CPropertySheet("Standard Tracking Mode Configuration") {}

CScanPropertySheet::CScanPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{}

CScanPropertySheet::~CScanPropertySheet()
{
    for (int i = 0; i < e_pageSystem; ++i)
        delete p_propPages_[i];
}

void CScanPropertySheet::addPages(CMyPropPage* p_sysPage)
{
    p_propPages_[e_pageFreq] = new CStdFreqPage(&workCfg_);
    p_propPages_[e_pageAvg] = new CAvgPage(&workCfg_);
    p_propPages_[e_pageDeembed] = new CDeembedPage(&workCfg_);
    p_propPages_[e_pageFreeRun] = new CFreeRunPage;
    p_propPages_[e_pageTrigger] = new CTriggerPage;
    p_propPages_[e_pageSystem] = p_sysPage;
    for (CMyPropPage* p_page : p_propPages_) {
        if (p_page != nullptr)
            AddPage(p_page);
    }
}

CMyPropPage* CScanPropertySheet::getPage(int index) const
{
    return index >= 0 && index < NUM_PAGES ? p_propPages_[index] : nullptr;
}

bool CScanPropertySheet::save()
{
    try {
        Persistent store;
        savedCfg_.toProps(store.getProperties());
        return store.saveProperties("StdCfg");
    } catch (...) {
        return false;
    }
}

void CScanPropertySheet::load()
{
    Persistent store;
    store.loadProperties("StdCfg");
    savedCfg_.fromProps(store.getProperties());
    workCfg_ = savedCfg_;
    if (auto* p_avg = static_cast<CAvgPage*>(p_propPages_[e_pageAvg]))
        p_avg->loadAvgEx();
}

INT_PTR CScanPropertySheet::DoModal()
{
    workCfg_ = savedCfg_;
    return IDCANCEL;
}

BOOL CScanPropertySheet::isModified()
{
    for (CMyPropPage* p_page : p_propPages_) {
        if (p_page != nullptr && p_page->isModified())
            return TRUE;
    }
    return FALSE;
}
