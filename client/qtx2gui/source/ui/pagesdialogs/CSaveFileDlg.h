#pragma once

#include "qtx2gui/platform/window/CDialog.h"

#include <functional>
#include <vector>

class SaveFileOpts;

// "File Options" (template 164): how captures are named and auto-saved. Edits the connection
// manager's file-saving record (section "SaveFileOpts"); each successful Ok or Apply stores it and
// posts ID_SCAN_SHEET_APPLIED (32800) to the parent window, the main window when there is none,
// which hands it to the active document.
class CSaveFileDlg : public CDialog {
public:
    static constexpr UINT IDD = 164;
    static constexpr int IDC_ENABLE_NAMING = 1115;
    static constexpr int IDC_TOOL = 1116;
    static constexpr int IDC_OPERATOR = 1117;
    static constexpr int IDC_RECIPE = 1119;
    static constexpr int IDC_BATCH = 1121;
    static constexpr int IDC_RUN = 1122;
    static constexpr int IDC_ENABLE_AUTO_SAVE = 1118;
    static constexpr int IDC_FOLDER = 1124;
    static constexpr int IDC_BROWSE = 1120;
    static constexpr int IDC_FILE_TYPE = 1144;
    static constexpr int IDC_SEPARATE_FILES = 1126;
    static constexpr int IDC_CUSTOM_OUTPUT = 1123;
    static constexpr int IDC_OPTIONS = 1125;
    static constexpr int IDC_OK = 1386;
    static constexpr int IDC_APPLY = 1385;
    static constexpr int IDC_CANCEL = 1384;
    static constexpr UINT ID_SCAN_SHEET_APPLIED = 32800;
    static constexpr int NAMING_EDITS[4] = {IDC_TOOL, IDC_OPERATOR, IDC_RECIPE, IDC_BATCH};

    explicit CSaveFileDlg(CWnd* parent = nullptr);

    // Asked once the entries are valid and before Ok or Apply stores anything: false leaves the dialog
    // open and the options as they were.
    void setApplyCheck(std::function<bool()> check) { applyCheck_ = std::move(check); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    void OnEnableNaming();
    void OnEnableAutoSave();
    void OnCustomOutput();
    void OnBrowse();
    void OnOptions();
    bool apply();
    void enable(int id, bool on);

    SaveFileOpts* p_opts_;
    // The columns the dialog holds (indexes into the measurement-quantity table).
    std::vector<int> columns_;
    std::function<bool()> applyCheck_;
};
