/*
 * Lets the user edit the free-run settings: dataset count, averaging time, display rate and two
 * switches. The stored options are loaded into opts_ and fillControls copies them to the controls;
 * validate refuses or normalizes typed numbers, and apply checks disk space and rate before it
 * moves the controls' values into opts_ and saves them. The flag filling_ separates the page's own
 * writes from the user's edits. Call setLimits before the dialog is initialized, because the text
 * showing the limits is written only then.
 */
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdFreqPage.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_FreeRunPage.h"

QTX_DIALOG_TEMPLATE(CFreeRunPage::IDD, Ui::FreeRunPage)

std::string formatRunTime(int64_t ms)
{
    // Each limit belongs to the next larger unit: 999 stays in milliseconds, 60000 is already one
    // minute, and 5400000 becomes 1.5 hours.
    if (ms < 1000)
        return std::to_string(ms) + " milliseconds";
    const double value = static_cast<double>(ms);
    if (ms < 60000)
        return StringUtil::formatDouble(value / 1000.0, 0, 3) + " seconds";
    if (ms < 3600000)
        return StringUtil::formatDouble(value / 60000.0, 0, 3) + " minutes";
    return StringUtil::formatDouble(value / 3600000.0, 0, 3) + " hours";
}

// Converts free megabytes into a number of records, at most currentCount. With 1 MB, 100-byte
// records and a current count of 20000, 1048576 / 100 gives 10485, which is rounded down to 10000.
// Counts up to 1000 are not rounded.
int fittingDatasetCount(uint64_t availableMB, int recordBytes, int currentCount)
{
    const uint64_t n = availableMB * 1048576u / static_cast<uint64_t>(std::max(recordBytes, 1));
    // This comparison in 64 bits also makes the later cast to int fit, because n is then no larger
    // than an int.
    if (n > static_cast<uint64_t>(std::max(currentCount, 0)))
        return currentCount;
    int count = static_cast<int>(n);
    if (count > 1000)
        count = count / 1000 * 1000;
    return count;
}

CFreeRunPage::CFreeRunPage() : CMyPropPage(IDD, 0)
{
    // Only the user's edits mark the page modified: one filled in while the sheet shows the page in the
    // middle of an apply would otherwise be applied (and checked) without having been touched.
    auto touched = [this] {
        if (!filling_)
            setModified(TRUE);
    };
    for (int id : {IDC_NUM_DATASETS, IDC_AVG_POWER_TIME, IDC_DISPLAY_RATE})
        onControl(id, EN_CHANGE, touched);
    for (int id : {IDC_CONTINUOUS, IDC_RS232})
        onControl(id, BN_CLICKED, touched);
    onControl(IDC_DEFAULTS, BN_CLICKED, [this] {
        opts_.setDefaults();
        fillControls();
        // Needed explicitly, since fillControls suppresses the change notifications that would
        // otherwise mark the page. The defaults are not saved until apply.
        setModified(TRUE);
    });
}

void CFreeRunPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_NUM_DATASETS, numDatasets_);
    DDX_Control(dx, IDC_AVG_POWER_TIME, avgPowerTime_);
    DDX_Control(dx, IDC_DISPLAY_RATE, displayRate_);
}

void CFreeRunPage::setLimits(const ReceiverLimits& limits)
{
    minRateMs_ = minDisplayRateMs(limits.minDisplayDataRate);
    maxRateMs_ = MAX_DISPLAY_RATE_MS;
}

BOOL CFreeRunPage::OnInitDialog()
{
    CMyPropPage::OnInitDialog();
    setModified(FALSE);
    // An editable page shows the stored options. Otherwise only the display rate is taken over,
    // from the frequency page, and the other options stay as opts_ holds them.
    if (isEditable()) {
        opts_.load();
        tellOutOfRange(opts_);
    } else
        opts_.setDisplayDataRate(CStdFreqPage::getDataUpdateRate());
    fillControls();
    postSetModified(FALSE);
    initialize(TRUE);
    // Comes after initialize, because setEditable leaves the controls alone while isInitialized()
    // is false.
    setEditable(isEditable());
    char text[100];
    std::snprintf(text, sizeof(text), "Display Data Rate:\nLimit:(%d - %d) ms\n", minRateMs_, maxRateMs_);
    SetDlgItemText(IDC_RATE_LIMITS, text);
    return TRUE;
}

void CFreeRunPage::fillControls()
{
    // Setting an edit's text raises EN_CHANGE just as typing does; the flag makes the handler
    // ignore it until all controls are filled.
    filling_ = true;
    SetDlgItemText(IDC_NUM_DATASETS, std::to_string(opts_.getNumSamples()));
    SetDlgItemText(IDC_AVG_POWER_TIME, std::to_string(opts_.getAvgPowerTime()));
    SetDlgItemText(IDC_DISPLAY_RATE, std::to_string(opts_.getDisplayDataRate()));
    CheckDlgButton(IDC_CONTINUOUS, opts_.isContinuousScan() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RS232, opts_.getTrkDataViaRS232En() != 0 ? BST_CHECKED : BST_UNCHECKED);
    // Run time is the rate in milliseconds times the count, so 1000 ms and 5400 datasets show as
    // 1.5 hours. The factor is widened first because the product can exceed an int. The text is
    // refreshed here and in apply, not during typing.
    SetDlgItemText(IDC_RUN_TIME,
                   formatRunTime(static_cast<int64_t>(opts_.getDisplayDataRate()) * opts_.getNumSamples()));
    filling_ = false;
}

