#include "qtx2gui/source/ui/pagesdialogs/CPeakLocatorPage.h"
