#include "qtx2gui/source/ui/pagesdialogs/CStdViewOptsPropPage.h"
