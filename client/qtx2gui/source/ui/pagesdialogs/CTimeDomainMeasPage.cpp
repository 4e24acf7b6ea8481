/*
 * Edits the time-domain measurement setup: a fundamental frequency, the time scale, averaging and
 * the graph subsets, each pairing the fundamental with a quantity. OnInitDialog copies the stored
 * records into workCfg_ and working_, the handlers change only these copies, and apply checks them
 * before it copies them back and saves. A frequency goes from the typed field or the preset list
 * to the pending field, and OnFundAdd makes it the fundamental. Replacing the fundamental empties
 * the series, because each subset carries its frequency in title and data.
 */
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"

#include "qtx/client/QTXCFreqBand.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/graph/QuantityNames.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/TdRules.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_TimeDomainMeasPage.h"

#include <algorithm>
#include <cstdio>

QTX_DIALOG_TEMPLATE(CTimeDomainMeasPage::IDD, Ui::TimeDomainMeasPage)

namespace {
constexpr int IDC_SERIES_FUND = 1027;
constexpr int IDC_QUANTITY = 1029;
constexpr int IDC_SERIES_ADD = 1031;
constexpr int IDC_SERIES_REMOVE = 1032;
constexpr int IDC_SERIES = 1033;
constexpr int IDC_TIME_SCALE = 1337;
constexpr int IDC_TIME_UNIT = 1338;
constexpr int IDC_CONTINUOUS = 1339;
constexpr int IDC_MAX_TIME_SCALE = 1340;
constexpr int IDC_MIN_TIME_SCALE = 1341;
constexpr int IDC_AVERAGING = 1342;
constexpr int IDC_AVG_FACTOR = 1376;
constexpr int IDC_PRESETS = 1359;
constexpr int IDC_PENDING = 1360;
constexpr int IDC_FUNDS = 1361;
constexpr int IDC_FUND_ADD = 1362;
constexpr int IDC_MIN_FREQ = 1364;
constexpr int IDC_MAX_FREQ = 1365;
constexpr int IDC_TYPED_FREQ = 1379;
constexpr int IDC_TOLERANCE = 1380;
// Entries of the fundamentals list are padded with blanks to this width; OnFundChange cuts the
// text at the first blank before parsing it.
constexpr int FUND_TEXT_WIDTH = 10;
// In Hz, like the frequencies in the configuration; the list shows them in MHz.
constexpr uint32_t PRESETS[] = {400000,   1000000,  2000000,  3200000,   13560000,
                                27120000, 40680000, 60000000, 100000000, 160000000};
const char* const MSECS = "mSecs";

std::string trim(const std::string& text)
{
    // Text of nothing but blanks and tabs finds no first character and gives an empty string.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string mhz(uint32_t freqHz)
{
    return StringUtil::formatFreq(freqHz, StringUtil::e_funitsMHz, 1, 6, true);
}

uint32_t parseMHz(const std::string& text)
{
    const int f = StringUtil::parseFreqText(text.c_str(), StringUtil::e_funitsMHz, true);
    // Zero stands for "no usable frequency": a zero or negative parse result ends up here, and
    // callers test for 0 alone.
    return f > 0 ? static_cast<uint32_t>(f) : 0;
}
}  // namespace

CTimeDomainMeasPage::CTimeDomainMeasPage()
    : CTdViewOptsPropPage("TimeDomainMeasGraphOpts", "TimeDomainMeasGraphSS", IDD, 0)
{
    handleCustomizeButton();
    onCommand(IDC_FUND_ADD, [this] { OnFundAdd(); });
    onControl(IDC_PRESETS, LBN_SELCHANGE, [this] { OnPresetChange(); });
    onControl(IDC_FUNDS, LBN_SELCHANGE, [this] { OnFundChange(); });
    onCommand(IDC_SERIES_ADD, [this] { OnSeriesAdd(); });
    onCommand(IDC_SERIES_REMOVE, [this] { removeSelectedSubset(IDC_SERIES, working_); });
    // The tolerance follows the pending frequency, but not before the page is initialized.
    onControl(IDC_PENDING, EN_CHANGE, [this] {
        if (isInitialized())
            showTolerance(parseMHz(pending()));
    });
    const auto modified = [this] { setModified(TRUE); };
    onControl(IDC_TIME_SCALE, EN_CHANGE, modified);
    onControl(IDC_AVG_FACTOR, EN_CHANGE, modified);
    onControl(IDC_AVG_FACTOR, EN_UPDATE, modified);
    for (int id : {IDC_TIME_UNIT, IDC_SERIES_FUND, IDC_QUANTITY})
        onControl(static_cast<UINT>(id), CBN_SELCHANGE, modified);
    onCommand(IDC_CONTINUOUS, modified);
    onCommand(IDC_AVERAGING, modified);
}

int CTimeDomainMeasPage::unitsToIndex(int units)
{
    // A combo position is the quantity code less TD_FIRST_QUANTITY, which relies on OnInitDialog
    // adding the titles in code order. A code outside the range selects position 0.
    return units >= TD_FIRST_QUANTITY && units <= TD_LAST_QUANTITY ? units - TD_FIRST_QUANTITY : 0;
}

int CTimeDomainMeasPage::indexToUnits(int index)
{
    // The inverse of unitsToIndex; a missing selection (-1) gives the first quantity.
    return index >= 0 && index <= TD_LAST_QUANTITY - TD_FIRST_QUANTITY ? index + TD_FIRST_QUANTITY
                                                                       : TD_FIRST_QUANTITY;
}

void CTimeDomainMeasPage::setLimits(const ReceiverLimits& limits)
{
    // The range is the overlap of the receiver's and the page's own. OnInitDialog displays it and
    // OnFundAdd checks against it, so limits set after the dialog is initialized would not show in
    // its range texts.
    minFreq_ = std::max(limits.minFreq, MIN_FREQ);
    maxFreq_ = std::min(limits.maxFreq, MAX_FREQ);
}

void CTimeDomainMeasPage::DoDataExchange(CDataExchange* dx)
{
    CTdViewOptsPropPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_TYPED_FREQ, freqEdit_);
    DDX_Control(dx, IDC_TOLERANCE, toleranceEdit_);
    DDX_Control(dx, IDC_TIME_SCALE, timeScaleEdit_);
    DDX_Control(dx, IDC_AVG_FACTOR, avgEdit_);
}

