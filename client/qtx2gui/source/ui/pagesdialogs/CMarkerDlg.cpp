#include "qtx2gui/source/ui/pagesdialogs/CMarkerDlg.h"

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/StringUtil.h"

#include "ui_MarkerDlg.h"

QTX_DIALOG_TEMPLATE(CMarkerDlg::IDD, Ui::MarkerDlg)

namespace {
constexpr int IDC_ENABLE[CMarkerDlg::NUM_MARKERS] = {1083, 1084};
constexpr int IDC_X[CMarkerDlg::NUM_MARKERS] = {1085, 1086};
}  // namespace

CMarkerDlg::CMarkerDlg(CWnd* parent) : CDialog(IDD, parent)
{
    for (int i = 0; i < NUM_MARKERS; ++i)
        onCommand(static_cast<UINT>(IDC_ENABLE[i]), [this, i] { OnEnableClicked(i); });
}

void CMarkerDlg::setMarker(const PEMarker& marker, int index)
{
    if (index >= 0 && index < NUM_MARKERS)
        markers_[index] = marker;
}

PEMarker* CMarkerDlg::getMarker(int index)
{
    return index >= 0 && index < NUM_MARKERS ? &markers_[index] : nullptr;
}

void CMarkerDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < NUM_MARKERS; ++i) {
        DDX_Control(dx, IDC_ENABLE[i], enable_[i]);
        DDX_Control(dx, IDC_X[i], xEdit_[i]);
    }
}

BOOL CMarkerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < NUM_MARKERS; ++i) {
        xEdit_[i].setAllowNegative(true);
        xEdit_[i].setMaxWholeDigits(9);
        xEdit_[i].setMaxDecimalPlaces(6);
        const bool enabled = markers_[i].isEnabled();
        enable_[i].SetCheck(enabled ? BST_CHECKED : BST_UNCHECKED);
        xEdit_[i].EnableWindow(enabled ? TRUE : FALSE);
        xEdit_[i].SetWindowText(StringUtil::formatDoubleExact(markers_[i].getPos().x, 6));
    }
    return TRUE;
}

void CMarkerDlg::OnEnableClicked(int index)
{
    const bool enabled = enable_[index].GetCheck() == BST_CHECKED;
    markers_[index].setEnabled(enabled);
    xEdit_[index].EnableWindow(enabled ? TRUE : FALSE);
}

void CMarkerDlg::OnOK()
{
    for (int i = 0; i < NUM_MARKERS; ++i) {
        markers_[i].setEnabled(enable_[i].GetCheck() == BST_CHECKED);
        // A disabled marker's position is still taken from its edit.
        PEPoint pos = markers_[i].getPos();
        pos.x = static_cast<float>(xEdit_[i].getDouble());
        markers_[i].setPos(pos);
    }
    EndDialog(IDOK);
}
