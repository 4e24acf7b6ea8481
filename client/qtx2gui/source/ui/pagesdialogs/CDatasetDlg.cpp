#include "qtx2gui/source/ui/pagesdialogs/CDatasetDlg.h"
