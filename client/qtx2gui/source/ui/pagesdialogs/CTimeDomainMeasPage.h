#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CTdViewOptsPropPage.h"

// The "Time Domain Measurement" view-option page (template 202): records "TimeDomainMeasGraphOpts" and "TimeDomainMeasGraphSS". No controls yet.
class CTimeDomainMeasPage : public CTdViewOptsPropPage {
public:
    CTimeDomainMeasPage() : CTdViewOptsPropPage("TimeDomainMeasGraphOpts", "TimeDomainMeasGraphSS", 202, 0) {}
};
