#pragma once

#include "qtx2gui/platform/window/CPropertySheet.h"

class CMyPropPage;

// The spectral search sheet: sweep, averaging, smoothing, peak locator and graph option pages and the
// process's transient detection page (slot 5). Its pages show no controls yet, so DoModal answers Cancel
// and nothing is applied.
class CSweepPropertySheet : public CPropertySheet {
public:
    static constexpr UINT ID_SP_SHEET_APPLIED = 32805;
    static constexpr int NUM_PAGES = 6;
    enum { e_pageSweep = 0, e_pageAvg, e_pageSmoothing, e_pagePeaks, e_pageGraph, e_pageSystem };

    CSweepPropertySheet();
    ~CSweepPropertySheet() override;

    void addPages(CMyPropPage* p_sysPage);
    CMyPropPage* getPage(int index) const;
    // Every own page's record from the registry, respectively into it.
    void loadAllOpts();
    bool saveAllOpts();
    void setRunMode(int mode) { runMode_ = mode; }
    int getRunMode() const { return runMode_; }
    BOOL isAcqPageModified();
    BOOL isDisplayPageModified();
    INT_PTR DoModal() override { return IDCANCEL; }

private:
    CMyPropPage* p_propPages_[NUM_PAGES] = {};
    int runMode_ = 0;
};
