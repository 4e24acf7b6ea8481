// Headroom of one program's acquisition road: the stand-in host in push mode (qtx2host --push-period)
// sends datasets of 48 records at increasing rates, the push-mode scanner takes them off the link and the
// analyzer hands them to a document, until the road falls behind. Two roads:
//   road    the scanner and analyzer into a counting document (no GUI);
//   gui     the same into the program's own capture document with its view showing the time plot
//           (offscreen), the UI thread drawing as the program does: the program starts a free run (against a
//           receiver of its own that measures nothing), and the push-mode scan runs under that capture's
//           number, so that the document's door takes its datasets as the capture's.
// Per rate: delivered (datasets in the document against the host's sequence numbers), host_share (what
// the host produced against the rate asked), cpu (this process's CPU time per wall second, in cores) and,
// with the GUI, the UI thread's longest gap between ticks of a 1 ms timer. A step counts the datasets a
// second that went through: the rate asked times what the host really produced of it (a loaded machine
// slows the host); the highest of the steps in which every dataset reached the document is reported, the
// GUI's also as a share of the road's without the GUI, measured in the same run.
// The whole run lasts about QTX_BENCH_RUN_SECONDS (default 10), shared between the rates.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/net/InetAddress.h"
#include "common/net/Reachability.h"
#include "common/net/Socket.h"
#include "qtx/client/QTXAsyncClient.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/AsyncScanner.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/AcqDocument.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIApp.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"
#include "qtx2host/lib/StandInHost.h"

#include "BenchHost.h"
#include "HeldDatasets.h"
#include "CountingDocument.h"
#include "BenchProgram.h"
#include "FreeRunSetup.h"

namespace {

using benchhost::CountingDocument;
using benchhost::cpuSeconds;
using benchhost::HostProcess;
using benchhost::runSeconds;
using benchhost::sequenceOf;
using Clock = std::chrono::steady_clock;

const std::vector<int> RATES = {1000, 2000, 3000, 5000, 7000, 10000};

// The push-mode road on its own link: scanner (the link's only reader), analyzer, document.
struct PushRoad {
    static void noCallback() {}
    explicit PushRoad(int port)
        : socket(InetAddress::getByName("127.0.0.1"), port),
          rsc(&socket, QTXMngr::FIFO_SIZE, "ClientSock", &PushRoad::noCallback),
          link(&rsc),
          client(&link, QTXMngr::loginIdentity()),
          scanner(&client, &lock)
    {
        link.open();
        scanner.start();
        MCT_Connection params{};
        scanner.getConnParams(params);
        ok = client.connect(params) == e_mcerrSuccess && scanner.init();
    }
    ~PushRoad()
    {
        scanner.shutdown();
        link.close();
        scanner.Thread::stop();
    }
    Socket socket;
    SocketCommRsc rsc;
    QTXCInt link;
    QTXAsyncClient client;
    CriticalSection lock;
    AsyncScanner scanner;
    bool ok = false;
};

struct Step {
    int rate = 0;
    bool measured = false;  // delivered and hostShare were computed from what the document counted
    double delivered = 0;
    double hostShare = 0;
    double cpu = 0;
    double gapMs = 0;
    // Every dataset the host produced reached the document.
    bool whole() const { return measured && delivered >= 0.9999; }
    // Datasets a second that went through (the host may produce less than it is asked under load).
    int reached() const { return static_cast<int>(rate * std::min(hostShare, 1.0) + 0.5); }
};

std::vector<Step> g_road;
std::vector<Step> g_gui;

void printSummary()
{
    const auto best = [](const std::vector<Step>& steps) {
        Step top;
        for (const Step& s : steps)
            if (s.whole() && s.reached() > top.reached())
                top = s;
        return top;
    };
    const Step road = best(g_road);
    const Step gui = best(g_gui);
    char share[64] = "not measured";
    if (road.reached() > 0)
        std::snprintf(share, sizeof share, "%.2f", static_cast<double>(gui.reached()) / road.reached());
    std::printf(
        "headroom: %d datasets/s without the GUI at %.2f core; %d datasets/s with the GUI (%s of the road "
        "without it), longest gap %.1f ms\n",
        road.reached(), road.cpu, gui.reached(), share, gui.gapMs);
}

void prepareProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    benchprogram::useScratchSetup("qtx-headroom");
    FreeRunOpts opts;
    opts.setDisplayDataRate(2);
    opts.setContinuousScan(true);
    opts.save();
    std::atexit(printSummary);
}

void report(const char* road, const Step& s)
{
    if (s.measured)
        std::printf("  %s %5d datasets/s asked: delivered %.4f, host produced %.3f of it, cpu %.2f cores",
                    road, s.rate, s.delivered, s.hostShare, s.cpu);
    else
        std::printf("  %s %5d datasets/s asked: delivered and host's production not measured, cpu %.2f cores",
                    road, s.rate, s.cpu);
    if (s.gapMs > 0)
        std::printf(", longest gap %.1f ms", s.gapMs);
    std::printf(", %d datasets/s went through%s\n", s.reached(), s.whole() ? "" : " (the road fell behind)");
}

