#pragma once

#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdGraphPropertySheet.h"

class CTdViewOptsPropPage;

// The time-domain "View Time Domain Options" sheet: the measurement page (0) and the trigger page
// (1), both editing the "TdCfgOpts" record. Opening gives every page the receiver limits. After an
// apply without refusal the sheet reloads its own options and marks them modified (also when no
// page was modified): the view then restarts the capture with them.
class CTdGraphPropertySheet : public CViewOptsPropertySheet {
public:
    explicit CTdGraphPropertySheet(const std::string& caption = "View Time Domain Options",
                                   CWnd* parent = nullptr, UINT selectPage = 0);

    TdCfgOpts* getTdCfgOpts() { return &tdCfgOpts_; }
    // Page 0 or 1; null for another index.
    CTdViewOptsPropPage* getGraphPage(int index) const;

protected:
    void addPages();
    void preparePage(CMyPropPage& page) override;
    void pagesApplied(bool succeeded) override;

private:
    TdCfgOpts tdCfgOpts_;
};
