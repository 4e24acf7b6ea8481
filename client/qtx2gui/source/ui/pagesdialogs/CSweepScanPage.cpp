#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"

#include <algorithm>
#include <cmath>

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_SweepScanPage.h"

QTX_DIALOG_TEMPLATE(CSweepScanPage::IDD, Ui::SweepScanPage)

namespace {
const char* const DET_FILTERS[] = {"1 MHz", "100 kHz", "10 kHz", "1 kHz"};

std::string mhzText(uint32_t hz, int minDecimals)
{
    return StringUtil::formatFreq(hz, StringUtil::e_funitsMHz, minDecimals, 6, true);
}

// The count shown for a sweep of these points: the points it measures. A sweep too short to run (one point)
// shows its points, which the page's rule names when it refuses them.
std::string countText(uint32_t points)
{
    return std::to_string(points < SWEEP_MIN_COUNT ? points : calcMeasuredPts(points));
}
}  // namespace

int sweepStepUnit(uint32_t stepHz)
{
    if (stepHz == 0)
        return StringUtil::e_funitsHz;
    const int k = std::min(static_cast<int>(std::log10(static_cast<double>(stepHz)) / 3.0), 2);
    return StringUtil::e_funitsHz - k;
}

std::string sweepStepText(uint32_t stepHz, int unit)
{
    if (stepHz == 0)
        return "0";
    return StringUtil::formatFreq(stepHz, unit, 0, 6, true);
}

CSweepScanPage::CSweepScanPage() : CSweepPropPage(&opts_, IDD, 0)
{
    for (int id : {IDC_START, IDC_STOP, IDC_STEP})
        onControl(id, EN_CHANGE, [this] { setModified(TRUE); });
    onControl(IDC_NUM_PTS, EN_CHANGE, [this] {
        setModified(TRUE);
        if (!pageWriting_)
            countTyped_ = true;
    });
    onControl(IDC_CONTINUOUS, BN_CLICKED, [this] { setModified(TRUE); });
    onControl(IDC_DET_FILTER, CBN_SELCHANGE, [this] { setModified(TRUE); });
    onControl(IDC_DEFAULTS, BN_CLICKED, [this] {
        SweepCfgOpts defaults;
        fillControls(defaults);
        setModified(TRUE);
    });
    for (int id : {IDC_START, IDC_STOP})
        onControl(id, EN_KILLFOCUS, [this] { onStartStopKillFocus(); });
    onControl(IDC_STEP, EN_KILLFOCUS, [this] {
        if (isLinear())
            recomputeCount();
    });
    onControl(IDC_STEP_UNIT, CBN_SELCHANGE, [this] {
        if (isLinear())
            recomputeCount();
        setModified(TRUE);
    });
    onControl(IDC_NUM_PTS, EN_KILLFOCUS, [this] {
        // Only a count the user changed moves the step: the step derived from an unchanged count can
        // differ from the one typed (1 to 2 MHz in 3000 Hz steps is 334 points, 334 points 3003 Hz).
        if (isLinear() && countTyped_)
            deriveStepFromCount();
        countTyped_ = false;
    });
    onControl(IDC_STEP_MODE, CBN_SELCHANGE, [this] {
        onStepModeChange();
        setModified(TRUE);
    });
    onControl(IDC_FIXED, BN_CLICKED, [this] {
        onStepModeChange();
        if (IsDlgButtonChecked(IDC_FIXED) == BST_CHECKED) {
            step_.EnableWindow(FALSE);
            stepUnit_.EnableWindow(FALSE);
        }
        setModified(TRUE);
    });
}

void CSweepScanPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_NUM_PTS, numPts_);
    DDX_Control(dx, IDC_START, start_);
    DDX_Control(dx, IDC_STOP, stop_);
    DDX_Control(dx, IDC_STEP, step_);
    DDX_Control(dx, IDC_STEP_MODE, stepMode_);
    DDX_Control(dx, IDC_START_UNIT, startUnit_);
    DDX_Control(dx, IDC_STOP_UNIT, stopUnit_);
    DDX_Control(dx, IDC_STEP_UNIT, stepUnit_);
    DDX_Control(dx, IDC_DET_FILTER, detFilter_);
}

void CSweepScanPage::setLimits(const ReceiverLimits& limits)
{
    range_ = sweepFreqRange(limits.minFreq, limits.maxFreq);
}

void CSweepScanPage::setText(int id, const std::string& text)
{
    const bool previous = pageWriting_;
    pageWriting_ = true;
    SetDlgItemText(id, text);
    pageWriting_ = previous;
}

bool CSweepScanPage::isLinear() const
{
    return stepMode_.GetCurSel() <= 0;
}

