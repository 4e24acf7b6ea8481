#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
