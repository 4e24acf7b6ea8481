#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CStdViewOptsPropPage.h"

// The "Smith Chart" view-option page (template 158): records "SmithChartOpts" and "SmithChartSS". No controls yet.
class CSmithChartPage : public CStdViewOptsPropPage {
public:
    CSmithChartPage() : CStdViewOptsPropPage("SmithChartOpts", "SmithChartSS", 158, 0) {}
};
