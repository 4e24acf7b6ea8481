#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
