#include "qtx2gui/source/ui/pagesdialogs/CSweepGraphPage.h"
