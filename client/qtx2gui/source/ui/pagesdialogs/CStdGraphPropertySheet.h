#pragma once

#include "qtx2gui/platform/window/CPropertySheet.h"

#include <string>

class CMyPropPage;
class CStdViewOptsPropPage;
class CViewOptsPropPage;

// The apply protocol of both view-option sheets. Opening: each page gets the apply command and is
// set not modified (preparePage adds what a sheet gives more); a modal run of a sheet that is
// already open returns -1 at once and touches nothing. Apply Now and OK apply every modified page
// in order, stopping at the first refusal (OK closes only when all succeeded); when a page was
// applied and none refused, ID_TD_VIEW_OPTS_APPLIED is posted to the parent window. The sheet owns
// its two pages.
class CViewOptsPropertySheet : public CPropertySheet {
public:
    static constexpr int NUM_PAGES = 2;

    CViewOptsPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage);
    ~CViewOptsPropertySheet() override;

    INT_PTR DoModal() override;
    // Page 0 or 1; null for another index.
    CViewOptsPropPage* getGraphPage(int index) const;

    // TRUE when no page refused.
    BOOL applyPages();
    // A page that is not modified succeeds; a control named by validate is focused on its
    // activated page and fails; else the page's apply, which on success clears its modified flag.
    BOOL applyPage(CMyPropPage* p_page);

protected:
    // Adds the pages (in order) and remembers them.
    void addGraphPages(CViewOptsPropPage* first, CViewOptsPropPage* second);
    // Before the modal run, after the apply command and the modified flag.
    virtual void preparePage(CMyPropPage&) {}
    // After the pages were applied (or one refused), before the command is posted.
    virtual void pagesApplied(bool succeeded) { (void)succeeded; }

    CViewOptsPropPage* p_graphPages_[NUM_PAGES] = {};

private:
    CWnd* p_parent_;
};

// The tracking "View Options" sheet: the time plot page (0) and the Smith chart page (1).
class CStdGraphPropertySheet : public CViewOptsPropertySheet {
public:
    explicit CStdGraphPropertySheet(const std::string& caption = "View Options", CWnd* parent = nullptr,
                                    UINT selectPage = 0);

    // Page 0 or 1; null for another index.
    CStdViewOptsPropPage* getGraphPage(int index) const;
};
