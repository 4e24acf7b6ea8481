#pragma once

#include <functional>
#include <string>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/source/regopts/TrackingRules.h"

class CMyPropPage;

// The modal sheet "Standard Tracking Mode Configuration". It holds the working tracking configuration
// that pages 0 to 2 edit and the saved one (section "StdCfg") that the document reads, and applies the
// pages in two passes: every other page's apply is followed by the frequency page's, which checks the
// whole configuration again.
class CScanPropertySheet : public CPropertySheet {
public:
    // The command posted to the owner after a successful apply.
    static constexpr UINT ID_SCAN_SHEET_APPLIED = 32800;
    static constexpr int NUM_PAGES = 6;
    // The slots, in tab order; slot 5 holds the process's transient detection page.
    enum { e_pageFreq = 0, e_pageAvg, e_pageDeembed, e_pageFreeRun, e_pageTrigger, e_pageSystem };
    static constexpr const char* SECTION = STD_CFG_SECTION;

    CScanPropertySheet();
    explicit CScanPropertySheet(const std::string& caption, CWnd* parent = nullptr, UINT selectPage = 0);
    CScanPropertySheet(UINT captionId, CWnd* parent, UINT selectPage = 0);
    ~CScanPropertySheet() override;

    // Creates the own pages (slots 0 to 4) and adds them with the system page in slot order. A slot
    // whose page is not there (no system page given) stays empty and is skipped everywhere.
    void addPages(CMyPropPage* systemPage);
    // The page of slot 0 to 5; null for any other index or an empty slot.
    CMyPropPage* getPage(int index) const;
    // Shows the page of a slot (when there is one).
    void activateSlot(int slot);

    // Stores the saved configuration under "StdCfg"; false when the store refused.
    virtual bool save();
    // Reads "StdCfg" into the saved and working configurations; the averaging and de-embedding pages reload
    // their records.
    virtual void load();
    void getStdCfg(StdCfgObj& out) { out = savedCfg_; }
    void setStdCfg(const StdCfgObj& cfg) { savedCfg_ = cfg; }

    INT_PTR DoModal() override;
    // Applies the modified pages (the OK and Apply buttons); TRUE when everything applied.
    BOOL apply();
    BOOL isModified();
    // Asked once every page the apply will apply has passed its validation and its apply's own checks
    // (CMyPropPage::checkApply), before an apply stores anything: false (the user kept what the owner holds)
    // leaves the sheet open and everything as it was. A page that refuses is shown and nothing is asked; nor is
    // anything asked when the checks leave no page modified.
    void setApplyCheck(std::function<bool()> check) { applyCheck_ = std::move(check); }
    // In the last showing, the apply check passed and no apply was posted after it: the pages refused once
    // the owner had asked (the owner's road that the check opened gets no apply to end it).
    bool checkedWithoutApply() const { return checkedWithoutApply_; }
    // After a new connection: the de-embedding page's probe segments follow the connected probe.
    void update();

protected:
    BOOL OnInitDialog() override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    void registerHandlers();
    BOOL applyPage(CMyPropPage* page);
    // Validates and checks every page the apply will apply (the modified ones and the frequency page); FALSE,
    // on the refusing page, when one refuses.
    BOOL checkPages();
    // Makes the page of an own slot (0 to 4).
    CMyPropPage* createOwnPage(int slot);

    CMyPropPage* p_propPages_[NUM_PAGES] = {};
    StdCfgObj workCfg_;
    StdCfgObj savedCfg_;
    int firstPage_ = 0;
    std::function<bool()> applyCheck_;
    bool checkedWithoutApply_ = false;
};