uint32_t CSweepScanPage::readMHz(int id) const
{
    return static_cast<uint32_t>(
        std::max(StringUtil::parseFreqText(GetDlgItemText(id).c_str(), StringUtil::e_funitsMHz, true), 0));
}

uint32_t CSweepScanPage::readStep() const
{
    const int unit = std::max(stepUnit_.GetCurSel(), 0);
    return static_cast<uint32_t>(
        std::max(StringUtil::parseFreqText(GetDlgItemText(IDC_STEP).c_str(), unit, true), 0));
}

int CSweepScanPage::readCount() const
{
    return scanIntSaturated(GetDlgItemText(IDC_NUM_PTS));
}

int64_t CSweepScanPage::sweepCount(SweepCfgOpts& opts) const
{
    SweepCfgObj& cfg = opts.getSweepCfg();
    if (cfg.getStepMode() != 0)
        return readCount();
    if (opts.isNumPtsFixed())
        return fixedSweepPoints(cfg.getStartFreq(), cfg.getStopFreq(), readCount());
    return calcNumPts(cfg.getStartFreq(), cfg.getStopFreq(), cfg.getStepFreq());
}

void CSweepScanPage::showStep(uint32_t stepHz)
{
    const int unit = sweepStepUnit(stepHz);
    setText(IDC_STEP, sweepStepText(stepHz, unit));
    stepUnit_.SetCurSel(unit);
}

void CSweepScanPage::recomputeCount()
{
    if (IsDlgButtonChecked(IDC_FIXED) == BST_CHECKED)
        return;
    setText(IDC_NUM_PTS, countText(calcNumPts(readMHz(IDC_START), readMHz(IDC_STOP), readStep())));
}

void CSweepScanPage::deriveStepFromCount()
{
    const uint32_t start = readMHz(IDC_START);
    const uint32_t stop = readMHz(IDC_STOP);
    showStep(IsDlgButtonChecked(IDC_FIXED) == BST_CHECKED ? fixedSweepStep(start, stop, readCount())
                                                          : calcStepFreq(start, stop, readCount()));
}

void CSweepScanPage::onStartStopKillFocus()
{
    if (!isLinear())
        return;
    recomputeCount();
    if (IsDlgButtonChecked(IDC_FIXED) == BST_CHECKED)
        deriveStepFromCount();
}

void CSweepScanPage::onStepModeChange()
{
    if (!isLinear()) {
        setText(IDC_STEP, "");
        step_.EnableWindow(FALSE);
        stepUnit_.EnableWindow(FALSE);
        return;
    }
    step_.EnableWindow(TRUE);
    stepUnit_.EnableWindow(TRUE);
    deriveStepFromCount();
}

void CSweepScanPage::fillControls(SweepCfgOpts& opts)
{
    SweepCfgObj& cfg = opts.getSweepCfg();
    stepMode_.ResetContent();
    stepMode_.AddString("Linear");
    stepMode_.AddString("Logarithmic");
    stepMode_.SetCurSel(cfg.getStepMode() != 0 ? 1 : 0);
    detFilter_.ResetContent();
    for (const char* name : DET_FILTERS)
        detFilter_.AddString(name);
    detFilter_.SetCurSel(cfg.getDetFilter());
    CheckDlgButton(IDC_FIXED, opts.isNumPtsFixed() ? BST_CHECKED : BST_UNCHECKED);

    setText(IDC_START, mhzText(cfg.getStartFreq(), 0));
    setText(IDC_STOP, mhzText(cfg.getStopFreq(), 0));
    for (CComboBox* p_combo : {&startUnit_, &stopUnit_, &stepUnit_}) {
        p_combo->ResetContent();
        for (int u = 0; u < StringUtil::e_funitsLast; ++u)
            p_combo->AddString(StringUtil::freqUnitName(u));
        p_combo->SetCurSel(StringUtil::e_funitsMHz);
    }
    startUnit_.EnableWindow(FALSE);
    stopUnit_.EnableWindow(FALSE);
    step_.EnableWindow(TRUE);
    stepUnit_.EnableWindow(TRUE);
    showStep(cfg.getStepFreq());

    // The count the sweep measures, in either mode: a linear sweep's from its step, fixed or not (a fixed count
    // makes the step, which is not typed then); a logarithmic sweep's from its count.
    setText(IDC_NUM_PTS, countText(cfg.getNumSweepPts()));
    if (cfg.getStepMode() != 0) {
        step_.EnableWindow(FALSE);
        stepUnit_.EnableWindow(FALSE);
    } else {
        if (opts.isNumPtsFixed()) {
            step_.EnableWindow(FALSE);
            stepUnit_.EnableWindow(FALSE);
        }
    }
    CheckDlgButton(IDC_CONTINUOUS, cfg.isCont() ? BST_CHECKED : BST_UNCHECKED);
    countTyped_ = false;
}

