#pragma once

#include "qtx2gui/platform/window/CDialog.h"

#include <memory>

class RemoteDbgOpts;

// "Debug Log Options" (template 174): the host's debug level and the local log file. The dialog
// owns the debug-log record (section "RemoteDbg"); after OK the record holds and has stored the
// new values.
class CRemoteDebugDlg : public CDialog {
public:
    static constexpr UINT IDD = 174;
    static constexpr int IDC_LEVEL = 1218;
    static constexpr int IDC_LOG_FILE = 1219;
    static constexpr int IDC_BROWSE = 1220;

    explicit CRemoteDebugDlg(CWnd* parent = nullptr);
    ~CRemoteDebugDlg() override;

    RemoteDbgOpts* getOpts() { return p_opts_.get(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowse();

    std::unique_ptr<RemoteDbgOpts> p_opts_;
};
