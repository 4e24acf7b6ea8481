#pragma once

#include "qtx2gui/platform/window/CDialog.h"

#include <memory>

class AttnCfgObj;

// "Gain Control" (template 137): the modeless window that switches the receiver between automatic
// gain and manual attenuation (6 dB steps up to 30 dB) with the AGC reset delay, and writes them
// to the receiver through the connection manager. The main frame creates it hidden, copies the
// receiver's configuration into getAttnCfg() before showing it, and enables it with setEnabled.
class CGainCtrlDialog : public CDialog {
public:
    static constexpr UINT IDD = 137;
    static constexpr int IDC_MANUAL = 1047;
    static constexpr int IDC_VOLTAGE = 1063;
    static constexpr int IDC_CURRENT = 1064;
    static constexpr int IDC_RESET_DELAY = 1066;
    static constexpr int IDC_APPLY = 1067;
    static constexpr int IDC_CANCEL = 1068;
    static constexpr int IDC_OK = 1069;
    static constexpr int RESET_DELAYS[7] = {1, 2, 4, 10, 20, 40, 100};

    explicit CGainCtrlDialog(CWnd* parent = nullptr);
    ~CGainCtrlDialog() override;

    // Makes the window, hidden.
    BOOL create(CWnd* parent);
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    AttnCfgObj& getAttnCfg() { return *p_cfg_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnShowWindow();
    void OnManual();
    void apply();
    int selection(int id) const;
    void select(int id, int index);
    bool readOnly() const;

    std::unique_ptr<AttnCfgObj> p_cfg_;
    bool enabled_ = true;
    bool shown_ = false;
};
