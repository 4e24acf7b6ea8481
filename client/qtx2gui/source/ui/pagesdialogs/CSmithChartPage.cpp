/*
 * Lets the user build a list of signals for the Smith chart and set its point count and reference
 * impedance. The fundamental chosen decides which harmonics and states can be picked, and OnAdd
 * turns the three choices into an entry of working_. That list is a copy of subsets_, so additions
 * and removals count only once apply() has accepted the numbers, copied the list back and stored
 * it with graphOpts_. The titles OnAdd builds are taken apart again by isSubsetValid, so the two
 * must keep the same format.
 */
#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"

#include "qtx2gui/platform/window/CButton.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphRules.h"

#include "ui_SmithChartPage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

QTX_DIALOG_TEMPLATE(CSmithChartPage::IDD, Ui::SmithChartPage)

namespace {
constexpr int IDC_FUND = 1027;
constexpr int IDC_HARM = 1028;
constexpr int IDC_ADD = 1031;
constexpr int IDC_REMOVE = 1032;
constexpr int IDC_SUBSETS = 1033;
constexpr int IDC_HISTORICAL = 1108;
constexpr int IDC_SINGLE = 1109;
constexpr int IDC_NORMALIZE = 1127;
constexpr int IDC_STATE = 1334;
constexpr int IDC_RANGE = 1420;
constexpr int IDC_POINTS = 1421;
// Takes the place of a reference impedance entered as zero or less.
constexpr double DEFAULT_NORMALIZE = 50.0;
}  // namespace

CSmithChartPage::CSmithChartPage() : CStdViewOptsPropPage(SMITH_CHART_OPTS_SECTION, "SmithChartSS", IDD, 0)
{
    graphOpts_.setPointRange(&SMITH_CHART_POINTS);
    handleCustomizeButton();
    onCommand(IDC_ADD, [this] { OnAdd(); });
    onCommand(IDC_REMOVE, [this] { removeSelectedSubset(IDC_SUBSETS, working_); });
    onControl(IDC_FUND, CBN_SELCHANGE, [this] { OnFundChange(); });
    // The two display buttons exclude each other by hand: choosing one clears the other.
    onCommand(IDC_HISTORICAL, [this] {
        CheckDlgButton(IDC_SINGLE, BST_UNCHECKED);
        setModified(TRUE);
    });
    onCommand(IDC_SINGLE, [this] {
        CheckDlgButton(IDC_HISTORICAL, BST_UNCHECKED);
        setModified(TRUE);
    });
    for (int id : {IDC_HARM, IDC_STATE})
        onControl(static_cast<UINT>(id), CBN_SELCHANGE, [this] { setModified(TRUE); });
    for (int id : {IDC_NORMALIZE, IDC_POINTS})
        onControl(static_cast<UINT>(id), EN_CHANGE, [this] { setModified(TRUE); });
}

void CSmithChartPage::DoDataExchange(CDataExchange* dx)
{
    CStdViewOptsPropPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_NORMALIZE, normalizeEdit_);
}

// Harmonic 1 is offered whatever HarmSel holds; bits 1 to 4 add harmonics 2 to 5. A HarmSel of 6
// has bits 1 and 2 set and gives the list 1, 2, 3. The selection goes back to harmonic 1 on each
// call.
void CSmithChartPage::fillHarmonics(const StdFundamental& fund)
{
    auto* harm = item<CComboBox>(IDC_HARM);
    harm->ResetContent();
    harm->AddString("1");
    for (int k = 1; k <= 4; ++k)
        if ((fund.HarmSel & (1u << k)) != 0)
            harm->AddString(std::to_string(k + 1));
    harm->SetCurSel(0);
}

