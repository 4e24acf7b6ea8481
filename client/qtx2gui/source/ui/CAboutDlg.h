#pragma once

#include <string>

#include "qtx2gui/platform/window/CDialog.h"

// The About box (template 100): the program's identity and, while connected, the host's.
class CAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 100;
    static constexpr int IDC_PROGRAM = 1064;
    static constexpr int IDC_NOTICE = 1065;
    static constexpr int IDC_RECEIVER = 1066;
    static constexpr const char* NOT_CONNECTED = "Not Connected to the QTX2";
    static constexpr const char* NOTICE = "Copyright (C) Marn. All rights reserved.";

    explicit CAboutDlg(CWnd* parent = nullptr);

    // "%s v%d.%d, %d" of the program, and of the host (or the not-connected line).
    static std::string programLine();
    static std::string receiverLine();

protected:
    BOOL OnInitDialog() override;
};
