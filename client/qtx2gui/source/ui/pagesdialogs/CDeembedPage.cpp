#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"
