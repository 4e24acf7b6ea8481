/*
 * Implements four pages that edit sweep averaging, smoothing, peak search and graph display
 * settings. Each page holds its settings record by value and follows one course: OnInitDialog()
 * fills the controls from the record, control handlers mark the page modified, and apply() copies
 * the controls back. Filling the controls can itself raise change notifications, so each
 * initialisation ends with endInit(), which clears the modified flag. The graph page also keeps a
 * pointer to a graph it does not own and uses it to open that graph's customisation.
 */
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/graph/QuantityNames.h"
#include "qtx2gui/source/regopts/SweepRules.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_PeakLocatorPage.h"
#include "ui_SmoothingPage.h"
#include "ui_SweepAvgPage.h"
#include "ui_SweepGraphPage.h"

QTX_DIALOG_TEMPLATE(CSweepAvgPage::IDD, Ui::SweepAvgPage)
QTX_DIALOG_TEMPLATE(CSmoothingPage::IDD, Ui::SmoothingPage)
QTX_DIALOG_TEMPLATE(CPeakLocatorPage::IDD, Ui::PeakLocatorPage)
QTX_DIALOG_TEMPLATE(CSweepGraphPage::IDD, Ui::SweepGraphPage)

CSweepAvgPage::CSweepAvgPage() : CSweepPropPage(&opts_, IDD, 0)
{
    // The count can be edited just while averaging is ticked; OnInitDialog() sets the same state
    // from the record.
    onControl(IDC_ENABLE, BN_CLICKED, [this] {
        GetDlgItem(IDC_NUM_SWEEPS)->EnableWindow(IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED);
        setModified(TRUE);
    });
    onControl(IDC_NUM_SWEEPS, EN_CHANGE, [this] { setModified(TRUE); });
}

void CSweepAvgPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_NUM_SWEEPS, numSweeps_);
}

BOOL CSweepAvgPage::OnInitDialog()
{
    CSweepPropPage::OnInitDialog();
    setModified(FALSE);
    CheckDlgButton(IDC_ENABLE, opts_.isEnabled() ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_NUM_SWEEPS, std::to_string(opts_.getWinSize()));
    GetDlgItem(IDC_NUM_SWEEPS)->EnableWindow(opts_.isEnabled());
    endInit();
    return TRUE;
}

// The returned control is the one the caller should focus, and null means accepted. The count is
// checked even with averaging off, because apply() stores it either way.
CWnd* CSweepAvgPage::validate()
{
    const std::string refusal = SWEEPS_TO_AVERAGE.refusal(scanIntSaturated(GetDlgItemText(IDC_NUM_SWEEPS)));
    if (refusal.empty())
        return nullptr;
    showPageWarning(this, refusal);
    return GetDlgItem(IDC_NUM_SWEEPS);
}

BOOL CSweepAvgPage::apply()
{
    opts_.setEnabled(IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED);
    opts_.setWinSize(scanIntSaturated(GetDlgItemText(IDC_NUM_SWEEPS)));
    return TRUE;
}

// The base receives the address of opts_ before that member is constructed, which works because
// CSweepPropPage only stores the pointer there.
CSmoothingPage::CSmoothingPage() : CSweepPropPage(&opts_, IDD, 0)
{
    onControl(IDC_ENABLE, BN_CLICKED, [this] {
        enableCombos();
        setModified(TRUE);
    });
    for (int id : {IDC_WIN_SIZE, IDC_PASSES})
        onControl(id, CBN_SELCHANGE, [this] { setModified(TRUE); });
}

void CSmoothingPage::enableCombos()
{
    const BOOL enabled = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
    for (int id : {IDC_WIN_SIZE, IDC_PASSES})
        GetDlgItem(id)->EnableWindow(enabled);
}

BOOL CSmoothingPage::OnInitDialog()
{
    CSweepPropPage::OnInitDialog();
    setModified(FALSE);
    auto* p_size = static_cast<CComboBox*>(GetDlgItem(IDC_WIN_SIZE));
    auto* p_passes = static_cast<CComboBox*>(GetDlgItem(IDC_PASSES));
    p_size->ResetContent();
    p_passes->ResetContent();
    // An entry for each value of the ranges, from the least.
    for (int64_t i = SMOOTHING_WINDOW.min; i <= SMOOTHING_WINDOW.max; ++i)
        p_size->AddString(std::to_string(i));
    for (int64_t i = SMOOTHING_PASSES.min; i <= SMOOTHING_PASSES.max; ++i)
        p_passes->AddString(std::to_string(i));
    CheckDlgButton(IDC_ENABLE, opts_.isEnabled() ? BST_CHECKED : BST_UNCHECKED);
    // An entry's index is its value less the least one: in a range starting at 3, a window of 7 is
    // entry 4. apply() adds the least value back.
    p_size->SetCurSel(static_cast<int>(opts_.getWinSize() - SMOOTHING_WINDOW.min));
    p_passes->SetCurSel(static_cast<int>(opts_.getNumPasses() - SMOOTHING_PASSES.min));
    enableCombos();
    endInit();
    return TRUE;
}

BOOL CSmoothingPage::apply()
{
    opts_.setEnabled(IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED);
    // A list without a selection gives one below the least.
    const int64_t size =
        static_cast<CComboBox*>(GetDlgItem(IDC_WIN_SIZE))->GetCurSel() + SMOOTHING_WINDOW.min;
    const int64_t passes =
        static_cast<CComboBox*>(GetDlgItem(IDC_PASSES))->GetCurSel() + SMOOTHING_PASSES.min;
    // The sums are 64-bit like the range limits, since std::min() takes two arguments of one type.
    // The cap covers the upper end only.
    opts_.setWinSize(static_cast<int>(std::min(size, SMOOTHING_WINDOW.max)));
    opts_.setNumPasses(static_cast<int>(std::min(passes, SMOOTHING_PASSES.max)));
    return TRUE;
}

