#pragma once

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CPropertySheet.h"

class CMyPropPage;

// The standard tracking sheet "Standard Tracking Mode Configuration": the frequency selection, averaging,
// de-embedding, free run and trigger pages and the process's transient detection page (slot 5), the
// working and the saved tracking configuration ("StdCfg"). Its pages show no controls yet, so DoModal
// answers Cancel without opening a window.
class CScanPropertySheet : public CPropertySheet {
public:
    static constexpr UINT ID_SCAN_SHEET_APPLIED = 32800;
    static constexpr int NUM_PAGES = 6;
    enum { e_pageFreq = 0, e_pageAvg, e_pageDeembed, e_pageFreeRun, e_pageTrigger, e_pageSystem };

    CScanPropertySheet();
    CScanPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage = 0);
    ~CScanPropertySheet() override;

    // Creates the five own pages and puts the system page (not owned) in slot 5.
    void addPages(CMyPropPage* p_sysPage);
    CMyPropPage* getPage(int index) const;

    virtual bool save();
    // The saved configuration from the registry section "StdCfg", then the working copy from it; the
    // averaging page reloads its record.
    virtual void load();
    void getStdCfg(StdCfgObj& out) { out = savedCfg_; }
    void setStdCfg(const StdCfgObj& cfg) { savedCfg_ = cfg; }
    INT_PTR DoModal() override;
    BOOL isModified();
    // Nothing (the document event of an applied configuration calls it).
    void update() {}

private:
    CMyPropPage* p_propPages_[NUM_PAGES] = {};
    StdCfgObj workCfg_;
    StdCfgObj savedCfg_;
};