std::string CTimeDomainMeasPage::pending() const
{
    return GetDlgItemText(IDC_PENDING);
}

void CTimeDomainMeasPage::setPending(const std::string& text)
{
    SetDlgItemText(IDC_PENDING, text);
}

std::string CTimeDomainMeasPage::typed() const
{
    // Trimmed, so a field holding only blanks counts as nothing typed.
    return trim(GetDlgItemText(IDC_TYPED_FREQ));
}

void CTimeDomainMeasPage::showTolerance(uint32_t freqHz)
{
    // The band scale is in hundredths of the unit shown: 250 becomes 2.5.
    toleranceEdit_.SetWindowText(StringUtil::formatDouble(getBandScale(freqHz) / 100.0, 0, 3));
}

BOOL CTimeDomainMeasPage::OnInitDialog()
{
    CTdViewOptsPropPage::OnInitDialog();
    setModified(FALSE);
    auto* presets = item<CListBox>(IDC_PRESETS);
    presets->ResetContent();

    setupNumericEdit(freqEdit_, 6, 6, FALSE);
    freqEdit_.SetLimitText(10);
    setupNumericEdit(toleranceEdit_, 3, 3, FALSE);
    setupNumericEdit(timeScaleEdit_, 3, 6, FALSE);
    setupNumericEdit(avgEdit_, 3, 2, FALSE);
    minTimeScale_ = TD_MIN_TIMESCALE;
    maxTimeScale_ = TD_MAX_TIMESCALE;
    // The smallest time scale is labelled in microseconds and the largest in milliseconds,
    // whatever unit the combo has selected.
    SetDlgItemText(IDC_MIN_TIME_SCALE,
                   StringUtil::formatScaled(static_cast<uint32_t>(minTimeScale_), false, 0, 3, true) +
                       " uSecs");
    SetDlgItemText(IDC_MAX_TIME_SCALE,
                   StringUtil::formatScaled(static_cast<uint32_t>(maxTimeScale_), true, 0, 3, true) +
                       " mSecs");

    auto* quantity = item<CComboBox>(IDC_QUANTITY);
    quantity->ResetContent();
    for (int code = TD_FIRST_QUANTITY; code <= TD_LAST_QUANTITY; ++code)
        quantity->AddString(QUANTITY_TITLES[code]);

    tdCfgOpts_.load();
    tellOutOfRange(tdCfgOpts_);
    // Runs before the copy, so that workCfg_ starts with whatever fundamental this leaves in the
    // record.
    ensureFundamental(tdCfgOpts_.getTdCfgObj());
    workCfg_ = tdCfgOpts_.getTdCfgObj();

    // Formatted in milliseconds, so the unit combo below has to select milliseconds too: apply
    // reads the number in the selected unit.
    timeScaleEdit_.SetWindowText(
        StringUtil::formatScaled(static_cast<uint32_t>(workCfg_.getTimeScale()), true, 0, 3, true));
    auto* unit = item<CComboBox>(IDC_TIME_UNIT);
    unit->ResetContent();
    unit->AddString(StringUtil::timeUnitName(StringUtil::e_tunitsuSecs));
    unit->AddString(MSECS);
    unit->SetCurSel(StringUtil::e_tunitsmSecs);
    unit->EnableWindow(TRUE);
    CheckDlgButton(IDC_CONTINUOUS, workCfg_.isCont() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AVERAGING, workCfg_.isAvg() ? BST_CHECKED : BST_UNCHECKED);
    // The same cap of 100 that apply puts on the typed factor.
    avgEdit_.SetWindowText(StringUtil::formatDouble(std::min(workCfg_.getAvgFactor(), 100.0f), 0, 3));

    SetDlgItemText(IDC_MIN_FREQ, mhz(static_cast<uint32_t>(minFreq_)));
    SetDlgItemText(IDC_MAX_FREQ, mhz(static_cast<uint32_t>(maxFreq_)));

    // Reads workCfg_, so it has to follow the copy above.
    fillFundamentals();
    for (uint32_t preset : PRESETS)
        presets->AddString(trim(mhz(preset)));

    initialize(TRUE);
    setEditable(isEditable());
    postSetModified(FALSE);

    auto* series = item<CListBox>(IDC_SERIES);
    series->ResetContent();
    // Used when there are no subsets; otherwise the quantity combo ends on the units of the last
    // subset.
    int units = 4;
    for (int i = 0; i < subsets_.getNumSubsets(); ++i) {
        series->AddString(subsets_.getSubset(i)->getTitle());
        units = subsets_.getSubset(i)->getUnits();
    }
    // Additions and removals work on working_; subsets_ stays as it is until apply copies it back.
    copySubsets(working_, subsets_);
    quantity->SetCurSel(unitsToIndex(units));

    postSetModified(FALSE);
    initialize(TRUE);
    setPending("");
    freqEdit_.SetWindowText("");
    return TRUE;
}