void CSweepScanPage::storeControls(SweepCfgOpts& opts)
{
    SweepCfgObj& cfg = opts.getSweepCfg();
    cfg.setStepMode(stepMode_.GetCurSel() > 0 ? 1 : 0);
    opts.setNumPtsFixed(IsDlgButtonChecked(IDC_FIXED) == BST_CHECKED);
    cfg.setStartFreq(readMHz(IDC_START));
    cfg.setStopFreq(readMHz(IDC_STOP));
    // Linear and fixed, the count makes the step: a step typed over a fixed count does not make another count
    // run.
    const bool fixedLinear = cfg.getStepMode() == 0 && opts.isNumPtsFixed();
    cfg.setStepFreq(fixedLinear ? fixedSweepStep(cfg.getStartFreq(), cfg.getStopFreq(), readCount())
                                : readStep());
    // The count stored is the one the sweep measures: linear, from start, stop and step (fixed, the step the
    // count made); logarithmic, the count typed less a last point that would be alone in its segment (301
    // points run as 300 from start to stop). The record's count is 16 bits, so a longer linear sweep that is
    // not fixed stores the largest (its count does not enter the sweep). A larger logarithmic or fixed count is
    // refused by the validation.
    cfg.setNumPts(static_cast<uint16_t>(std::clamp<int64_t>(sweepCount(opts), 0, SWEEP_MAX_NUM_PTS)));
    cfg.setNumPts(static_cast<uint16_t>(std::min<uint32_t>(cfg.getNumMeasuredPts(), SWEEP_MAX_NUM_PTS)));
    cfg.setCont(IsDlgButtonChecked(IDC_CONTINUOUS) == BST_CHECKED ? 1 : 0);
    // No selection stores the first filter (the raw index would be 255).
    cfg.setDetFilter(static_cast<uint8_t>(std::max(detFilter_.GetCurSel(), 0)));
}

BOOL CSweepScanPage::OnInitDialog()
{
    CSweepPropPage::OnInitDialog();
    setModified(FALSE);
    fillControls(opts_);
    SetDlgItemText(IDC_MIN_FREQ, mhzText(range_.minFreq, 1));
    SetDlgItemText(IDC_MAX_FREQ, mhzText(range_.maxFreq, 1));
    // A stored sweep outside the connected receiver's range is reported and corrected at once; the
    // corrected page stays modified so that OK stores the correction.
    const bool corrected = validate() != nullptr;
    endInit();
    if (corrected)
        postSetModified(TRUE);
    return TRUE;
}

CWnd* CSweepScanPage::validate()
{
    SweepCfgOpts opts;
    storeControls(opts);
    SweepCfgObj& cfg = opts.getSweepCfg();
    const bool linear = cfg.getStepMode() == 0;
    const SweepSetting sweep{cfg.getStartFreq(),   cfg.getStopFreq(), cfg.getStepFreq(), linear,
                             opts.isNumPtsFixed(), sweepCount(opts)};
    const SweepRefusal refusal = sweepRefusal(sweep, range_);
    if (refusal.rule == e_sweepValid)
        return nullptr;
    showPageWarning(this, refusal.text);
    switch (refusal.rule) {
    case e_sweepStartNotBelowStop:
        setText(IDC_START, mhzText(range_.minFreq, 1));
        setText(IDC_STOP, mhzText(range_.maxFreq, 1));
        return GetDlgItem(IDC_START);
    case e_sweepStartOutOfRange:
        setText(IDC_START, mhzText(range_.minFreq, 1));
        return GetDlgItem(IDC_START);
    case e_sweepStopOutOfRange:
        setText(IDC_STOP, mhzText(range_.maxFreq, 1));
        return GetDlgItem(IDC_STOP);
    case e_sweepStepOutOfRange:
        setText(IDC_STEP, std::to_string(MIN_STEP_HZ));
        stepUnit_.SetCurSel(StringUtil::e_funitsHz);
        return GetDlgItem(IDC_STEP);
    default:
        // Linear and not fixed, the step makes the count.
        return GetDlgItem(linear && !opts.isNumPtsFixed() ? IDC_STEP : IDC_NUM_PTS);
    }
}

BOOL CSweepScanPage::apply()
{
    storeControls(opts_);
    // The page shows the count the sweep measures, which a typed count can miss: a linear sweep runs the
    // points of its whole-hertz step, and a last point alone in its segment is not measured.
    setText(IDC_NUM_PTS, countText(opts_.getSweepCfg().getNumSweepPts()));
    return TRUE;
}
