#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
