#include "qtx2gui/source/ui/pagesdialogs/CSweepPropPage.h"
