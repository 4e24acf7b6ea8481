#pragma once

#include "marncomm/source/MCWire.h"
#include "qtx2gui/platform/window/CDialog.h"

// The alerts window "Alerts" (modeless, hidden). For now it stores the status word it is given and raises
// no alert.
class CAlertsDlg : public CDialog {
public:
    static constexpr UINT IDD = 198;

    explicit CAlertsDlg(CWnd* parent = nullptr) : CDialog(0, parent) {}

    // Makes the hidden window.
    BOOL create(CWnd* parent);
    void setStatus(int bits, const MCT_Timestamp& stamp)
    {
        status_ = bits;
        stamp_ = stamp;
    }
    int getStatus() const { return status_; }
    // Alerts held of a type (1 or 2): none yet.
    int getNumAlerts(int type) const { return (void)type, 0; }

private:
    int status_ = 0;
    MCT_Timestamp stamp_{};
};
