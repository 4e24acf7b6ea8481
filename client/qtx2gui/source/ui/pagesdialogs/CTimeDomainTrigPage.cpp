/*
 * Moves the trigger settings of a time-domain configuration between the dialog's controls and the
 * stored record, by way of the working copy workCfg_. OnInitDialog loads the record, copies it,
 * has checkConfig replace out-of-range values in the copy and only then fills the controls. On
 * apply the controls are read into the copy, the same check runs again, and the accepted values
 * are merged into a freshly loaded record. Source and edge travel as one packed number, and that
 * number, not the single controls, decides which inputs are enabled and which unit the thresholds
 * show.
 */
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_TimeDomainTrigPage.h"

#include <algorithm>
#include <cstdio>

QTX_DIALOG_TEMPLATE(CTimeDomainTrigPage::IDD, Ui::TimeDomainTrigPage)

namespace {
constexpr int IDC_SETTLING = 1342;
constexpr int IDC_DELAY = 1343;
constexpr int IDC_SETTLING_UNIT = 1344;
constexpr int IDC_EXPIRE = 1345;
constexpr int IDC_EXPIRE_UNIT = 1346;
constexpr int IDC_HOLDOFF = 1347;
constexpr int IDC_HOLDOFF_UNIT = 1348;
constexpr int IDC_SOURCE = 1366;
constexpr int IDC_EDGE = 1367;
constexpr int IDC_LOWER = 1370;
constexpr int IDC_UPPER = 1373;
constexpr int IDC_UPPER_UNIT = 1374;
constexpr int IDC_LOWER_UNIT = 1375;

// Entry i of both arrays and of timeEdit_ belongs to the same time. The order settling, expire,
// hold-off is repeated by the times array in showConfig and has to match it.
constexpr int TIME_EDITS[3] = {IDC_SETTLING, IDC_EXPIRE, IDC_HOLDOFF};
constexpr int TIME_UNITS[3] = {IDC_SETTLING_UNIT, IDC_EXPIRE_UNIT, IDC_HOLDOFF_UNIT};
const char* const SOURCES[] = {"Trigger Setup", "External Trigger", "Internal Auto"};
const char* const EDGES[] = {"Rising Edge: Voltage", "Rising Edge: Current", "Falling Edge: Voltage",
                             "Falling Edge: Current"};
constexpr float DEFAULT_DELAY = 50.0f;

// The low two bits hold the source. The value 3 has no entry in SOURCES and becomes 0. Type 6, for
// example, is source 2 with edge 1: 6 & 3 = 2 and 6 >> 2 = 1.
int sourceOf(int type)
{
    const int source = type & 3;
    return source == 3 ? 0 : source;
}

// The bits above the source are not masked, so a type of 16 or more would index past EDGES; it is
// taken as edge 0 instead.
int edgeOf(int type)
{
    const int edge = type >> 2;
    return edge > 3 ? 0 : edge;
}
}  // namespace

CTimeDomainTrigPage::CTimeDomainTrigPage()
    : CTdViewOptsPropPage("TimeDomainTrigGraphOpts", "TimeDomainTrigGraphSS", IDD, 0)
{
    // A new source can change both which inputs are usable and the threshold unit. A new edge,
    // below, can change the unit alone.
    onControl(IDC_SOURCE, CBN_SELCHANGE, [this] {
        const int type = composedType();
        applyEnableRule(type);
        applyUnitRule(type);
        setModified(TRUE);
    });
    onControl(IDC_EDGE, CBN_SELCHANGE, [this] {
        applyUnitRule(composedType());
        setModified(TRUE);
    });
    const auto modified = [this] { setModified(TRUE); };
    for (int id : {IDC_UPPER, IDC_LOWER, IDC_DELAY, IDC_SETTLING, IDC_EXPIRE, IDC_HOLDOFF}) {
        onControl(static_cast<UINT>(id), EN_CHANGE, modified);
        onControl(static_cast<UINT>(id), EN_UPDATE, modified);
    }
    for (int id : TIME_UNITS)
        onControl(static_cast<UINT>(id), CBN_SELCHANGE, modified);
}

void CTimeDomainTrigPage::DoDataExchange(CDataExchange* dx)
{
    CTdViewOptsPropPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_DELAY, delayEdit_);
    DDX_Control(dx, IDC_UPPER, upperEdit_);
    DDX_Control(dx, IDC_LOWER, lowerEdit_);
    for (int i = 0; i < 3; ++i)
        DDX_Control(dx, TIME_EDITS[i], timeEdit_[i]);
}

// GetCurSel gives -1 when nothing is selected; the limit at 0 turns that into the first entry, so
// the result is never negative. Source 1 with edge 2 gives 2 * 4 + 1 = 9.
int CTimeDomainTrigPage::composedType() const
{
    const int source = std::max(0, item<CComboBox>(IDC_SOURCE)->GetCurSel());
    const int edge = std::max(0, item<CComboBox>(IDC_EDGE)->GetCurSel());
    return edge * 4 + source;
}

