/*
 * Lets the user assemble the list of plotted series and choose how many points the plot keeps. The
 * combos are filled from stdCfg_; adding and removing work on working_ and the visible list, while
 * subsets_ stays unchanged until apply. A series title begins with the fundamental's formatted
 * frequency, and isSubsetValid finds the fundamental again by that text, so OnAdd and the check
 * depend on the same formatting. Positions in the quantity combo and unit codes are converted by
 * unitsToIndex and indexToUnits.
 */
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/graph/QuantityNames.h"
#include "qtx2gui/source/ui/UserMessages.h"

#include "ui_TimePage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

QTX_DIALOG_TEMPLATE(CTimePage::IDD, Ui::TimePage)

namespace {
constexpr int IDC_FUND = 1027;
constexpr int IDC_HARM = 1028;
constexpr int IDC_QUANTITY = 1029;
constexpr int IDC_ADD = 1031;
constexpr int IDC_REMOVE = 1032;
constexpr int IDC_SUBSETS = 1033;
constexpr int IDC_POINTS = 1034;
constexpr int IDC_STATE = 1334;
constexpr int IDC_RANGE = 1416;
}  // namespace

CTimePage::CTimePage() : CStdViewOptsPropPage(TIME_GRAPH_OPTS_SECTION, "TimeGraphSS", IDD, 0)
{
    graphOpts_.setPointRange(&TIME_PLOT_POINTS);
    handleCustomizeButton();
    onCommand(IDC_ADD, [this] { OnAdd(); });
    onCommand(IDC_REMOVE, [this] { removeSelectedSubset(IDC_SUBSETS, working_); });
    // The harmonics on offer and the use of the state combo depend on the fundamental, so both are
    // worked out again when it changes.
    onControl(IDC_FUND, CBN_SELCHANGE, [this] {
        setModified(TRUE);
        if (auto* fund = item<CComboBox>(IDC_FUND))
            fillHarmonicsAndStates(fund->GetCurSel());
    });
    for (int id : {IDC_HARM, IDC_QUANTITY, IDC_STATE})
        onControl(static_cast<UINT>(id), CBN_SELCHANGE, [this] { setModified(TRUE); });
    onControl(IDC_POINTS, EN_CHANGE, [this] { setModified(TRUE); });
}

// The quantity combo lists the codes in ascending order without gaps, so a position is the code
// minus the first one. A code outside the range selects position 1.
int CTimePage::unitsToIndex(int units)
{
    return units >= TIME_PLOT_FIRST_QUANTITY && units <= TIME_PLOT_LAST_QUANTITY
               ? units - TIME_PLOT_FIRST_QUANTITY
               : 1;
}

// Reverses unitsToIndex within the range. No selection (-1) or a position past the end gives code
// 4, the same code OnInitDialog starts from when there are no series.
int CTimePage::indexToUnits(int index)
{
    return index >= 0 && index <= TIME_PLOT_LAST_QUANTITY - TIME_PLOT_FIRST_QUANTITY
               ? index + TIME_PLOT_FIRST_QUANTITY
               : 4;
}

void CTimePage::DoDataExchange(CDataExchange* dx)
{
    CStdViewOptsPropPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_POINTS, pointsEdit_);
}

BOOL CTimePage::OnInitDialog()
{
    CStdViewOptsPropPage::OnInitDialog();
    setModified(FALSE);
    auto* fund = item<CComboBox>(IDC_FUND);
    auto* quantity = item<CComboBox>(IDC_QUANTITY);
    auto* state = item<CComboBox>(IDC_STATE);
    auto* list = item<CListBox>(IDC_SUBSETS);

    fund->ResetContent();
    for (int i = 0; i < stdCfg_.getNumFundamentals(); ++i)
        fund->AddString(formatFundFreq(stdCfg_.getFundamentalFreq(i)));
    fund->SetCurSel(0);
    // The state list is filled further down, so this call settles the harmonics and whether the
    // state combo is enabled; the state itself is selected after the list is filled.
    fillHarmonicsAndStates(0);

    quantity->ResetContent();
    for (int code = TIME_PLOT_FIRST_QUANTITY; code <= TIME_PLOT_LAST_QUANTITY; ++code)
        quantity->AddString(QUANTITY_TITLES[code]);

    int units = 4;
    list->ResetContent();
    for (int i = 0; i < subsets_.getNumSubsets(); ++i) {
        list->AddString(subsets_.getSubset(i)->getTitle());
        // After the loop this holds the quantity of the last series, which is then preselected in
        // the combo.
        units = subsets_.getSubset(i)->getUnits();
    }

    state->ResetContent();
    // At least one state is listed, even when the configuration reports none, so that OnAdd has a
    // state number to record.
    for (int s = 1; s <= std::max<int>(1, stdCfg_.getNumStates()); ++s)
        state->AddString(std::to_string(s));
    state->SetCurSel(0);

    copySubsets(working_, subsets_);
    quantity->SetCurSel(unitsToIndex(units));

    setupNumericEdit(pointsEdit_, 5, 0, FALSE);
    // A stored count above 19999 appears as MAX_POINTS; the record keeps its own value until
    // apply.
    const int points = graphOpts_.getNumPts() > 19999 ? MAX_POINTS : graphOpts_.getNumPts();
    pointsEdit_.SetWindowText(std::to_string(points));
    char range[32];
    std::snprintf(range, sizeof range, "2-%d", MAX_POINTS);
    SetDlgItemText(IDC_RANGE, range);
    pointsEdit_.EnableWindow(TRUE);

    postSetModified(FALSE);
    initialize(TRUE);
    return TRUE;
}

