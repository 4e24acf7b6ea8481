#pragma once

#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/platform/window/CStatic.h"

#include <string>

// A modeless window with a caption and one text (template 171), shown and hidden by its
// owner; closing it (Escape, the close box) hides it.
class CMsgBoxDlg : public CDialog {
public:
    static constexpr UINT IDD = 171;
    static constexpr int IDC_MESSAGE = 1143;

    explicit CMsgBoxDlg(CWnd* parent = nullptr);

    // A null text is ignored.
    virtual void setText(const char* text);
    // The string's text, or "Error - Unable to load message string!".
    virtual void setText(UINT stringId);
    virtual void getText(std::string& text);
    void setText(const std::string& text) { setText(text.c_str()); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CStatic message_;
};