CPeakLocatorPage::CPeakLocatorPage() : CSweepPropPage(&opts_, IDD, 0)
{
    for (int id : {IDC_NUM_PEAKS, IDC_THRESHOLD})
        onControl(id, EN_CHANGE, [this] { setModified(TRUE); });
}

void CPeakLocatorPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_NUM_PEAKS, numPeaks_);
    DDX_Control(dx, IDC_THRESHOLD, threshold_);
}

BOOL CPeakLocatorPage::OnInitDialog()
{
    CSweepPropPage::OnInitDialog();
    setModified(FALSE);
    SetDlgItemText(IDC_THRESHOLD, StringUtil::formatDouble(opts_.getPeakThreshold(), 0, 3));
    SetDlgItemText(IDC_NUM_PEAKS, std::to_string(opts_.getNumPeaks()));
    endInit();
    return TRUE;
}

BOOL CPeakLocatorPage::apply()
{
    opts_.setPeakThreshold(StringUtil::parseDouble(GetDlgItemText(IDC_THRESHOLD).c_str()));
    opts_.setNumPeaks(scanIntSaturated(GetDlgItemText(IDC_NUM_PEAKS)));
    return TRUE;
}

namespace {
constexpr int FIRST_UNIT_CODE = SWEEP_FIRST_DISP_UNITS;
}

// Codes follow each other in list order, so with a first code of 4, entry 2 is code 6. An index
// outside the list, such as -1 for no selection, gives the default units.
int sweepGraphUnitCode(int listIndex)
{
    return listIndex >= 0 && listIndex < CSweepGraphPage::NUM_UNIT_ENTRIES
               ? FIRST_UNIT_CODE + listIndex
               : SweepGraphOpts::DEFAULT_DISP_UNITS;
}

// The reverse mapping: code 9 less a first code of 4 is entry 5, and a code outside the listed
// range selects entry 0.
int sweepGraphUnitIndex(int unitCode)
{
    const int index = unitCode - FIRST_UNIT_CODE;
    return index >= 0 && index < CSweepGraphPage::NUM_UNIT_ENTRIES ? index : 0;
}

CSweepGraphPage::CSweepGraphPage() : CSweepPropPage(&opts_, IDD, 0)
{
    onControl(IDC_UNITS, CBN_SELCHANGE, [this] { setModified(TRUE); });
    for (int id : {IDC_ANNOTATE_PEAKS, IDC_ANNOTATE_STDCFG})
        onControl(id, BN_CLICKED, [this] { setModified(TRUE); });
    onControl(IDC_CUSTOMIZE, BN_CLICKED, [this] {
        if (p_graph_ != nullptr)
            p_graph_->customize();
    });
}

void CSweepGraphPage::setGraph(PEGraph* p_graph)
{
    p_graph_ = p_graph;
    // The graph may be set while the page has no window; the button is then missing, and
    // OnInitDialog() sets its state later.
    if (CWnd* p_button = GetDlgItem(IDC_CUSTOMIZE))
        p_button->EnableWindow(p_graph_ != nullptr);
}

BOOL CSweepGraphPage::OnInitDialog()
{
    CSweepPropPage::OnInitDialog();
    setModified(FALSE);
    auto* p_units = static_cast<CComboBox*>(GetDlgItem(IDC_UNITS));
    p_units->ResetContent();
    // The titles are indexed by unit code, so the list follows the code order that
    // sweepGraphUnitCode() relies on.
    for (int i = 0; i < NUM_UNIT_ENTRIES; ++i)
        p_units->AddString(QUANTITY_TITLES[FIRST_UNIT_CODE + i]);
    p_units->SetCurSel(sweepGraphUnitIndex(opts_.getDispUnits()));
    CheckDlgButton(IDC_ANNOTATE_PEAKS, opts_.isAnnotatePeaksEn() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ANNOTATE_STDCFG, opts_.isAnnotateStdCfgEn() ? BST_CHECKED : BST_UNCHECKED);
    // This annotation box is hidden and disabled, and apply() matches that by storing false
    // whatever the record held.
    CWnd* p_stdCfg = GetDlgItem(IDC_ANNOTATE_STDCFG);
    p_stdCfg->ShowWindow(SW_HIDE);
    p_stdCfg->EnableWindow(FALSE);
    GetDlgItem(IDC_CUSTOMIZE)->EnableWindow(p_graph_ != nullptr);
    endInit();
    return TRUE;
}

BOOL CSweepGraphPage::OnSetActive()
{
    const BOOL result = CSweepPropPage::OnSetActive();
    if (CWnd* p_button = GetDlgItem(IDC_CUSTOMIZE))
        p_button->EnableWindow(p_graph_ != nullptr);
    return result;
}

// The pointer ends with the window, so the owner must call setGraph() again before a reopened page
// can customise the graph.
void CSweepGraphPage::OnDestroy()
{
    CSweepPropPage::OnDestroy();
    p_graph_ = nullptr;
}

BOOL CSweepGraphPage::apply()
{
    opts_.setDispUnits(sweepGraphUnitCode(static_cast<CComboBox*>(GetDlgItem(IDC_UNITS))->GetCurSel()));
    opts_.setAnnotatePeaksEn(IsDlgButtonChecked(IDC_ANNOTATE_PEAKS) == BST_CHECKED);
    opts_.setAnnotateStdCfgEn(false);
    return TRUE;
}
