/*
 * Asks for a dataset number within the range given to setRange. The field opens with the last
 * number, and OK closes the dialog only for a number inside the range. chosen_ first carries the
 * suggestion and afterwards the result.
 */
#include "qtx2gui/source/ui/pagesdialogs/CDatasetDlg.h"

#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/source/ui/pagesdialogs/DialogSupport.h"

#include "ui_DatasetDlg.h"

#include <cstdio>
#include <string>

QTX_DIALOG_TEMPLATE(CDatasetDlg::IDD, Ui::DatasetDlg)

namespace {

// The decimal number of a text of digits: 0 when it holds none; a number beyond 32 bits gives
// one above 4294967295 (never wrapped), so the range check refuses it.
std::uint64_t parseNumber(const std::string& text)
{
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Stopping here keeps the next multiplication within 64 bits: 4294967296 and anything
        // longer give the same value.
        if (value > 0xFFFFFFFFull)
            return 0x100000000ull;
    }
    return value;
}

}  // namespace

CDatasetDlg::CDatasetDlg(CWnd* parent) : CDialog(IDD, parent)
{
    // The button has its own id, so it is routed to OnCancel by hand.
    onCommand(IDC_CANCEL, [this] { OnCancel(); });
}

void CDatasetDlg::setRange(std::uint32_t first, std::uint32_t last)
{
    first_ = first;
    last_ = last;
    chosen_ = last;
}

BOOL CDatasetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    setDigitsOnly(this, IDC_DATASET);
    SetDlgItemText(IDC_DATASET, std::to_string(chosen_));
    // Cleared once shown, so that Cancel leaves 0; setRange puts the suggestion back for the next
    // run.
    chosen_ = 0;
    SetDlgItemText(IDC_RANGE, std::to_string(first_) + " to " + std::to_string(last_));
    return TRUE;
}

void CDatasetDlg::OnOK()
{
    const std::uint64_t number = parseNumber(GetDlgItemText(IDC_DATASET));
    // Compared in 64 bits, so the capped value exceeds any last_. An empty field counts as 0.
    if (number > last_ || number < first_) {
        char text[128];
        std::snprintf(text, sizeof text, "dataset number must be between (%u) and(%u).\n", first_, last_);
        ::MessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
        GotoDlgCtrl(GetDlgItem(IDC_DATASET));
        return;
    }
    chosen_ = static_cast<std::uint32_t>(number);
    EndDialog(IDOK);
}
