#pragma once

#include "qtx2gui/platform/window/CPropertySheet.h"

class CTdViewOptsPropPage;
class TdCfgOpts;

// The time-domain view options sheet: the measurement page (0) and the trigger page (1), owned, and the
// time-domain configuration they edit. Its pages show no controls yet, so DoModal answers Cancel.
class CTdGraphPropertySheet : public CPropertySheet {
public:
    CTdGraphPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage = 0);
    ~CTdGraphPropertySheet() override;

    CTdViewOptsPropPage* getPage(int index) const;
    int getNumPages() const { return 2; }
    // The measurement page's record.
    TdCfgOpts* getTdCfgOpts();
    INT_PTR DoModal() override { return IDCANCEL; }

private:
    CTdViewOptsPropPage* p_pages_[2] = {};
};