void CTimeDomainMeasPage::fillFundamentals()
{
    auto* funds = item<CListBox>(IDC_FUNDS);
    auto* seriesFund = item<CComboBox>(IDC_SERIES_FUND);
    funds->ResetContent();
    seriesFund->ResetContent();
    for (int i = 0; i < workCfg_.getNumFundamentals(); ++i) {
        const uint32_t freq = workCfg_.getFundamentalFreq(i);
        // Empty slots are not listed.
        if (freq == 0)
            continue;
        std::string text = mhz(freq);
        if (text.size() < FUND_TEXT_WIDTH)
            text.append(FUND_TEXT_WIDTH - text.size(), ' ');
        funds->AddString(text);
        // Without padding, because OnSeriesAdd builds the subset title from this text.
        seriesFund->AddString(mhz(freq));
    }
    seriesFund->SetCurSel(0);
}

void CTimeDomainMeasPage::clearFundamental()
{
    // The subsets go with the fundamental they were made for, from both the list and working_, so
    // the two stay in step.
    workCfg_.clearFundamentals();
    item<CListBox>(IDC_FUNDS)->ResetContent();
    auto* seriesFund = item<CComboBox>(IDC_SERIES_FUND);
    seriesFund->ResetContent();
    seriesFund->AddString("");
    item<CListBox>(IDC_SERIES)->ResetContent();
    working_.clear();
    showTolerance(0);
    setModified(TRUE);
}

