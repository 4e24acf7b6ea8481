// The mode and graph that the capture windows and views of a test program start in. LastModes.cpp, linked into a
// test program, holds for that whole program the mode of the acquisition chosen last in any window and the
// tracking graph shown last in any view, which a new window and a new view take.
#pragma once

namespace lastmodes {

// As if the acquisition chosen last had been `mode` (a CQTXGUIDoc::ScanMode).
void setScanMode(int mode);
// As if the tracking graph shown last had been `type` (CQTXGUIView::e_graph...); and the one shown last.
void setGraphType(int type);
int graphType();

}  // namespace lastmodes
