#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"

#include "qtx2gui/platform/window/CFileDialog.h"
#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/MessageBox.h"

#include "ui_AlertsDlg.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

QTX_DIALOG_TEMPLATE(CAlertsDlg::IDD, Ui::AlertsDlg)

namespace {

constexpr int IDC_ALERT_LIST = 1289;
constexpr int IDC_ALERT_TEXT = 1290;
constexpr int IDC_CLEAR = 3;
constexpr int IDC_CLEAR_ALL = 4;
constexpr int IDC_SAVE = 5;

const char* const CONTACT_SERVICE = "Contact Marn for service.";
const char* const GAIN_ADVICE =
    "You may need to enable AGC or adjust manual gain settings (\"Mode->Gain Ctrl...\").";

enum Column { e_colNumber = 0, e_colType = 1, e_colTimestamp = 2, e_colDescription = 3 };

int compareAlerts(LPARAM a, LPARAM b, LPARAM column)
{
    const auto* p_a = reinterpret_cast<const Alert*>(a);
    const auto* p_b = reinterpret_cast<const Alert*>(b);
    switch (column) {
    case e_colNumber:
        return p_a->number < p_b->number ? -1 : p_a->number > p_b->number ? 1 : 0;
    case e_colType:
        return p_a->type < p_b->type ? -1 : p_a->type > p_b->type ? 1 : 0;
    case e_colTimestamp:
        return std::strcmp(p_a->timestamp.c_str(), p_b->timestamp.c_str());
    default:
        return std::strcmp(p_a->title.c_str(), p_b->title.c_str());
    }
}

const char* typeName(int type)
{
    return type >= 0 && type < e_alertTypeLast ? ALERT_TYPE_NAMES[type] : "";
}

}  // namespace

const AlertDef ALERT_DEFS[NUM_ALERT_DEFS] = {
    {e_alertTypeInfo, 1, "Data averaging enabled.",
     "Data averaging has been enabled for this measurement file.",
     "To disable averaging or to adjust averaging parameters, use \"Mode->Options...->Averaging\"."},
    {e_alertTypeInfo, 2, "De-embedding enabled.",
     "Measurement de-embedding has been enabled. De-embedding is used to adjust readings by mathematically moving "
     "the measurement plane in order to produce a more accurate measurement.",
     "To disable de-embedding or to adjust de-embedding parameters, use \"Mode->Options...->De-embedding\"."},
    {e_alertTypeInfo, 3, "AGC disabled.", "AGC has been manually disabled.",
     "To enable AGC, use \"Mode->Gain Ctrl...\"."},
    {e_alertTypeInfo, 4, "Configuration changed by another client.",
     "The configuration for the current operating mode has been changed by another client. Data acquisition has "
     "been stopped.",
     ""},
    {e_alertTypeWarning, 5, "Incompatible probe detected.",
     "The probe is not compatible with the receiver. This incompatibility is caused by one of the following: (1) "
     "The probe is not interchangeable with the one used during system calibration. Calibration is disabled in "
     "this case. Or, (2) the probe and receiver have not been calibrated using the same method. Inaccurate "
     "measurements may be produced in this case.",
     CONTACT_SERVICE},
    {e_alertTypeWarning, 6, "Incompatible cable detected.",
     "The cable currently used is different from the one used during system calibration. Calibration is "
     "disabled.",
     CONTACT_SERVICE},
    {e_alertTypeWarning, 7, "Unexpected probe. Calibration reverted.",
     "The probe is not locked down with the receiver. This incompatibility is caused by one of the following: (1) "
     "The probe is not interchangeable with the one used during system calibration.(2) the probe and receiver "
     "have not been calibrated using the same method. Inaccurate measurements may be produced in this case.",
     CONTACT_SERVICE},
    {e_alertTypeWarning, 8, "Unexpected cable. Calibration reverted.",
     "The cable is not locked down with the receiver. This incompatibility is caused by one of the following: (1) "
     "The cable is not interchangeable with the one used during system calibration.(2) the cable and receiver "
     "have not been calibrated using the same method. Inaccurate measurements may be produced in this case.",
     CONTACT_SERVICE},
    {e_alertTypeWarning, 15, "Low voltage signal.",
     "A very low voltage signal has been detected. The voltage measurements may be inaccurate.", GAIN_ADVICE},
    {e_alertTypeWarning, 16, "Low current signal.",
     "A very low current signal has been detected. The current measurements may be inaccurate", GAIN_ADVICE},
    {e_alertTypeWarning, 17, "Voltage over range.",
     "The voltage channel is reading above its safe dynamic range. The voltage measurements may be inaccurate.",
     GAIN_ADVICE},
    {e_alertTypeWarning, 18, "Current over range.",
     "The current channel is reading above its safe dynamic range. The current measurements may be inaccurate.",
     GAIN_ADVICE},
    {e_alertTypeWarning, 19, "Probe disconnected.", "The probe has been disconnected from the receiver.",
     "Check the probe and cable connection to the receiver."},
    {e_alertTypeInfo, 20, "Calibration not applied.",
     "The measurements reported have not been calibrated. This is due to any of the following conditions: the "
     "measurements are invalid due to insufficient energy, the signals to track are outside of their tracking "
     "tolerance windows, the probe has been disconnected, or calibration has been disabled.",
     "Check your tracking mode settings (\"Mode->Options...->Frequency Selection\") and check the probe and "
     "cable connection to the receiver."},
    {e_alertTypeWarning, 21, "Transient detected.", "A transient signal has been detected.",
     "If you are not expecting transients or do not wish to report them, adjust the transient detection settings "
     "(\"Mode->Options...->Transient Detection\")."},
    {e_alertTypeError, 24, "DSP initialization failure.",
     "Unable to initialize the DSP or a general DSP hardware failure has occurred.", CONTACT_SERVICE},
};