void CTimeDomainMeasPage::OnFundAdd()
{
    auto* presets = item<CListBox>(IDC_PRESETS);
    const std::string typedText = typed();
    if (!typedText.empty()) {
        // Typed text that gives no frequency changes nothing; the old fundamental and its series
        // remain.
        if (parseMHz(typedText) == 0)
            return;
        clearFundamental();
        setPending(typedText);
        // Deselected so that the preset does not overwrite the typed frequency in the pending
        // field after the add.
        presets->SetCurSel(-1);
    }
    const std::string pendingText = pending();
    const uint32_t freq = parseMHz(pendingText);
    if (pendingText.empty() || freq == 0)
        return;
    // Both ends of the range are allowed.
    if (freq >= static_cast<uint32_t>(minFreq_) && freq <= static_cast<uint32_t>(maxFreq_)) {
        // Clearing first keeps the page at one fundamental; a second add replaces the first one.
        clearFundamental();
        TdFundamental fund;
        fund = TdFundamental{freq, 0, 0.0f, 0.0f, 0, 0, 0};
        workCfg_.addFundamental(fund);
        fillFundamentals();
        // The tolerance of the fundamental just added, not of the cleared one.
        showTolerance(freq);
        setModified(TRUE);
        if (const int sel = presets->GetCurSel(); sel >= 0)
            setPending(trim(presets->GetText(sel)));
    } else {
        char text[256];
        // The format must take two ints, lower limit in kHz and then upper limit in MHz. The
        // division drops fractions: 300000 Hz prints as 300 and 253000000 Hz as 253.
        std::snprintf(
            text, sizeof text,
            LoadStringOr(IDS_FUND_OUT_OF_RANGE, "Fundamental frequencies must be between %d kHz and %d MHz.")
                .c_str(),
            minFreq_ / 1000, maxFreq_ / 1000000);
        showWarning(text);
    }
}

void CTimeDomainMeasPage::OnPresetChange()
{
    // Picking a preset discards a typed frequency, and with it the current fundamental and its
    // series.
    if (!typed().empty()) {
        clearFundamental();
        freqEdit_.SetWindowText("");
    }
    auto* presets = item<CListBox>(IDC_PRESETS);
    if (const int sel = presets->GetCurSel(); sel >= 0) {
        const std::string text = trim(presets->GetText(sel));
        // The preset is only pending here; it becomes the fundamental when OnFundAdd runs.
        setPending(text);
        showTolerance(parseMHz(text));
    }
}

void CTimeDomainMeasPage::OnFundChange()
{
    // This empties the fundamentals list as well, so the selection read below is then empty and
    // the tolerance is shown for 0.
    if (!typed().empty()) {
        clearFundamental();
        freqEdit_.SetWindowText("");
    }
    auto* funds = item<CListBox>(IDC_FUNDS);
    const std::vector<int> selected = funds->GetSelItems();
    if (selected.empty()) {
        showTolerance(0);
        return;
    }
    auto* presets = item<CListBox>(IDC_PRESETS);
    for (int index : selected) {
        const std::string text = funds->GetText(index);
        const uint32_t freq = parseMHz(text.substr(0, text.find_first_of(" \t")));
        // Only a frequency that workCfg_ still holds is taken over; 0, from text that does not
        // parse, never matches.
        bool held = false;
        for (int i = 0; i < workCfg_.getNumFundamentals(); ++i)
            held = held || (freq != 0 && workCfg_.getFundamentalFreq(i) == freq);
        if (!held)
            continue;
        setPending(mhz(freq));
        showTolerance(freq);
        // Presets are compared by frequency, not by text. Without a match, -1 removes the preset
        // selection.
        int equal = -1;
        for (int p = 0; p < presets->GetCount() && equal < 0; ++p)
            if (parseMHz(presets->GetText(p)) == freq)
                equal = p;
        presets->SetCurSel(equal);
        // Later entries with the same frequency are selected along with this one.
        for (int next = index + 1; next < funds->GetCount(); ++next)
            if (parseMHz(funds->GetText(next)) == freq)
                funds->SetSel(next, TRUE);
    }
}

