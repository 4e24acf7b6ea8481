#pragma once

#include "qtx/source/AttnCfgObj.h"
#include "qtx2gui/platform/window/CDialog.h"

// The gain control window "Gain Control" (modeless, hidden): the attenuator configuration and the enabled
// state. No controls yet.
class CGainCtrlDialog : public CDialog {
public:
    static constexpr UINT IDD = 137;

    explicit CGainCtrlDialog(CWnd* parent = nullptr) : CDialog(0, parent) {}

    BOOL create(CWnd* parent);
    AttnCfgObj& getAttnCfg() { return attnCfg_; }
    void setEnabled(BOOL enabled) { enabled_ = enabled; }
    BOOL isEnabled() const { return enabled_; }

private:
    AttnCfgObj attnCfg_;
    BOOL enabled_ = TRUE;
};