BOOL CSmithChartPage::OnInitDialog()
{
    CStdViewOptsPropPage::OnInitDialog();
    setModified(FALSE);
    StdCfgObj cfg(stdCfg_);
    auto* fund = item<CComboBox>(IDC_FUND);
    auto* state = item<CComboBox>(IDC_STATE);
    auto* list = item<CListBox>(IDC_SUBSETS);

    fund->ResetContent();
    for (int i = 0; i < cfg.getNumFundamentals(); ++i)
        fund->AddString(formatFundFreq(cfg.getFundamentalFreq(i)));
    fund->SetCurSel(0);
    StdFundamental fund0;
    const bool hasFund = cfg.getNumFundamentals() > 0 && cfg.getFundamental(fund0, 0);
    if (hasFund)
        fillHarmonics(fund0);

    list->ResetContent();
    for (int i = 0; i < subsets_.getNumSubsets(); ++i)
        list->AddString(subsets_.getSubset(i)->getTitle());
    // The list box and working_ start out with the same entries in the same order.
    copySubsets(working_, subsets_);

    state->ResetContent();
    // At least state 1 is listed, even when the configuration reports no states.
    for (int s = 1; s <= std::max<int>(1, cfg.getNumStates()); ++s)
        state->AddString(std::to_string(s));
    state->SetCurSel(0);
    // A state can be chosen only for a fundamental with MeasMode 2; for the others the selection
    // stays on state 1. OnFundChange keeps the same rule.
    state->EnableWindow(hasFund && fund0.MeasMode == 2 ? TRUE : FALSE);

    const bool single = graphOpts_.getNumPts() == 1;
    CheckDlgButton(IDC_SINGLE, single ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_HISTORICAL, single ? BST_UNCHECKED : BST_CHECKED);

    setupNumericEdit(normalizeEdit_, SMITH_NORMALIZE_DIGITS, SMITH_NORMALIZE_DECIMALS, FALSE);
    normalizeEdit_.SetWindowText(
        StringUtil::formatDouble(graphOpts_.getNormalize(), 0, SMITH_NORMALIZE_DECIMALS));

    FreeRunOpts freeRun;
    // The smallest of the three limits wins: 500 stored points with a free run of 200 samples are
    // shown as 200.
    const int shown = std::min({graphOpts_.getNumPts(), MAX_SHOWN_POINTS, freeRun.getNumSamples()});
    SetDlgItemText(IDC_POINTS, std::to_string(shown));
    char range[32];
    std::snprintf(range, sizeof range, "2-%d", MAX_SHOWN_POINTS);
    SetDlgItemText(IDC_RANGE, range);

    // Filling the edits above can raise EN_CHANGE, whose handler marks the page modified, so the
    // mark is taken off once the controls are set.
    postSetModified(FALSE);
    initialize(TRUE);
    return TRUE;
}

// The position in the combo box is also the index of the fundamental in stdCfg_, as OnInitDialog
// filled it in that order. A new fundamental refills the harmonics; the state goes back to 1
// unless MeasMode is 2, where the chosen state is kept.
void CSmithChartPage::OnFundChange()
{
    auto* fund = item<CComboBox>(IDC_FUND);
    const int sel = fund->GetCurSel();
    if (sel < 0)
        return;
    StdFundamental f;
    if (sel < stdCfg_.getNumFundamentals() && stdCfg_.getFundamental(f, sel)) {
        fillHarmonics(f);
        auto* state = item<CComboBox>(IDC_STATE);
        if (f.MeasMode != 2) {
            state->SetCurSel(0);
            state->EnableWindow(FALSE);
        } else {
            state->EnableWindow(TRUE);
        }
    }
    setModified(TRUE);
}

