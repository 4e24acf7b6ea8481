#pragma once

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropPage.h"

class PEGraph;

// The four small pages of the spectral search sheet. Each edits its record by value; apply copies the
// controls into the record and the sheet saves it.

// "Averaging" (template 185): averaging of successive sweeps.
class CSweepAvgPage : public CSweepPropPage {
public:
    static constexpr UINT IDD = 185;
    enum { IDC_ENABLE = 1109, IDC_NUM_SWEEPS = 1260 };

    CSweepAvgPage();
    SweepAvgOpts* getSweepAvgOpts() { return &opts_; }

    CWnd* validate() override;
    BOOL apply() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    SweepAvgOpts opts_;
    CNumericEdit numSweeps_{-SWEEPS_TO_AVERAGE_DIGITS, 0};
};

// "Smoothing" (template 190): smoothing of the displayed sweep.
class CSmoothingPage : public CSweepPropPage {
public:
    static constexpr UINT IDD = 190;
    enum { IDC_ENABLE = 1110, IDC_WIN_SIZE = 1113, IDC_PASSES = 1114 };

    CSmoothingPage();
    SmoothingOpts* getSmoothingOpts() { return &opts_; }

    BOOL apply() override;

protected:
    BOOL OnInitDialog() override;

private:
    void enableCombos();

    SmoothingOpts opts_;
};

// "Peak Locator" (template 186): how many peaks are located and above which threshold.
class CPeakLocatorPage : public CSweepPropPage {
public:
    static constexpr UINT IDD = 186;
    enum { IDC_NUM_PEAKS = 1255, IDC_THRESHOLD = 1256 };

    CPeakLocatorPage();
    PeakLocatorOpts* getPeakLocatorOpts() { return &opts_; }

    BOOL apply() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    PeakLocatorOpts opts_;
    CNumericEdit numPeaks_{-PEAK_COUNT_DIGITS, 0};
    CNumericEdit threshold_{PEAK_THRESHOLD_DIGITS, PEAK_THRESHOLD_DECIMALS};
};

// The display-unit codes of the Graph Options list, in list order (Voltage 4 to Power (dBm) 9).
int sweepGraphUnitCode(int listIndex);
// The list entry of a unit code; the first entry for a code that is not listed.
int sweepGraphUnitIndex(int unitCode);

// "Graph Options" (template 138): display units and peak annotation of the sweep graph. The data view
// gives the page its sweep graph (not owned) for Customize Graph...; the page forgets it when its window
// goes, and the view clears it before it deletes or replaces that graph.
class CSweepGraphPage : public CSweepPropPage {
public:
    static constexpr UINT IDD = 138;
    static constexpr int NUM_UNIT_ENTRIES = SWEEP_LAST_DISP_UNITS - SWEEP_FIRST_DISP_UNITS + 1;
    enum { IDC_UNITS = 1054, IDC_ANNOTATE_PEAKS = 1258, IDC_ANNOTATE_STDCFG = 1259, IDC_CUSTOMIZE = 1079 };

    CSweepGraphPage();
    SweepGraphOpts* getSweepGraphOpts() { return &opts_; }
    void setGraph(PEGraph* p_graph);
    PEGraph* getGraph() const { return p_graph_; }

    BOOL apply() override;
    BOOL OnSetActive() override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;

private:
    SweepGraphOpts opts_;
    PEGraph* p_graph_ = nullptr;
};
