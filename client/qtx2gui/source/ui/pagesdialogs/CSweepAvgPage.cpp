#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
