// The status bar's immediate repaints, counted. StatusBarRepaints.cpp, linked into a test program, defines the
// repaint that a pane's text change asks for, for that whole program: the same repaint, counted.
#pragma once

namespace statusbarrepaints {

// How many immediate repaints the status bars of this program have asked for so far.
int count();

}  // namespace statusbarrepaints
