#pragma once

#include "qtx2gui/platform/window/CButton.h"
#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/platform/window/CStatic.h"

#include <string>

// The reconnection status box (template 184): two lines of text and OK and Cancel, whose use
// it reports to the main frame with UWM_STATUS_BOX_CLOSED (OK: 1, 0; Cancel: 0, 1) before it
// hides.
class CStaticMsgBoxDlg : public CDialog {
public:
    static constexpr UINT IDD = 184;
    static constexpr int IDC_FIRST_LINE = 1250;
    static constexpr int IDC_SECOND_LINE = 1252;

    explicit CStaticMsgBoxDlg(CWnd* parent = nullptr);

    void setTexts(const std::string& first, const std::string& second);
    void setButtonsEnabled(BOOL enabled);
    // Ends like OK without reporting it; TRUE.
    BOOL close();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    CButton ok_;
    CButton cancel_;
    CStatic first_;
    CStatic second_;
};
