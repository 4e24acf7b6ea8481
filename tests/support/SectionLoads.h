// The load of each section of the program's catalogue of stored values, as the section's owner loads it: what
// the tests of stored values use to see what a record makes of the profile as it stands.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/AppInstanceOpts.h"
#include "qtx2gui/source/regopts/AppOpts.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/LineSecOpts.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"

namespace sectionloads {

// How the program reads the values of one section of the catalogue: `load` loads the section's record as its
// owner loads it, from the profile as it stands, and answers what the record took a bound for (a number
// outside the record's range, a word where a number is kept). A section no record reads through a range has
// no `load`; `unbounded` says what reads it instead.
struct SectionLoad {
    std::function<std::vector<OutOfRange>()> load;
    const char* unbounded = "";
    // For a record that refuses a stored value by a rule of its own, which the program tells when the value is
    // used: the refusal of its last load from the profile as it stands (empty when it took every value).
    std::function<std::string()> refusal = {};
};

// The load of a record of the type `Record`, made ready by `ready` (its section named, its range given)
// and loaded by `load`.
template <class Record>
inline SectionLoad loadOf(std::function<void(Record&)> load, std::function<void(Record&)> ready = {})
{
    return {[load, ready] {
                Record record;
                if (ready)
                    ready(record);
                load(record);
                return record.getOutOfRange();
            },
            ""};
}

template <class Record>
inline SectionLoad loadOf()
{
    return loadOf<Record>([](Record& record) { record.load(); });
}

inline SectionLoad graphLoad(const char* section, const ValueRange* p_points)
{
    return loadOf<GraphOpts>([](GraphOpts& graph) { graph.load(); },
                             [section, p_points](GraphOpts& graph) {
                                 graph.setSection(section);
                                 graph.setPointRange(p_points);
                             });
}

inline SectionLoad seriesLoad(const std::string& section)
{
    return loadOf<PESubsetList>([](PESubsetList& list) { list.load(); },
                                [section](PESubsetList& list) { list.setSection(section.c_str()); });
}

template <class Cfg>
inline SectionLoad configLoad()
{
    return loadOf<ConfigRecord>([](ConfigRecord& record) {
        Cfg cfg;
        record.load(cfg);
    });
}

// The sweep's load: a count that the Sweep page's rule refuses leaves the stored sweep unused, told when sweep
// mode uses it.
inline SectionLoad sweepLoad()
{
    SectionLoad load = loadOf<SweepCfgOpts>();
    load.refusal = [] {
        SweepCfgOpts opts;
        opts.load();
        return opts.getLoadRefusal();
    };
    return load;
}

inline SectionLoad unbounded(const char* why)
{
    return {{}, why};
}

// Every section of the catalogue with the load its owner makes. A section the catalogue gains without a line
// here fails EverySectionOfTheCatalogueIsLoadedAsTheProgramLoadsIt, and each check of the bounds taken.
inline const std::map<std::string, SectionLoad>& sectionLoads()
{
    static const std::map<std::string, SectionLoad> loads = [] {
        std::map<std::string, SectionLoad> all = {
            {AppInstanceOpts::storedValues().name, loadOf<AppInstanceOpts>()},
            // The connection manager reads the tool-link flag alone.
            {AppOpts::storedValues().name, loadOf<AppOpts>([](AppOpts& opts) { opts.loadIsTL(); })},
            {ConnectionOpts::storedValues().name, loadOf<ConnectionOpts>()},
            // Its construction loads it too, as the Free Run page's copy.
            {FreeRunOpts::storedValues().name, loadOf<FreeRunOpts>()},
            {TriggerOpts::storedValues().name, loadOf<TriggerOpts>()},
            {SaveFileOpts::storedValues().name, loadOf<SaveFileOpts>()},
            // The tracking graphs' pages hold the points to their own ranges; the time-domain pages to the plot's.
            {TIME_GRAPH_OPTS_SECTION, graphLoad(TIME_GRAPH_OPTS_SECTION, &TIME_PLOT_POINTS)},
            {SMITH_CHART_OPTS_SECTION, graphLoad(SMITH_CHART_OPTS_SECTION, &SMITH_CHART_POINTS)},
            {TD_MEAS_GRAPH_OPTS_SECTION, graphLoad(TD_MEAS_GRAPH_OPTS_SECTION, nullptr)},
            {TD_TRIG_GRAPH_OPTS_SECTION, graphLoad(TD_TRIG_GRAPH_OPTS_SECTION, nullptr)},
            {LineSecOpts::storedValues().name, loadOf<LineSecOpts>()},
            {RemoteDbgOpts::storedValues().name, loadOf<RemoteDbgOpts>()},
            {PeakLocatorOpts::storedValues().name, loadOf<PeakLocatorOpts>()},
            {SmoothingOpts::storedValues().name, loadOf<SmoothingOpts>()},
            {SweepAvgOpts::storedValues().name, loadOf<SweepAvgOpts>()},
            {SweepCfgOpts::storedValues().name, sweepLoad()},
            {SweepGraphOpts::storedValues().name, loadOf<SweepGraphOpts>()},
            {TdCfgOpts::storedValues().name, loadOf<TdCfgOpts>()},
            {DeeSegmentList::storedValues().name, loadOf<DeeSegmentList>()},
            {STD_CFG_SECTION, configLoad<StdCfgObj>()},
            {AVG_EX_SECTION, configLoad<AvgExObj>()},
            // The transient detection page's configuration, which reads settings of its own too.
            {ARC_CFG_SECTION, configLoad<GUIArcCfgObj>()},
            // The window layer's and the folder picker's sections: read without a range.
            {"MainBarState",
             unbounded("the bar layout's bytes, which the window layer restores as they are")},
            {"Recent File List", unbounded("the recently used files' names")},
            {"FolderHistory", unbounded("the folder picker's folders, texts")},
            {"XFolderDialog",
             unbounded("the folder picker's view, any command, which it reads without a range")},
        };
        // The series of each graph, as its view-option page loads them.
        for (const StoredSection& s : subsetListSections())
            all[s.name] = seriesLoad(s.name);
        return all;
    }();
    return loads;
}

}  // namespace sectionloads
