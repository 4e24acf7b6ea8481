#pragma once

#include "qtx2gui/platform/window/CDialog.h"

class PEGraphAnnotation;

// The marker dialog of the sweep graph and time-domain plot. No controls yet: DoModal answers Cancel.
class CMarkerDlg : public CDialog {
public:
    explicit CMarkerDlg(CWnd* parent = nullptr) : CDialog(0, parent) {}

    void setMarker(int index, const PEGraphAnnotation& marker) { (void)index, (void)marker; }
    INT_PTR DoModal() override { return IDCANCEL; }
};
