// What the tests read of the capture window's own state: of its document, its main window and its data view.
#pragma once

#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/CaptureSaver.h"
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

struct ShellPeer {
    // The capture was stopped and its scan-stopped event has not been handled yet.
    static bool isStopped(const CQTXGUIDoc& doc) { return doc.stopped_; }
    // The counter of the file the document's next save of its own files writes.
    static int fileCounter(const CQTXGUIDoc& doc) { return doc.p_saver_->runFile({}, {}, {}).counter; }
    // What the window lost, per kind and run.
    static LossLedger& ledger(CQTXGUIDoc& doc) { return *doc.p_ledger_; }
    // The main window's connection state.
    static bool isConnected(const CMainFrame& frame) { return frame.connected_; }
    // The view's graph of this type (CQTXGUIView::GraphType); null for the table and for a type out of range.
    static PEGraph* graph(const CQTXGUIView& view, int type)
    {
        return type > 0 && type < CQTXGUIView::NUM_GRAPHS ? view.p_graphs_[type] : nullptr;
    }
};