void BM_HeadroomRoad(benchmark::State& state)
{
    prepareProcess();
    const double stepSeconds = std::max(0.5, runSeconds() / 2.0 / static_cast<double>(RATES.size()));
    for (auto _ : state) {
        g_road.clear();
        for (int rate : RATES) {
            HostProcess host({"--push-period", std::to_string(1000.0 / rate)});
            if (host.port() <= 0) {
                state.SkipWithError("the host program did not start");
                return;
            }
            PushRoad road(host.port());
            if (!road.ok) {
                state.SkipWithError("the push-mode road did not log in");
                return;
            }
            FreeRunOpts opts;
            opts.setContinuousScan(true);
            CountingDocument doc;
            road.scanner.configStdTracking(opts, benchhost::trackingConfig(true, 2), &doc);
            const double cpu0 = cpuSeconds();
            const auto t0 = Clock::now();
            road.scanner.startScan(CQTXGUIDoc::e_smodeFree);
            std::this_thread::sleep_for(std::chrono::duration<double>(stepSeconds));
            road.scanner.stopScan(2000);
            const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Step s;
            s.rate = rate;
            s.cpu = (cpuSeconds() - cpu0) / wall;
            const uint64_t produced = doc.produced();
            s.measured = produced > 0;
            if (s.measured) {
                s.delivered = static_cast<double>(doc.count()) / static_cast<double>(produced);
                s.hostShare = static_cast<double>(produced) / (wall * rate);
            }
            g_road.push_back(s);
            report("no GUI", s);
            if (!s.whole())
                break;  // the road fell behind
        }
    }
}

void BM_HeadroomGui(benchmark::State& state)
{
    prepareProcess();
    static int argc = 1;
    static char name[] = "ui_headroom_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* const p_qapp = new QApplication(argc, argv);
    (void)p_qapp;
    const double stepSeconds = std::max(0.5, runSeconds() / 2.0 / static_cast<double>(RATES.size()));
    for (auto _ : state) {
        g_gui.clear();
        for (int rate : RATES) {
            HostProcess host({"--push-period", std::to_string(1000.0 / rate)});
            if (host.port() <= 0) {
                state.SkipWithError("the host program did not start");
                return;
            }
            // The program connects to a receiver of its own whose clock stands still, so that its polling
            // scanner runs the capture as a start runs it and hands over nothing itself; Scan > Free Run
            // numbers the capture. The push-mode road's scan is started with that number, as the program's
            // scanner is, and its analyzer hands the datasets over to the document's door with it.
            StandInHostOptions idleOpts;
            idleOpts.port = 0;
            StandInHost idle(idleOpts);
            idle.start();
            idle.useManualClock();
            benchprogram::Program program = benchprogram::startConnectedProgram(idle.port(), true, 2);
            CMainFrame* const p_frame = program.p_frame;
            CQTXGUIDoc* const p_doc = program.p_doc;
            p_frame->ShowWindow(SW_SHOW);
            p_frame->SendMessage(WM_COMMAND, shell_ids::ID_VIEW_TIME_PLOT_TRK, 0);
            qint64 warm = 0;
            benchprogram::pump(500, warm);
            Step s;
            s.rate = rate;
            {
                PushRoad road(host.port());
                if (!road.ok || !QTXMngr::getInstance()->isConnected()) {
                    state.SkipWithError("the program or the push-mode road did not connect");
                    return;
                }
                p_frame->SendMessage(WM_COMMAND, shell_ids::ID_SCAN_FREE_RUN, 0);
                const unsigned run = p_doc->getLiveRun();
                if (!p_doc->isScanning() || run == 0) {
                    state.SkipWithError("the program's free run did not start");
                    return;
                }
                FreeRunOpts opts;
                opts.setContinuousScan(true);
                road.scanner.configStdTracking(opts, benchhost::trackingConfig(true, 2), p_doc);
                const double cpu0 = cpuSeconds();
                const auto t0 = Clock::now();
                road.scanner.startRun(CQTXGUIDoc::e_smodeFree, run);
                qint64 gap = 0;
                benchprogram::pump(static_cast<int>(stepSeconds * 1000), gap);
                road.scanner.stopScan(2000);
                const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
                s.cpu = (cpuSeconds() - cpu0) / wall;
                s.gapMs = static_cast<double>(gap);
                qint64 settle = 0;
                benchprogram::pump(200, settle);
                if (const auto held = benchheld::heldCount(*p_doc->getStdContents())) {
                    s.measured = true;
                    s.delivered = static_cast<double>(held->received) / static_cast<double>(held->produced);
                    s.hostShare = static_cast<double>(held->produced) / (wall * rate);
                }
                p_frame->SendMessage(WM_COMMAND, shell_ids::ID_MODE_STOP, 0);
                benchprogram::pump(200, settle);
            }
            benchprogram::closeProgram(program);
            g_gui.push_back(s);
            report("GUI   ", s);
            if (!s.whole())
                break;
        }
    }
}

BENCHMARK(BM_HeadroomRoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_HeadroomGui)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