CAlertsDlg::CAlertsDlg(CWnd* parent) : CDialog(IDD, parent)
{
    onCommand(IDC_CLEAR, [this] { OnClear(); });
    onCommand(IDC_CLEAR_ALL, [this] { OnClearAll(); });
    onCommand(IDC_SAVE, [this] { OnSave(); });
    onNotify(IDC_ALERT_LIST, LVN_ITEMCHANGED, [this](NMHDR* header, LRESULT*) { OnItemChanged(header); });
    onNotify(IDC_ALERT_LIST, LVN_COLUMNCLICK, [this](NMHDR* header, LRESULT*) { OnColumnClick(header); });
}

CAlertsDlg::~CAlertsDlg() = default;

void CAlertsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ALERT_LIST, list_);
}

BOOL CAlertsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list_.InsertColumn(e_colNumber, "No.", LVCFMT_LEFT, 45);
    list_.InsertColumn(e_colType, "Type", LVCFMT_LEFT, 65);
    list_.InsertColumn(e_colTimestamp, "Timestamp", LVCFMT_LEFT, 95);
    list_.InsertColumn(e_colDescription, "Description", LVCFMT_LEFT, 265);
    return TRUE;
}

std::string CAlertsDlg::formatTimestamp(const MCT_Timestamp& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d:%.3d", static_cast<int>(time.time / 10000 % 100),
                  static_cast<int>(time.time / 100 % 100), static_cast<int>(time.time % 100),
                  static_cast<int>(time.subsecond / 1000 % 1000));
    return text;
}

void CAlertsDlg::setStatus(const MCT_Timestamp& time, uint32_t status)
{
    if (status == status_)
        return;
    for (const AlertDef& def : ALERT_DEFS) {
        if (def.code < 0 || def.code >= 32)
            continue;
        const uint32_t bit = 1u << def.code;
        if ((status_ & bit) == 0 && (status & bit) != 0)
            raise(def, time);
    }
    status_ = status;
}

int CAlertsDlg::getNumAlerts(int type) const
{
    return type >= 0 && type < e_alertTypeLast ? counts_[type] : 0;
}

int CAlertsDlg::rowOf(const Alert* p_alert) const
{
    for (int row = 0; row < list_.GetItemCount(); ++row)
        if (reinterpret_cast<const Alert*>(list_.GetItemData(row)) == p_alert)
            return row;
    return -1;
}