void CFreeRunPage::setEditable(BOOL editable)
{
    CMyPropPage::setEditable(editable);
    if (!isInitialized())
        return;
    for (int id : {IDC_DISPLAY_RATE, IDC_DEFAULTS}) {
        if (CWnd* p_ctrl = GetDlgItem(id))
            p_ctrl->EnableWindow(editable);
    }
}

void CFreeRunPage::reload()
{
    opts_.load();
    tellOutOfRange(opts_);
    // The options are loaded even before the dialog exists; OnInitDialog fills the controls later.
    if (isInitialized())
        fillControls();
}

// Returns the first control whose number is refused, or null when the page may proceed. The
// display rate is never refused here, only replaced by its normalized value.
CWnd* CFreeRunPage::validate()
{
    // A count or time outside what the page stores is refused with its range; the text stays for the user
    // to change.
    for (const auto& [id, p_range] : {std::pair{IDC_NUM_DATASETS, &FREE_RUN_DATASETS},
                                      std::pair{IDC_AVG_POWER_TIME, &FREE_RUN_AVG_POWER_TIME}}) {
        if (const std::string refusal = p_range->refusal(scanIntSaturated(GetDlgItemText(id)));
            !refusal.empty()) {
            showPageWarning(this, refusal);
            return GetDlgItem(id);
        }
    }
    const int r = scanIntSaturated(GetDlgItemText(IDC_DISPLAY_RATE));
    const int normalized = normalizeDisplayDataRate(r);
    // Written only when it differs, because the write raises EN_CHANGE and would mark an untouched
    // page as modified.
    if (normalized != r)
        SetDlgItemText(IDC_DISPLAY_RATE, std::to_string(normalized));
    return nullptr;
}

// TRUE when auto-save is off or the capture folder has room for n datasets. Otherwise FALSE, even
// if a smaller count was put into n and the control: the user sees the proposal and has to apply
// again.
BOOL CFreeRunPage::checkCaptureSpace(int& n)
{
    bool autoSave = false;
    const std::string rootDir = opts_.readAutoSave(autoSave);
    if (!autoSave)
        return TRUE;
    // The record grows with the tones: two tones give 68 + 64 = 132 bytes. A negative tone count
    // is taken as none.
    const int recordBytes = 68 + 32 * std::max(CStdCfgPage::getNumTones(), 0);
    // The added 1 makes up for the division rounding down and keeps the request above zero: 10000
    // records of 132 bytes are 1320000 bytes, so 2 MB are requested.
    const uint64_t requestedMB = static_cast<uint64_t>(std::max(n, 0)) * recordBytes / 1048576u + 1;
    // A separate copy, because checkCaptureFolder may overwrite its argument and the comparison
    // below needs the original request.
    uint64_t proposedMB = requestedMB;
    if (QTXMngr::getInstance()->checkCaptureFolder(rootDir, proposedMB))
        return TRUE;
    // A missing folder leaves the proposal unchanged; a disk with 200 MB or less free proposes 0. Either
    // way there is no count to offer, and the typed one stays for the user to change.
    if (proposedMB != requestedMB && proposedMB > 0) {
        n = fittingDatasetCount(proposedMB, recordBytes, opts_.getNumSamples());
        SetDlgItemText(IDC_NUM_DATASETS, std::to_string(n));
    }
    return FALSE;
}

BOOL CFreeRunPage::checkApply()
{
    int n = scanIntSaturated(GetDlgItemText(IDC_NUM_DATASETS));
    if (!checkCaptureSpace(n))
        return FALSE;
    const int r = scanIntSaturated(GetDlgItemText(IDC_DISPLAY_RATE));
    // This minimum comes from the receiver through setLimits, so a rate that validate accepted can
    // still be refused here.
    if (const std::string refusal = displayRateRefusal(r, minRateMs_); !refusal.empty()) {
        showPageWarning(this, refusal);
        return FALSE;
    }
    return TRUE;
}

BOOL CFreeRunPage::apply()
{
    // The checks run before opts_ is touched, so a refusal leaves the options as they were and the
    // page still marked as modified.
    if (!checkApply()) {
        setModified(TRUE);
        return FALSE;
    }
    const int n = scanIntSaturated(GetDlgItemText(IDC_NUM_DATASETS));
    const int avgTime = scanIntSaturated(GetDlgItemText(IDC_AVG_POWER_TIME));
    const int r = scanIntSaturated(GetDlgItemText(IDC_DISPLAY_RATE));
    opts_.setNumSamples(n);
    opts_.setAvgPowerTime(avgTime);
    opts_.setContinuousScan(IsDlgButtonChecked(IDC_CONTINUOUS) == BST_CHECKED);
    opts_.setTrkDataViaRS232En(IsDlgButtonChecked(IDC_RS232) == BST_CHECKED ? 1 : 0);
    opts_.setDisplayDataRate(r);
    const bool saved = opts_.save();
    SetDlgItemText(IDC_RUN_TIME, formatRunTime(static_cast<int64_t>(r) * n));
    // A failed save makes the result FALSE, but opts_ and the run time already carry the new
    // values.
    return checkSaved(this, saved, opts_.getSection()) ? TRUE : FALSE;
}
