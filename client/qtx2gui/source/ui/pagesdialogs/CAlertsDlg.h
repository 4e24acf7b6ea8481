#pragma once

#include "marncomm/source/MCWire.h"
#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/platform/window/CListCtrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum AlertType { e_alertTypeInfo = 0, e_alertTypeWarning = 1, e_alertTypeError = 2, e_alertTypeLast = 3 };
inline constexpr const char* ALERT_TYPE_NAMES[e_alertTypeLast] = {"Info", "Warning", "Error"};

// One alert definition: the status bit (code) that raises it and what the user reads about it. A
// negative code raises nothing.
struct AlertDef {
    int32_t type;
    int32_t code;
    const char* title;
    const char* text;
    const char* advice;
};

inline constexpr int NUM_ALERT_DEFS = 16;
// The receiver's alerts; a status word raises them in this order.
extern const AlertDef ALERT_DEFS[NUM_ALERT_DEFS];

// One raised alert, numbered from 1 since the alerts window was created.
struct Alert {
    uint32_t number = 0;
    MCT_Timestamp time{};  // as received with the status word
    std::string timestamp;  // "hh:mm:ss:mmm"
    int32_t type = 0;
    int32_t code = -1;
    std::string title;
    std::string text;
    std::string advice;
};

// The modeless "Alerts" window (198): every status bit that becomes set raises its alert as a row
// (number, type, time, title); the user reads the explanation and advice of the selected row,
// clears rows and saves the list as CSV. At most 2000 rows: the oldest alert gives way. Closing
// hides the window; its alerts stay.
class CAlertsDlg : public CDialog {
public:
    static constexpr UINT IDD = 198;
    static constexpr int MAX_ROWS = 2000;

    explicit CAlertsDlg(CWnd* parent = nullptr);
    ~CAlertsDlg() override;

    // Makes the hidden window.
    BOOL create(CWnd* parent) { return Create(IDD, parent); }

    // Raises, in table order, the alerts whose bits are clear in the stored word and set in
    // status; status becomes the stored word. The same word again does nothing.
    void setStatus(const MCT_Timestamp& time, uint32_t status);
    // The listed alerts of the type; 0 for a type outside 0..2.
    int getNumAlerts(int type) const;
    // The stored word becomes 0 (a new scan): conditions still reported are raised again.
    void resetStatus() { status_ = 0; }
    uint32_t getStatus() const { return status_; }

    // Writes the CSV file ("\r\n" line ends); false, with the cause in error, when it cannot be
    // created or written whole.
    bool saveAlerts(const std::string& path, std::string& error) const;

    static std::string formatTimestamp(const MCT_Timestamp& time);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    void raise(const AlertDef& def, const MCT_Timestamp& time);
    void removeRow(int row);
    int rowOf(const Alert* p_alert) const;
    void OnClear();
    void OnClearAll();
    void OnSave();
    void OnItemChanged(NMHDR* header);
    void OnColumnClick(NMHDR* header);
    void warn(const std::string& text);

    CListCtrl list_;
    std::vector<std::unique_ptr<Alert>> alerts_;
    int counts_[e_alertTypeLast] = {};
    uint32_t status_ = 0;
    uint32_t lastNumber_ = 0;
};
