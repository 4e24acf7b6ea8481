#include "qtx2gui/source/ui/pagesdialogs/CRemoteDebugDlg.h"
