#pragma once

#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"

// The time plot page of the tracking view options (dialog 135, sections "TimeGraphOpts" and
// "TimeGraphSS"): up to ten series, each a fundamental, harmonic, state and quantity, and the
// number of points the plot keeps. Add and Remove edit a working list; apply copies it into the
// applied list and stores both records.
class CTimePage : public CStdViewOptsPropPage {
public:
    static constexpr UINT IDD = 135;
    static constexpr int MAX_POINTS = GRAPH_MAX_POINTS;

    CTimePage();

    int unitsToIndex(int units) override;
    int indexToUnits(int index) override;
    bool isSubsetValid(PESubset* p_subset, StdCfgObj& cfg) override;
    BOOL apply() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    void fillHarmonicsAndStates(int fund);
    void OnAdd();

    PESubsetList working_;
    CNumericEdit pointsEdit_;
};
