#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
