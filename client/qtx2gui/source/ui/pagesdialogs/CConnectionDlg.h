#pragma once

#include <memory>

#include "qtx2gui/platform/window/CDialog.h"

class ConnectionOpts;

// The modal "New Connection" dialog (template 130): the host to connect to and automatic reconnection.
// It owns the ConnectionOpts record ("ConnOpts") the main frame uses for every connection, and always
// configures a TCP/IP link; the port is shown but cannot be edited.
class CConnectionDlg : public CDialog {
public:
    static constexpr UINT IDD = 130;
    static constexpr int IDC_ADDRESS = 1001;
    static constexpr int IDC_PORT = 1002;
    static constexpr int IDC_RECONNECT = 1249;
    static constexpr int IDC_INTERVAL = 1251;

    explicit CConnectionDlg(CWnd* parent = nullptr);
    ~CConnectionDlg() override;

    // The record; the main frame loads it from the registry.
    ConnectionOpts* getOpts() { return p_opts_.get(); }
    bool isReconnect() const { return reconnect_ != 0; }
    UINT getTimeInterval() const { return interval_; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void onReconnectClicked();

    std::unique_ptr<ConnectionOpts> p_opts_;
    int reconnect_ = 0;
    UINT interval_ = 0;
};