// Only source 0 uses the thresholds, so for the others the labels keep their text. The bit of
// value 4 is the lowest bit of the edge, and the odd entries of EDGES are the current ones: type
// 12 (edge 3) shows "Amps", type 8 (edge 2) shows "Volts". Reordering EDGES would break this.
void CTimeDomainTrigPage::applyUnitRule(int type)
{
    if ((type & 3) != 0)
        return;
    const char* unit = (type & 4) != 0 ? "Amps" : "Volts";
    SetDlgItemText(IDC_UPPER_UNIT, unit);
    SetDlgItemText(IDC_LOWER_UNIT, unit);
}

// Disabling leaves the contents in place, and apply reads the edge and thresholds whatever the
// source is, so they survive a switch to another source.
void CTimeDomainTrigPage::applyEnableRule(int type)
{
    const BOOL setup = (type & 3) == 0 ? TRUE : FALSE;
    for (int id : {IDC_UPPER, IDC_LOWER, IDC_EDGE})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(setup);
}

void CTimeDomainTrigPage::showTime(int editId, int unitId, uint32_t micros)
{
    // Milliseconds with three decimals, so that every whole microsecond survives the next apply.
    SetDlgItemText(editId, StringUtil::formatScaled(micros, true, 0, 3, true));
    // The unit has to be set together with the text, because readTime interprets the number by
    // this selection. 1500 us appears as 1.5 with milliseconds selected.
    if (auto* unit = item<CComboBox>(unitId))
        unit->SetCurSel(StringUtil::e_tunitsmSecs);
}