void CTimeDomainMeasPage::OnSeriesAdd()
{
    auto* seriesFund = item<CComboBox>(IDC_SERIES_FUND);
    auto* quantity = item<CComboBox>(IDC_QUANTITY);
    const int fundPos = seriesFund->GetCurSel();
    const int quantityPos = quantity->GetCurSel();
    // The combo position serves as the index of the fundamental in workCfg_.
    const uint32_t freq = fundPos >= 0 ? workCfg_.getFundamentalFreq(fundPos) : 0;
    if (fundPos < 0 || freq == 0 || quantityPos < 0)
        return;
    // The fundamental has to come first in the title, since isSubsetValid compares the first token
    // with the configured frequencies.
    const std::string title = seriesFund->GetLBText(fundPos) + ": " + quantity->GetLBText(quantityPos);
    if (!offerSubsetTitle(IDC_SERIES, title))
        return;
    working_.addSubset(title, 0, indexToUnits(quantityPos), static_cast<int>(freq), 0, 0);
}

BOOL CTimeDomainMeasPage::apply()
{
    // The controls are read into workCfg_ before the checks, so a refusal below leaves the page's
    // copy updated but the stored record untouched.
    auto* unit = item<CComboBox>(IDC_TIME_UNIT);
    const bool millis = unit->GetCurSel() == StringUtil::e_tunitsmSecs;
    const int timeScale = StringUtil::parseScaledText(timeScaleEdit_.GetWindowText().c_str(), millis, true);
    workCfg_.setTimeScale(timeScale);
    workCfg_.setCont(IsDlgButtonChecked(IDC_CONTINUOUS) == BST_CHECKED ? 1 : 0);
    workCfg_.setAvg(IsDlgButtonChecked(IDC_AVERAGING) == BST_CHECKED ? 1 : 0);
    workCfg_.setAvgFactor(static_cast<float>(std::min(avgEdit_.getDouble(), 100.0)));

    if (item<CListBox>(IDC_FUNDS)->GetCount() == 0) {
        showWarning("Please select a fundamental.");
        return FALSE;
    }
    if (working_.getNumSubsets() == 0) {
        showWarning("Please add a graph measurement subset.");
        return FALSE;
    }
    if (const std::string refusal = tdTimeScaleRefusal(timeScale); !refusal.empty()) {
        showWarning(refusal);
        // The maximum in milliseconds, with the unit that reads it so.
        timeScaleEdit_.SetWindowText(
            StringUtil::formatScaled(static_cast<uint32_t>(maxTimeScale_), true, 0, 3, true));
        unit->SetCurSel(StringUtil::e_tunitsmSecs);
        return FALSE;
    }

    // Loaded afresh so that only the fields set below change and the others keep their stored
    // values.
    tdCfgOpts_.load();
    TdCfgObj& stored = tdCfgOpts_.getTdCfgObj();
    ensureFundamental(stored);
    stored.setTimeScale(workCfg_.getTimeScale());
    stored.setCont(workCfg_.isCont() ? 1 : 0);
    stored.setAvg(workCfg_.isAvg() ? 1 : 0);
    stored.setAvgFactor(workCfg_.getAvgFactor());
    TdFundamental fund;
    // Only the frequency of the first fundamental is replaced; its other fields stay as stored.
    if (stored.getFundamental(fund, 0)) {
        fund.freq = workCfg_.getFundamentalFreq(0);
        stored.setFundamental(fund, 0);
    }
    copySubsets(subsets_, working_);
    // Saving stops at the first failure: the records after it are not written, while those before
    // it stay saved.
    if (!saveOrWarn(graphOpts_) || !saveOrWarn(subsets_) || !saveOrWarn(tdCfgOpts_))
        return FALSE;
    return TRUE;
}

bool CTimeDomainMeasPage::isSubsetValid(PESubset* p_subset, TdCfgObj& cfg)
{
    // A null subset is simply not valid.
    if (p_subset == nullptr)
        return false;
    const std::string fundText = firstTitleToken(p_subset->getTitle());
    // One matching fundamental is enough. The comparison is between formatted texts, so the
    // title's token must read like formatFundFreq's output as sameFundText judges it; the
    // frequency stored in the subset is not consulted.
    for (int i = 0; i < cfg.getNumFundamentals(); ++i)
        if (sameFundText(formatFundFreq(cfg.getFundamentalFreq(i)), fundText))
            return true;
    return false;
}
