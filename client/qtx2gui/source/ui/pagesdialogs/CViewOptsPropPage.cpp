#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"

CViewOptsPropPage::CViewOptsPropPage(const char* optsSection, const char* subsetsSection, UINT templateId,
                                     UINT captionId)
    : CMyPropPage(templateId, captionId)
{
    graphOpts_.setSection(optsSection);
    subsets_.setSection(subsetsSection);
}

void CViewOptsPropPage::loadRecords()
{
    graphOpts_.load();
    subsets_.load();
}
