#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"
