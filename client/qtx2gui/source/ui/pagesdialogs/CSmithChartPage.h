#pragma once

#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"

// The Smith chart page of the tracking view options (dialog 158, sections "SmithChartOpts" and
// "SmithChartSS"): up to ten impedance signals, history or single point, the points kept (at most
// the free-run sample count) and the reference impedance. NumPts 1 is the single-point display.
class CSmithChartPage : public CStdViewOptsPropPage {
public:
    static constexpr UINT IDD = 158;
    static constexpr int MAX_SHOWN_POINTS = 10000;
    static constexpr int MAX_POINTS = GRAPH_MAX_POINTS;

    CSmithChartPage();

    bool isSubsetValid(PESubset* p_subset, StdCfgObj& cfg) override;
    BOOL apply() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    void OnFundChange();
    void OnAdd();
    void fillHarmonics(const StdFundamental& fund);

    PESubsetList working_;
    CNumericEdit normalizeEdit_;
};
