#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CTdViewOptsPropPage.h"

// The "Time Domain Trigger" view-option page (template 203): records "TimeDomainTrigGraphOpts" and "TimeDomainTrigGraphSS". No controls yet.
class CTimeDomainTrigPage : public CTdViewOptsPropPage {
public:
    CTimeDomainTrigPage() : CTdViewOptsPropPage("TimeDomainTrigGraphOpts", "TimeDomainTrigGraphSS", 203, 0) {}
};
