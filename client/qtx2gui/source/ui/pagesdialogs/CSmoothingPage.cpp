#include "qtx2gui/source/ui/pagesdialogs/CSmoothingPage.h"
