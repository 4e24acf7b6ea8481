#pragma once

#include "qtx2gui/platform/window/CButton.h"
#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/source/graph/PEAnnotation.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"

// The modal "Markers" dialog (159): switches the graph markers MK1 and MK2 on and off and places
// them on the x axis. It works on its own copies; the view copies them back on OK. The y of a
// marker passes through unchanged.
class CMarkerDlg : public CDialog {
public:
    static constexpr UINT IDD = 159;
    static constexpr int NUM_MARKERS = 2;

    explicit CMarkerDlg(CWnd* parent = nullptr);

    // Copies the marker into slot 0 or 1; another index does nothing.
    void setMarker(const PEMarker& marker, int index);
    // The copy in slot 0 or 1; null for another index.
    PEMarker* getMarker(int index);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void OnEnableClicked(int index);

    CNumericEdit xEdit_[NUM_MARKERS];
    CButton enable_[NUM_MARKERS];
    PEMarker markers_[NUM_MARKERS];
};
