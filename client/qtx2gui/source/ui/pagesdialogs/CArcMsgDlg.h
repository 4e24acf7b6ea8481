#pragma once

#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"

// The transient-detected window "QTX2 - Transient Detected" (modeless, hidden until a transient is
// reported). Its "Do not display this message again." box is not offered yet: the show flag stays set.
class CArcMsgDlg : public CMsgBoxDlg {
public:
    static constexpr UINT IDD_ARC = 196;
    static constexpr const char* CAPTION = "QTX2 - Transient Detected";

    explicit CArcMsgDlg(CWnd* parent = nullptr) : CMsgBoxDlg(parent) {}

    void loadArcCfg();
    GUIArcCfgObj* getArcCfg() { return &arcCfg_; }
    bool isShowEnabled() const { return true; }
    void enableDontShow() {}
    void resetDontShow() {}

private:
    GUIArcCfgObj arcCfg_;
};
