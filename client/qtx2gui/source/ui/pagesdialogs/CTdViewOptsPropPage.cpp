#include "qtx2gui/source/ui/pagesdialogs/CTdViewOptsPropPage.h"
