#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