void CAlertsDlg::raise(const AlertDef& def, const MCT_Timestamp& time)
{
    // The oldest alert gives way, wherever a sort has put its row.
    if (list_.GetItemCount() >= MAX_ROWS && !alerts_.empty())
        removeRow(rowOf(alerts_.front().get()));
    auto p_alert = std::make_unique<Alert>();
    p_alert->number = ++lastNumber_;
    p_alert->time = time;
    p_alert->timestamp = formatTimestamp(time);
    p_alert->type = def.type;
    p_alert->code = def.code;
    p_alert->title = def.title;
    p_alert->text = def.text;
    p_alert->advice = def.advice;
    const int row = list_.InsertItem(list_.GetItemCount(), std::to_string(p_alert->number));
    if (row < 0) {
        --lastNumber_;
        return;
    }
    list_.SetItemData(row, reinterpret_cast<std::uintptr_t>(p_alert.get()));
    list_.SetItemText(row, e_colType, typeName(p_alert->type));
    list_.SetItemText(row, e_colTimestamp, p_alert->timestamp);
    list_.SetItemText(row, e_colDescription, p_alert->title);
    if (p_alert->type >= 0 && p_alert->type < e_alertTypeLast)
        ++counts_[p_alert->type];
    alerts_.push_back(std::move(p_alert));
}

void CAlertsDlg::removeRow(int row)
{
    if (row < 0 || row >= list_.GetItemCount())
        return;
    const std::string type = list_.GetItemText(row, e_colType);
    for (int t = 0; t < e_alertTypeLast; ++t)
        if (type == ALERT_TYPE_NAMES[t] && counts_[t] > 0)
            --counts_[t];
    const auto* p_alert = reinterpret_cast<const Alert*>(list_.GetItemData(row));
    auto it = std::find_if(alerts_.begin(), alerts_.end(), [&](const auto& p) { return p.get() == p_alert; });
    if (it != alerts_.end()) {
        if ((*it)->code >= 0 && (*it)->code < 32)
            status_ &= ~(1u << (*it)->code);
        alerts_.erase(it);
    }
    list_.DeleteItem(row);
    SetDlgItemText(IDC_ALERT_TEXT, "");
}

void CAlertsDlg::warn(const std::string& text)
{
    MessageBox(text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

void CAlertsDlg::OnClear()
{
    const int row = list_.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        warn("There are no alerts to clear.");
        return;
    }
    removeRow(row);
}

void CAlertsDlg::OnClearAll()
{
    std::fill(std::begin(counts_), std::end(counts_), 0);
    status_ = 0;
    list_.DeleteAllItems();
    alerts_.clear();
    SetDlgItemText(IDC_ALERT_TEXT, "");
}

bool CAlertsDlg::saveAlerts(const std::string& path, std::string& error) const
{
    if (path.empty()) {
        error = "No file name was given.";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fputs("No.,Type,Timestamp,Description\r\n", file) >= 0;
    for (const auto& p_alert : alerts_) {
        if (!ok)
            break;
        ok = std::fprintf(file, "%u,%s,%s,%s\r\n", p_alert->number, typeName(p_alert->type),
                          p_alert->timestamp.c_str(), p_alert->title.c_str()) >= 0;
    }
    // A full disk shows at the flush inside fclose.
    ok = std::fflush(file) == 0 && ok && std::ferror(file) == 0;
    int cause = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (!ok)
        error = path + ": " + std::strerror(cause != 0 ? cause : EIO);
    return ok;
}

void CAlertsDlg::OnSave()
{
    if (alerts_.empty()) {
        warn("There are no alerts to save.");
        return;
    }
    CFileDialog dialog(FALSE, "csv", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Alert Files (*.csv)|*.csv|",
                       this);
    if (dialog.DoModal() != IDOK)
        return;
    std::string error;
    if (!saveAlerts(dialog.GetPathName(), error))
        warn("Failed to save alerts file!\n" + error);
}

void CAlertsDlg::OnItemChanged(NMHDR* header)
{
    const auto* p_item = reinterpret_cast<const NMLISTVIEW*>(header);
    if ((p_item->uNewState & LVIS_SELECTED) == 0 || p_item->iItem < 0 ||
        p_item->iItem >= list_.GetItemCount())
        return;
    const auto* p_alert = reinterpret_cast<const Alert*>(list_.GetItemData(p_item->iItem));
    if (p_alert != nullptr)
        SetDlgItemText(IDC_ALERT_TEXT, p_alert->text + "\r\n" + p_alert->advice);
}

void CAlertsDlg::OnColumnClick(NMHDR* header)
{
    const auto* p_item = reinterpret_cast<const NMLISTVIEW*>(header);
    list_.SortItems(&compareAlerts, p_item->iSubItem);
}

void CAlertsDlg::OnOK()
{
    ShowWindow(SW_HIDE);
}

void CAlertsDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
}
