#pragma once

#include "qtx2gui/platform/window/CPropertySheet.h"

class CStdViewOptsPropPage;

// The tracking view options sheet: the time plot page (0) and the Smith chart page (1), owned. Its pages
// show no controls yet, so DoModal answers Cancel.
class CStdGraphPropertySheet : public CPropertySheet {
public:
    CStdGraphPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage = 0);
    ~CStdGraphPropertySheet() override;

    CStdViewOptsPropPage* getPage(int index) const;
    int getNumPages() const { return 2; }
    INT_PTR DoModal() override { return IDCANCEL; }

private:
    CStdViewOptsPropPage* p_pages_[2] = {};
};
