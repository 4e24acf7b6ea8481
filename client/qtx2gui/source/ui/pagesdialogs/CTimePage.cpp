#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
