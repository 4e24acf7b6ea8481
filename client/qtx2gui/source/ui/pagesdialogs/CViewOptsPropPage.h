#pragma once

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

#include <cstdint>
#include <string>

class CNumericEdit;
class PEGraph;
class PESubset;

// "Only 10 subsets can be added.\n Select undesired subsets and click ..." (string table).
inline constexpr UINT IDS_MAX_SUBSETS = 61230;
// The fundamental range message of the time-domain measurement page (string table).
inline constexpr UINT IDS_FUND_OUT_OF_RANGE = 61248;

// The base of the graph view-option pages: a graph options record and the applied list of series,
// each in the registry section the derived page names, and the view's graph that "Customize
// Graph..." opens. The view loads both records before it first draws and reads them back after an
// apply; the page itself reads nothing at construction.
class CViewOptsPropPage : public CMyPropPage {
public:
    static constexpr int IDC_CUSTOMIZE_GRAPH = 1035;

    CViewOptsPropPage(const char* optsSection, const char* subsetsSection, UINT templateId, UINT captionId);

    // Combo position of a units code, and back. The base maps a code to itself and any position
    // to 4 ("Voltage").
    virtual int unitsToIndex(int units);
    virtual int indexToUnits(int index);
    // Empties dest, then adds a capacity-0 copy (title, Units, Fund, Harm, State) of every subset
    // of src in order; a title already added is replaced.
    virtual void copySubsets(PESubsetList& dest, const PESubsetList& src);

    GraphOpts getGraphOpts() const { return GraphOpts(graphOpts_); }
    GraphOpts* getGraphOptsPtr() { return &graphOpts_; }
    PESubsetList* getSubsetList() { return &subsets_; }
    // Both records from the registry (the view does so before it first draws).
    void loadRecords();
    void setGraph(PEGraph* p_graph) { p_graph_ = p_graph; }
    PEGraph* getGraph() const { return p_graph_; }

    // Sets, in this order, whether negatives are allowed, the whole digits and the decimal places.
    static void setupNumericEdit(CNumericEdit& edit, int maxWholeDigits, int maxDecimalPlaces,
                                 BOOL allowNegative);
    // A warning box without owner, captioned with the application's name; every message of the
    // view-option pages goes this way.
    static void showWarning(const std::string& text);

protected:
    // Saves the record; a save the store refuses shows "Unable to save the settings (section %s)."
    // and answers false.
    static bool saveOrWarn(GraphOpts& record);
    static bool saveOrWarn(PESubsetList& record);
    static bool saveOrWarn(TdCfgOpts& record);
    static bool warnSaveFailed(bool saved, const std::string& section);

    // The typed control of the page's dialog (null without one or of another kind).
    template <class T>
    T* item(int id) const
    {
        return dynamic_cast<T*>(GetDlgItem(id));
    }
    // "%d" of a text: leading blanks, a sign, digits; the rest is ignored and no digits read 0. A
    // number beyond the int range comes back beyond it (saturated far outside every page's range),
    // never wrapped into it.
    static long long scanInt(const std::string& text);
    // Offers a series title to the list box: the 10-series message when it holds 10 entries, nothing
    // for a title it holds; else the title is appended, the page set modified and the answer true.
    bool offerSubsetTitle(int listId, const std::string& title);
    // Removes the selected title of the list box from the list box and from working.
    void removeSelectedSubset(int listId, PESubsetList& working);
    // Pages with a "Customize Graph..." button enable it on WM_SHOWWINDOW while a graph is set.
    void handleCustomizeButton();

    PESubsetList subsets_;
    GraphOpts graphOpts_;
    PEGraph* p_graph_ = nullptr;
};

// The pages of the tracking view options: they offer the fundamentals, harmonics and states of a
// private copy of the capture's tracking configuration.
class CStdViewOptsPropPage : public CViewOptsPropPage {
public:
    using CViewOptsPropPage::CViewOptsPropPage;

    // Drops every applied series that has no meaning under cfg (rewriting the subsets section
    // when one was dropped), then keeps a copy of cfg.
    virtual void setStdCfg(const StdCfgObj& cfg);
    // Whether the subset still has a meaning under cfg; the base answers true.
    virtual bool isSubsetValid(PESubset* p_subset, StdCfgObj& cfg);
    // Hz as MHz with 1 to 6 decimals in the user's decimal symbol (13560000 reads "13.56").
    virtual std::string formatFundFreq(uint32_t freqHz);

    StdCfgObj& getStdCfg() { return stdCfg_; }

protected:
    // Whether HarmSel of the fundamental selects harmonic index harm (0 is the fundamental); an
    // index outside 0..4 selects nothing.
    static bool harmonicSelected(const StdFundamental& fund, int harm);

    StdCfgObj stdCfg_;
};

// The pages of the time-domain view options: they edit the time-domain configuration record.
class CTdViewOptsPropPage : public CViewOptsPropPage {
public:
    using CViewOptsPropPage::CViewOptsPropPage;

    // As setStdCfg, with a fresh copy of opts' configuration for each subset checked.
    virtual void setTdCfgOpts(const TdCfgOpts& opts);
    virtual bool isSubsetValid(PESubset* p_subset, TdCfgObj& cfg);
    virtual std::string formatFundFreq(uint32_t freqHz);

    TdCfgOpts* getTdCfgOpts() { return &tdCfgOpts_; }

    // Gives a configuration without a fundamental the default one (13.56 MHz, thresholds 100 and
    // 50, settling 0, expire 1000000, hold-off 0), so that the pages always edit fundamental 0.
    static void ensureFundamental(TdCfgObj& cfg);

protected:
    TdCfgOpts tdCfgOpts_;
};

// Fundamental texts compare equal when they differ only in the decimal symbol (".", "," or the
// user's): series titles are stored with the symbol of the locale they were made in.
bool sameFundText(const std::string& a, const std::string& b);
// The first token of a title split at colons and blanks.
std::string firstTitleToken(const std::string& title);
