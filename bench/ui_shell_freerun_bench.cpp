// The whole road of a free run, offscreen: the stand-in host as a separate process, the program's
// application, main frame, document and data view in this process, a free run at the 2 ms data rate with
// 5 and with 48 records a dataset, shown in the table and then in the time plot. Reported per run:
//   delivered   datasets that reached the document against those the host produced (its sequence numbers
//               from the first to the last dataset held; the aim is 1.0: none lost);
//   host_rate_share  what the host produced against the 2 ms data rate it was asked for (asked_per_s), from
//               the first dataset that reached the document (first_dataset_ms after Start) to the stop;
//   drawn       datasets the view drew (table draws and time-plot points) against the same count;
//   cpu_share   the program's CPU time per wall second as a share of one core (aim: under 0.1);
//   stall_ms    the GUI thread's longest gap between two ticks of a 1 ms timer;
//   table_draw_ms_mean, table_draw_ms_max  one draw of the table (the newest dataset) into an image, wall
//               time; table_draw_cpu_ms_mean the same draw's own CPU time (a loaded machine adds the rest).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/net/Reachability.h"
#include "qtx/source/StdCfgAttr.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIApp.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

#include "BenchHost.h"
#include "BenchProgram.h"
#include "FreeRunSetup.h"
#include "HeldDatasets.h"
#include "support/ImageDC.h"
#include "support/ShellPeer.h"