void CTimePage::fillHarmonicsAndStates(int f)
{
    auto* harm = item<CComboBox>(IDC_HARM);
    auto* state = item<CComboBox>(IDC_STATE);
    if (harm == nullptr || state == nullptr)
        return;
    harm->ResetContent();
    StdFundamental fund;
    const bool exists = f >= 0 && stdCfg_.getFundamental(fund, f) && f < stdCfg_.getNumFundamentals();
    if (f >= 0 && f < stdCfg_.getNumFundamentals()) {
        // The first harmonic is offered whatever HarmSel says. Bit k stands for harmonic k + 1: a
        // HarmSel of 6 has bits 1 and 2 set and gives the list 1, 2, 3.
        harm->AddString("1");
        if (exists)
            for (int k = 1; k <= 4; ++k)
                if ((fund.HarmSel & (1u << k)) != 0)
                    harm->AddString(std::to_string(k + 1));
        harm->SetCurSel(0);
    }
    // Without a fundamental there is no multi-level mode to offer states for.
    if (exists && fund.MeasMode == 2) {
        state->EnableWindow(TRUE);
    } else {
        // The first state is selected before the combo is disabled, so OnAdd records state 1 for
        // such a fundamental.
        state->SetCurSel(0);
        state->EnableWindow(FALSE);
    }
}

void CTimePage::OnAdd()
{
    auto* fund = item<CComboBox>(IDC_FUND);
    auto* harm = item<CComboBox>(IDC_HARM);
    auto* quantity = item<CComboBox>(IDC_QUANTITY);
    auto* state = item<CComboBox>(IDC_STATE);
    const int fundPos = fund->GetCurSel();
    const std::string fundText = fundPos >= 0 ? fund->GetLBText(fundPos) : std::string();
    const std::string harmText = harm->GetCurSel() >= 0 ? harm->GetLBText(harm->GetCurSel()) : std::string();
    // The text counts harmonics from 1, the series from 0: "3" is stored as 2. Without a selection
    // the text is empty, atoi gives 0 and the index becomes -1, which the test below turns away.
    const int harmIndex = std::atoi(harmText.c_str()) - 1;
    const int quantityPos = quantity->GetCurSel();
    const std::string quantityText = quantityPos >= 0 ? quantity->GetLBText(quantityPos) : std::string();
    const int stateNum = state->GetCurSel() + 1;
    const uint32_t freq = fundPos >= 0 ? stdCfg_.getFundamentalFreq(fundPos) : 0;
    if (fundPos < 0 || freq == 0 || harmIndex < 0 || quantityPos < 0)
        return;
    const std::string title =
        fundText + ": " + harmText + ": " + std::to_string(stateNum) + ": " + quantityText;
    // The title goes to the visible list first, and working_ receives the series only when it was
    // accepted there, so the two stay in step.
    if (!offerSubsetTitle(IDC_SUBSETS, title))
        return;
    working_.addSubset(title, 0, indexToUnits(quantityPos), static_cast<int>(freq), harmIndex, stateNum);
}

BOOL CTimePage::apply()
{
    // The count is checked before anything is changed, so a refusal leaves both the options and
    // the applied series as they were.
    const long long points = scanInt(pointsEdit_.GetWindowText());
    if (const std::string refusal = TIME_PLOT_POINTS.refusal(points); !refusal.empty()) {
        showWarning(refusal);
        return FALSE;
    }
    graphOpts_.setNumPts(static_cast<int>(points));
    copySubsets(subsets_, working_);
    if (!saveOrWarn(graphOpts_) || !saveOrWarn(subsets_))
        return FALSE;
    return TRUE;
}

// Compares the first part of the title, not the series' numeric frequency, with the formatted
// frequencies of cfg. The first fundamental that matches decides by its harmonics, and without a
// match the series is invalid.
bool CTimePage::isSubsetValid(PESubset* p_subset, StdCfgObj& cfg)
{
    if (p_subset == nullptr)
        return false;
    const std::string fundText = firstTitleToken(p_subset->getTitle());
    for (int i = 0; i < cfg.getNumFundamentals(); ++i) {
        // A series for state 3 is invalid in a configuration with two states, whichever
        // fundamental it names.
        if (cfg.getNumStates() < p_subset->getState())
            return false;
        if (sameFundText(formatFundFreq(cfg.getFundamentalFreq(i)), fundText)) {
            StdFundamental fund;
            cfg.getFundamental(fund, i);
            return harmonicSelected(fund, p_subset->getHarm());
        }
    }
    return false;
}
