#include "qtx2gui/source/ui/pagesdialogs/CMarkerDlg.h"