namespace {

using benchhost::cpuSeconds;
using benchhost::HostProcess;
using benchhost::sequenceOf;

constexpr int DATA_RATE_MS = 2;
constexpr int RUN_MS = 3000;

// The host's own period between the first and the last dataset held (their acquisition times), in ms.
double hostPeriodMs(StdDocContents& contents)
{
    const int n = contents.getNumDatasets();
    StdDataset first(255);
    StdDataset last(255);
    if (n < 2 || contents.getDataset(first, 0) != 1 || contents.getDataset(last, n - 1) != 1 ||
        sequenceOf(last) <= sequenceOf(first))
        return 0;
    const TimeVal a = first.getTimeVal();
    const TimeVal b = last.getTimeVal();
    const double us =
        (static_cast<double>(b.tv_sec) - a.tv_sec) * 1e6 + (static_cast<double>(b.tv_usec) - a.tv_usec);
    return us / 1000.0 / static_cast<double>(sequenceOf(last) - sequenceOf(first));
}

// The calling thread's CPU time: a draw's own cost, without the time the machine kept the thread waiting.
double threadCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_FreeRunRoad(benchmark::State& state)
{
    const bool large = state.range(0) != 0;
    static int argc = 1;
    static char name[] = "ui_shell_freerun_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Kept to the process's end: the platform's objects go with the process, not with the statics.
    static QApplication* const p_qapp = new QApplication(argc, argv);
    (void)p_qapp;
    benchprogram::useScratchSetup("qtx-bench");

    HostProcess host;
    if (host.port() <= 0) {
        state.SkipWithError("the stand-in host did not start");
        return;
    }
    benchprogram::Program program = benchprogram::startConnectedProgram(host.port(), large, DATA_RATE_MS);
    CMainFrame* const p_frame = program.p_frame;
    CQTXGUIDoc* const p_doc = program.p_doc;
    auto* p_view = dynamic_cast<CQTXGUIView*>(p_doc->GetViews().front());
    StdCfgObj cfg;
    p_doc->getStdContents()->getStdCfg(cfg);
    state.counters["records"] = cfg.getNumTones();

    // The first show and paint of the windows and the connection's follow-up messages are not the road.
    p_frame->ShowWindow(SW_SHOW);
    qint64 warmGap = 0;
    benchprogram::pump(1000, warmGap);

    // Left out when the document's contents gave no count of what the host produced.
    std::optional<double> delivered;
    std::optional<double> drawn;
    double cpuShare = 0;
    double stall = 0;
    for (auto _ : state) {
        qint64 gap = 0;
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QElapsedTimer startTimer;
        startTimer.start();
        p_frame->SendMessage(WM_COMMAND, shell_ids::ID_MODE_START, 0);
        // The host's rate counts from the first dataset that reached the document: the connection's
        // start-up before it is not the host's production.
        qint64 firstSeenMs = -1;
        QTimer watcher;
        watcher.setInterval(1);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (firstSeenMs < 0 && p_doc->getStdContents()->getNumSamples() > 0)
                firstSeenMs = wall.elapsed();
        });
        watcher.start();
        state.counters["start_ms"] = static_cast<double>(startTimer.elapsed());
        // Table: every refresh draws the newest dataset.
        int tableDraws = 0;
        QTimer drawer;
        drawer.setInterval(100);
        double drawMsSum = 0;
        double drawMsMax = 0;
        double drawCpuMsSum = 0;
        QObject::connect(&drawer, &QTimer::timeout, [&] {
            ImageDC dc(1200, 400);
            QElapsedTimer drawTimer;
            drawTimer.start();
            const double cpuBefore = threadCpuMs();
            p_view->OnDraw(&dc);
            drawCpuMsSum += threadCpuMs() - cpuBefore;
            const double ms = static_cast<double>(drawTimer.nsecsElapsed()) / 1e6;
            drawMsSum += ms;
            drawMsMax = std::max(drawMsMax, ms);
            ++tableDraws;
        });
        drawer.start();
        benchprogram::pump(RUN_MS / 2, gap);
        drawer.stop();
        state.counters["table_stall_ms"] = static_cast<double>(gap);
        state.counters["table_draw_ms_mean"] = tableDraws > 0 ? drawMsSum / tableDraws : 0;
        state.counters["table_draw_ms_max"] = drawMsMax;
        state.counters["table_draw_cpu_ms_mean"] = tableDraws > 0 ? drawCpuMsSum / tableDraws : 0;
        const uint32_t atSwitch = p_doc->getStdContents()->getNumSamples();
        QElapsedTimer switchTimer;
        switchTimer.start();
        p_frame->SendMessage(WM_COMMAND, shell_ids::ID_VIEW_TIME_PLOT_TRK, 0);
        state.counters["plot_switch_ms"] = static_cast<double>(switchTimer.elapsed());
        qint64 plotGap = 0;
        benchprogram::pump(RUN_MS / 2, plotGap);
        state.counters["plot_stall_ms"] = static_cast<double>(plotGap);
        gap = std::max(gap, plotGap);
        const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
        const double cpu = cpuSeconds() - cpu0;
        p_frame->SendMessage(WM_COMMAND, shell_ids::ID_MODE_STOP, 0);
        const double producing =
            seconds - (firstSeenMs > 0 ? static_cast<double>(firstSeenMs) / 1000.0 : 0.0);
        const double atDataRate = producing * 1000.0 / DATA_RATE_MS;
        state.counters["asked_per_s"] = 1000.0 / DATA_RATE_MS;
        state.counters["host_period_ms"] = hostPeriodMs(*p_doc->getStdContents());
        state.counters["first_dataset_ms"] = static_cast<double>(firstSeenMs);
        const auto held = benchheld::heldCount(*p_doc->getStdContents());
        auto* p_plot = static_cast<PETimeGraph*>(ShellPeer::graph(*p_view, CQTXGUIView::e_graphStdTime));
        const int plotted = p_plot != nullptr ? p_plot->getStartIndex() : 0;
        if (held) {
            const double produced = static_cast<double>(held->produced);
            state.counters["host_rate_share"] = produced / atDataRate;
            delivered = static_cast<double>(held->received) / produced;
            // The table shows the newest dataset at each draw: every dataset up to the switch counts as shown
            // when the table kept drawing; the time plot counts the datasets it took in.
            drawn = static_cast<double>(
                        (tableDraws > 0 ? atSwitch : 0) +
                        (plotted > static_cast<int>(atSwitch) ? plotted - static_cast<int>(atSwitch) : 0)) /
                    produced;
        }
        cpuShare = cpu / seconds;
        stall = static_cast<double>(gap);
        p_frame->SendMessage(WM_COMMAND, shell_ids::ID_VIEW_TABLE_TRK, 0);
    }
    if (delivered)
        state.counters["delivered"] = *delivered;
    if (drawn)
        state.counters["drawn"] = *drawn;
    state.counters["cpu_share"] = cpuShare;
    state.counters["stall_ms"] = stall;

    benchprogram::closeProgram(program);
}

BENCHMARK(BM_FreeRunRoad)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"large"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
