// The measuring seam of the eight-programs benchmark, built into qtx2gui_bench only (the program the
// benchmark runs; the shipped qtx2gui never holds it). Only when the environment variable
// QTX2GUI_BENCH_SEAM names a path prefix (the benchmark sets it) does the program read one command per
// line from the pipe "<prefix>.in" and answer on the pipe "<prefix>.out":
//   connect, start, table, plot, stop   the menu commands (Connection > Open, Mode > Start, View > Table,
//                                       View > Time Plot, Mode > Stop)
//   phase                               restarts the timer-gap figures
//   report                              one line "report slot=... received=... produced=... gap_max_ms=...
//                                       gap_p99_ms=... cpu_s=... rss_kb=..." (received and produced only
//                                       when the document's contents gave one consistent view of them)
//   quit                                ends the program at once, without saving
// The gap figures are the gaps between the ticks of a 1 ms timer on the UI thread. Without the
// variable nothing is opened and nothing runs.
#pragma once

class CMainFrame;

namespace bench_seam {

// The environment variable naming the seam's path prefix.
inline constexpr const char* ENV_NAME = "QTX2GUI_BENCH_SEAM";

// Opens the seam for this frame when the variable is set; UI thread.
void attachIfAsked(CMainFrame* p_frame);

}  // namespace bench_seam