void CSmithChartPage::OnAdd()
{
    auto* fund = item<CComboBox>(IDC_FUND);
    auto* harm = item<CComboBox>(IDC_HARM);
    auto* state = item<CComboBox>(IDC_STATE);
    const int fundPos = fund->GetCurSel();
    const std::string fundText = fundPos >= 0 ? fund->GetLBText(fundPos) : std::string();
    const std::string harmText = harm->GetCurSel() >= 0 ? harm->GetLBText(harm->GetCurSel()) : std::string();
    // The harmonic is kept counting from zero while the title shows it from one: the text "3"
    // gives index 2. With no selection the empty text converts to 0 and gives -1, which is refused
    // below.
    const int harmIndex = std::atoi(harmText.c_str()) - 1;
    const int stateNum = state->GetCurSel() + 1;
    const uint32_t freq = fundPos >= 0 ? stdCfg_.getFundamentalFreq(fundPos) : 0;
    if (fundPos < 0 || freq == 0 || harmIndex < 0)
        return;
    // For a fundamental shown as F, harmonic 3 and state 1, the title is "Signal F: 3: 1".
    const std::string title = "Signal " + fundText + ": " + harmText + ": " + std::to_string(stateNum);
    if (!offerSubsetTitle(IDC_SUBSETS, title))
        return;
    working_.addSubset(title, 0, SMITH_CHART_QUANTITY, static_cast<int>(freq), harmIndex, stateNum);
}

// The point count is checked before anything is changed, so a refusal there leaves graphOpts_ and
// subsets_ as they were.
BOOL CSmithChartPage::apply()
{
    const long long points = scanInt(GetDlgItemText(IDC_POINTS));
    const bool single = IsDlgButtonChecked(IDC_SINGLE) == BST_CHECKED;
    // A history needs two points; one point is the single-point display, chosen by its button.
    if (!SMITH_CHART_POINTS.holds(points) || (!single && points < 2)) {
        showWarning(graphPointsPageWarning());
        return FALSE;
    }
    FreeRunOpts freeRun;
    if (freeRun.getNumSamples() < points) {
        char text[160];
        std::snprintf(
            text, sizeof text,
            "The number of points (%d) cannot be greater than the free run number of samples(%d). \n",
            static_cast<int>(points), freeRun.getNumSamples());
        showWarning(text);
        // The apply is still refused, but the edit now holds the largest count allowed: 500 typed
        // against 200 samples becomes 200, ready for another try.
        SetDlgItemText(IDC_POINTS, std::to_string(freeRun.getNumSamples()));
        return FALSE;
    }
    // The single-point display is stored as a count of 1 whatever number was typed, though that
    // number still had to pass the checks above.
    graphOpts_.setNumPts(single ? 1 : static_cast<int>(points));
    copySubsets(subsets_, working_);
    double normalize = normalizeEdit_.getDouble();
    if (normalize <= 0.0) {
        normalize = DEFAULT_NORMALIZE;
        normalizeEdit_.SetWindowText(StringUtil::formatDouble(normalize, 0, 3));
    }
    graphOpts_.setNormalize(normalize);
    if (!saveOrWarn(graphOpts_) || !saveOrWarn(subsets_))
        return FALSE;
    return TRUE;
}

// Recovers the fundamental from the title: "Signal F: 3: 1" is cut at the first colon and loses
// its prefix, leaving "F" to compare with the configured frequencies. A title without the prefix
// is compared as it stands. The first matching fundamental decides by its selected harmonics, the
// state is not looked at, and no match means not valid.
bool CSmithChartPage::isSubsetValid(PESubset* p_subset, StdCfgObj& cfg)
{
    if (p_subset == nullptr)
        return false;
    std::string fundText = p_subset->getTitle().substr(0, p_subset->getTitle().find(':'));
    const std::string prefix = "Signal ";
    if (fundText.compare(0, prefix.size(), prefix) == 0)
        fundText.erase(0, prefix.size());
    for (int i = 0; i < cfg.getNumFundamentals(); ++i) {
        if (sameFundText(formatFundFreq(cfg.getFundamentalFreq(i)), fundText)) {
            StdFundamental fund;
            cfg.getFundamental(fund, i);
            return harmonicSelected(fund, p_subset->getHarm());
        }
    }
    return false;
}
