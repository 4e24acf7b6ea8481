#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CStdViewOptsPropPage.h"

// The "Time Plot" view-option page (template 135): records "TimeGraphOpts" and "TimeGraphSS". No controls yet.
class CTimePage : public CStdViewOptsPropPage {
public:
    CTimePage() : CStdViewOptsPropPage("TimeGraphOpts", "TimeGraphSS", 135, 0) {}
};
