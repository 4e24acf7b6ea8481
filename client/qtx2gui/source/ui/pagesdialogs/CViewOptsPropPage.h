#pragma once

#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

class PEGraph;

// The base of the graph view-option pages: a graph options record and the applied subset list, each in
// the registry section the derived page names, and the view's graph (not owned). No controls yet.
class CViewOptsPropPage : public CMyPropPage {
public:
    CViewOptsPropPage(const char* optsSection, const char* subsetsSection, UINT templateId, UINT captionId);

    GraphOpts getGraphOpts() const { return GraphOpts(graphOpts_); }
    GraphOpts* getGraphOptsPtr() { return &graphOpts_; }
    PESubsetList* getSubsetList() { return &subsets_; }
    void setGraph(PEGraph* p_graph) { p_graph_ = p_graph; }
    PEGraph* getGraph() const { return p_graph_; }
    // Both records from the registry.
    void loadRecords();

private:
    PESubsetList subsets_;
    GraphOpts graphOpts_;
    PEGraph* p_graph_ = nullptr;
};
