#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"
