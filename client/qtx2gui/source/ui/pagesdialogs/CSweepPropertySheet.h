#pragma once

#include "qtx2gui/platform/window/CPropertySheet.h"

#include <functional>
#include <string>

class CMyPropPage;

// The modal sheet "Spectral Search (Sweep) Mode Configuration": the Sweep, Averaging, Smoothing, Peak
// Locator and Graph Options pages (owned) and the process's transient detection page (slot 5, not owned).
// OK and Apply apply the modified pages in slot order, save the five records and post
// ID_SP_SHEET_APPLIED (32805) to the owner; the applied flags tell the owner afterwards whether the
// acquisition or only the display changed.
class CSweepPropertySheet : public CPropertySheet {
public:
    static constexpr UINT ID_SP_SHEET_APPLIED = 32805;
    static constexpr int NUM_PAGES = 6;
    enum { e_pageSweep = 0, e_pageAvg, e_pageSmoothing, e_pagePeaks, e_pageGraph, e_pageSystem };

    CSweepPropertySheet();
    CSweepPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage = 0);
    CSweepPropertySheet(UINT captionId, CWnd* parent, UINT selectPage = 0);
    ~CSweepPropertySheet() override;

    // Creates the five own pages and adds them with the system page in slot order.
    void addPages(CMyPropPage* p_sysPage);
    // The page of slot 0 to 5; null for any other index.
    CMyPropPage* getPage(int index) const;
    void setRunMode(int mode) { runMode_ = mode; }
    int getRunMode() const { return runMode_; }
    // An applied change of the Graph Options, Peak Locator or Smoothing page during the last showing.
    // The sheet keeps what it applied: a page's own applied flag goes with its window when the sheet
    // closes, before the owner handles the command posted by OK.
    BOOL isDisplayPageModified();
    // An applied change of the Sweep, Averaging or system page during the last showing.
    BOOL isAcqPageModified();
    // Every own page's record from the registry, respectively into it. The Graph Options record keeps the
    // display units chosen in memory (the profile holds 4 always). saveAllOpts: false when a save failed.
    virtual void loadAllOpts();
    virtual bool saveAllOpts();

    // Chooses the page the next run opens on; without a choice since the last run it opens on page 0.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    INT_PTR DoModal() override;

    // Applies the modified pages (OK and Apply); TRUE when everything applied.
    BOOL applyPages();
    // Asked when an acquisition page (Sweep, Averaging, system) changed, once every modified page has passed
    // its validation and its apply's own checks (CMyPropPage::checkApply), before an apply stores anything:
    // false leaves the sheet open and everything as it was. A page that refuses is shown and nothing is asked.
    void setApplyCheck(std::function<bool()> check) { applyCheck_ = std::move(check); }

private:
    void registerCommands();
    BOOL applyPage(CMyPropPage* p_page);

    BOOL isApplied(int slot) const;

    CMyPropPage* p_propPages_[NUM_PAGES] = {};
    bool appliedThisShowing_[NUM_PAGES] = {};
    int runMode_ = 2;
    bool pageChosen_ = false;
    std::function<bool()> applyCheck_;
};
