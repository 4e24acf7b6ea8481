#include "qtx2gui/source/ui/pagesdialogs/CStdFreqPage.h"