// Returns microseconds, with zero and negative results both given as 0. Choosing another unit does
// not convert the number in the edit: a 5 stands for 5000 us in milliseconds and for 5 us in
// microseconds.
uint32_t CTimeDomainTrigPage::readTime(int editId, int unitId) const
{
    const auto* unit = item<CComboBox>(unitId);
    const bool millis = unit != nullptr && unit->GetCurSel() == StringUtil::e_tunitsmSecs;
    const int value = StringUtil::parseScaledText(GetDlgItemText(editId).c_str(), millis, true);
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

bool CTimeDomainTrigPage::checkConfig(TdCfgObj& cfg)
{
    ensureFundamental(cfg);
    TdFundamental fund;
    cfg.getFundamental(fund, 0);
    const bool controls = GetSafeHwnd() != nullptr;
    bool ok = true;
    // The member pointer lets one loop test and replace three different fields. A refused expire
    // time falls back to the longest one, the other two to 0.
    struct TimeCheck {
        uint32_t TdFundamental::*field;
        TdTriggerTime which;
        uint32_t fallback;
        int editId;
        int unitId;
    };
    const TimeCheck checks[] = {
        {&TdFundamental::settlingTime, e_tdSettlingTime, 0, IDC_SETTLING, IDC_SETTLING_UNIT},
        {&TdFundamental::expireTime, e_tdExpireTime, MAX_TIME, IDC_EXPIRE, IDC_EXPIRE_UNIT},
        {&TdFundamental::holdoffTime, e_tdHoldoffTime, 0, IDC_HOLDOFF, IDC_HOLDOFF_UNIT},
    };
    for (const TimeCheck& check : checks) {
        const std::string refusal = tdTriggerTimeRefusal(check.which, fund.*check.field);
        // The loop goes on after a failure, so one pass reports and corrects every refused time.
        // The result stays false even though cfg now holds acceptable values.
        if (refusal.empty())
            continue;
        showWarning(refusal);
        fund.*check.field = check.fallback;
        if (controls)
            showTime(check.editId, check.unitId, check.fallback);
        ok = false;
    }
    // The corrections above were made in the local copy and reach cfg only through this call.
    cfg.setFundamentals(&fund, 1);
    const float delay = cfg.getTriggerDelay();
    if (const std::string refusal = tdTriggerDelayRefusal(delay); !refusal.empty()) {
        showWarning(refusal);
        cfg.setTriggerDelay(DEFAULT_DELAY);
        if (controls)
            SetDlgItemText(IDC_DELAY, StringUtil::formatDouble(DEFAULT_DELAY, 0, 3));
        ok = false;
    }
    return ok;
}

// Expects workCfg_ to have been through checkConfig, and delayEdit_ to have been set up by the
// caller. The threshold edits are set up before their text is written, since heldValue depends on
// what the edit can hold.
void CTimeDomainTrigPage::showConfig()
{
    delayEdit_.SetWindowText(StringUtil::formatDouble(std::min(workCfg_.getTriggerDelay(), 100.0f), 0, 3));
    setupNumericEdit(upperEdit_, 6, 2, FALSE);
    setupNumericEdit(lowerEdit_, 6, 2, FALSE);
    const int type = workCfg_.getTriggerType();
    TdFundamental fund;
    if (workCfg_.getFundamental(fund, 0)) {
        item<CComboBox>(IDC_SOURCE)->SetCurSel(sourceOf(type));
        item<CComboBox>(IDC_EDGE)->SetCurSel(edgeOf(type));
        // The float of the largest threshold typed lies past what the edit holds: shown as that largest.
        upperEdit_.SetWindowText(StringUtil::formatDouble(upperEdit_.heldValue(fund.upperThreshold), 0, 3));
        lowerEdit_.SetWindowText(StringUtil::formatDouble(lowerEdit_.heldValue(fund.lowerThreshold), 0, 3));
        applyUnitRule(type);
        const uint32_t times[3] = {fund.settlingTime, fund.expireTime, fund.holdoffTime};
        for (int i = 0; i < 3; ++i) {
            setupNumericEdit(timeEdit_[i], 6, 3, FALSE);
            auto* unit = item<CComboBox>(TIME_UNITS[i]);
            // Microseconds go in first because showTime and readTime use the unit's enum value as
            // the list position. Another order would make times wrong by a factor of 1000.
            unit->ResetContent();
            unit->AddString(StringUtil::timeUnitName(StringUtil::e_tunitsuSecs));
            unit->AddString(StringUtil::timeUnitName(StringUtil::e_tunitsmSecs));
            showTime(TIME_EDITS[i], TIME_UNITS[i], times[i]);
            unit->EnableWindow(TRUE);
        }
    }
    // The rules follow the choices shown (a stored source 3 shows, and acts, as "Trigger Setup").
    if ((composedType() & 3) == 0)
        applyUnitRule(composedType());
    applyEnableRule(composedType());
}

BOOL CTimeDomainTrigPage::OnInitDialog()
{
    CTdViewOptsPropPage::OnInitDialog();
    setModified(FALSE);
    auto* source = item<CComboBox>(IDC_SOURCE);
    auto* edge = item<CComboBox>(IDC_EDGE);
    // The position in each list is the number that composedType packs into the trigger type, so
    // the order of the entries is part of the stored format.
    source->ResetContent();
    for (const char* text : SOURCES)
        source->AddString(text);
    edge->ResetContent();
    for (const char* text : EDGES)
        edge->AddString(text);
    setupNumericEdit(delayEdit_, 3, 2, FALSE);

    tdCfgOpts_.load();
    tellOutOfRange(tdCfgOpts_);
    ensureFundamental(tdCfgOpts_.getTdCfgObj());
    // Corrections and edits stay in this copy; the values reach the record only through apply.
    workCfg_ = tdCfgOpts_.getTdCfgObj();
    // A stored configuration out of range shows its messages, then the corrected one in full.
    checkConfig(workCfg_);
    showConfig();

    // Filling the controls can set the modified flag through the change handlers, hence a second
    // reset after all of them.
    postSetModified(FALSE);
    initialize(TRUE);
    return TRUE;
}

BOOL CTimeDomainTrigPage::apply()
{
    ensureFundamental(workCfg_);
    TdFundamental fund;
    workCfg_.getFundamental(fund, 0);
    fund.settlingTime = readTime(IDC_SETTLING, IDC_SETTLING_UNIT);
    fund.expireTime = readTime(IDC_EXPIRE, IDC_EXPIRE_UNIT);
    fund.holdoffTime = readTime(IDC_HOLDOFF, IDC_HOLDOFF_UNIT);
    fund.upperThreshold = static_cast<float>(upperEdit_.getDouble());
    fund.lowerThreshold = static_cast<float>(lowerEdit_.getDouble());
    workCfg_.setFundamentals(&fund, 1);
    workCfg_.setTriggerDelay(static_cast<float>(delayEdit_.getDouble()));
    workCfg_.setTriggerType(static_cast<uint16_t>(composedType()));

    // Nothing has been saved at this point. The refused values have been replaced in the edits, so
    // the page stays modified and the user can apply the corrected values.
    if (!checkConfig(workCfg_)) {
        setModified(TRUE);
        return FALSE;
    }
    workCfg_.getFundamental(fund, 0);
    // The record is read again and only this page's values are replaced: five fields of
    // fundamental 0, the delay and the type. Whatever else was saved since the page opened is
    // kept.
    tdCfgOpts_.load();
    TdCfgObj& stored = tdCfgOpts_.getTdCfgObj();
    ensureFundamental(stored);
    TdFundamental target;
    stored.getFundamental(target, 0);
    target.upperThreshold = fund.upperThreshold;
    target.lowerThreshold = fund.lowerThreshold;
    target.settlingTime = fund.settlingTime;
    target.expireTime = fund.expireTime;
    target.holdoffTime = fund.holdoffTime;
    stored.setFundamental(target, 0);
    stored.setTriggerDelay(workCfg_.getTriggerDelay());
    stored.setTriggerType(workCfg_.getTriggerType());
    // If the first save fails, the second record is not written.
    if (!saveOrWarn(graphOpts_) || !saveOrWarn(tdCfgOpts_))
        return FALSE;
    return TRUE;
}
