// Eight programs at once, as on a tool with one receiver per generator: eight stand-in hosts and eight
// qtx2gui_bench processes (the program with the benchmark's seam) under one X server (the display when
// there is one, else an Xvfb of its own, else the offscreen platform), each holding its own instance slot and running a free run at the 2 ms data rate
// with 48 records a dataset (three fundamentals, four harmonics, four pulse states): the table shown for
// the first half of the run, the time plot for the second. Each program is driven and measured through
// its benchmark seam (seam/BenchSeam.h). Reported per program and in total:
//   delivered   datasets that reached the document against the host's sequence numbers (aim 1.0);
//   gap         the UI thread's longest gap and 99th percentile between ticks of a 1 ms timer, per phase
//               (aims: under 16 ms and under 4 ms);
//   cpu         the eight programs' CPU time per wall second, in cores (aim: under 1.5 together);
//   rss         resident memory one second after the start and at the end, and its growth per minute
//               (what grows is the document's own data).
// The run lasts QTX_BENCH_RUN_SECONDS (default 10; 60 by hand).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/Persistent.h"

#include "BenchHost.h"
#include "FreeRunSetup.h"

#ifndef QTX2HOST_PATH
#error "QTX2HOST_PATH names the stand-in host program"
#endif
#ifndef QTX2GUI_PATH
#error "QTX2GUI_PATH names the program"
#endif

namespace {

using benchhost::runSeconds;

constexpr int PROGRAMS = 8;
constexpr int DATA_RATE_MS = 2;

using Clock = std::chrono::steady_clock;

// A child process with its standard output on a pipe (or dropped).
struct Child {
    pid_t pid = -1;
    FILE* p_out = nullptr;

    void end()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (p_out != nullptr) {
            std::fclose(p_out);
            p_out = nullptr;
        }
    }
};

Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, bool keepOutput)
{
    int out[2] = {-1, -1};
    if (keepOutput && ::pipe(out) != 0)
        return {};
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        for (const std::string& e : env)
            ::putenv(const_cast<char*>(e.c_str()));
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(keepOutput ? out[1] : devnull, 1);
        ::dup2(devnull, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (keepOutput) {
        ::close(out[1]);
        c.p_out = ::fdopen(out[0], "r");
    }
    return c;
}

// One program's seam: commands in, answers out.
struct Seam {
    int in = -1;
    int out = -1;
    std::string pending;

    bool send(const std::string& cmd) const
    {
        const std::string line = cmd + "\n";
        return ::write(in, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }
    // The next answer line; empty after timeoutMs.
    std::string next(int timeoutMs)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t eol = pending.find('\n');
            if (eol != std::string::npos) {
                std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return {};
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) > 0) {
                char buf[512];
                const ssize_t n = ::read(out, buf, sizeof(buf));
                if (n > 0)
                    pending.append(buf, static_cast<size_t>(n));
            }
        }
    }
};

// "key=value" fields of a report line.
std::map<std::string, double> fields(const std::string& line)
{
    std::map<std::string, double> out;
    size_t at = 0;
    while ((at = line.find('=', at)) != std::string::npos) {
        size_t key = line.rfind(' ', at);
        key = key == std::string::npos ? 0 : key + 1;
        out[line.substr(key, at - key)] = std::atof(line.c_str() + at + 1);
        ++at;
    }
    return out;
}

// The display the programs use: the environment's, an Xvfb of our own, or the offscreen platform.
struct Display {
    Child xvfb;
    std::vector<std::string> env;
    std::string what;

    bool open()
    {
        if (const char* p_display = std::getenv("DISPLAY"); p_display != nullptr && *p_display != '\0') {
            env = {std::string("DISPLAY=") + p_display, "QT_QPA_PLATFORM=xcb"};
            what = std::string("X server ") + p_display;
            return true;
        }
        for (const char* p_dir : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
            if (::access(p_dir, X_OK) != 0)
                continue;
            const int number = 90 + ::getpid() % 100;
            const std::string name = ":" + std::to_string(number);
            xvfb = spawn({p_dir, name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, false);
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            for (int i = 0; i < 50 && ::access(socket.c_str(), F_OK) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (::access(socket.c_str(), F_OK) == 0) {
                env = {"DISPLAY=" + name, "QT_QPA_PLATFORM=xcb"};
                what = "Xvfb " + name;
                return true;
            }
            xvfb.end();
        }
        env = {"QT_QPA_PLATFORM=offscreen"};
        what = "offscreen platform";
        return true;
    }
};

// 13.56, 2 and 27 MHz with harmonics 1 to 4 each, measured in 4 pulse states: 48 records.
void seedSlot(int slot, int port)
{
    setInstanceNum(slot);
    benchhost::seedFreeRun(port, true, DATA_RATE_MS);
}

// A figure is computed from what was measured, or left empty and not printed as a number.
using Figure = std::optional<double>;

struct Figures {
    Figure delivered;
    Figure gapMax[2];
    Figure gapP99[2];
    Figure cpu;
    Figure rssStartMb;
    Figure rssEndMb;
    Figure rssGrowthMbMin;
    Figure hostShare;
    Figure docGrowthMbMin;
    Figure uiRunMsPerS;  // the UI thread on a CPU, ms per second
    Figure uiWaitMsPerS;  // the UI thread runnable but waiting for a CPU, ms per second
};

// The field of a report, if it gave it.
Figure field(const std::map<std::string, double>& report, const char* key)
{
    const auto it = report.find(key);
    return it == report.end() ? Figure() : Figure(it->second);
}

std::string shown(const Figure& figure, const char* format)
{
    if (!figure)
        return "(not measured)";
    char text[64];
    std::snprintf(text, sizeof(text), format, *figure);
    return text;
}

std::string g_summary;

void printSummary()
{
    if (!g_summary.empty())
        std::printf("%s\n", g_summary.c_str());
}

void BM_EightPrograms(benchmark::State& state)
{
    const int seconds = runSeconds();
    Display display;
    display.open();
    char dir[] = "/tmp/qtx-eight-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string registry = std::string(dir) + "/registry.reg";
    ::setenv("QTX2_REGISTRY", registry.c_str(), 1);
    std::vector<Child> hosts(PROGRAMS);
    std::vector<int> ports(PROGRAMS, 0);
    for (int k = 0; k < PROGRAMS; ++k) {
        hosts[k] = spawn({QTX2HOST_PATH, "--port", "0"}, {}, true);
        char line[256];
        while (hosts[k].p_out != nullptr && std::fgets(line, sizeof(line), hosts[k].p_out) != nullptr) {
            const char* p_colon = std::strrchr(line, ':');
            if (std::strstr(line, "listening") != nullptr && p_colon != nullptr) {
                ports[k] = std::atoi(p_colon + 1);
                break;
            }
        }
        if (ports[k] <= 0) {
            state.SkipWithError("a stand-in host did not start");
            for (Child& h : hosts)
                h.end();
            return;
        }
        seedSlot(k, ports[k]);
    }
    std::vector<Child> programs(PROGRAMS);
    std::vector<Seam> seams(PROGRAMS);
    bool started = true;
    for (int k = 0; k < PROGRAMS && started; ++k) {
        const std::string prefix = std::string(dir) + "/seam" + std::to_string(k);
        ::mkfifo((prefix + ".in").c_str(), 0600);
        ::mkfifo((prefix + ".out").c_str(), 0600);
        seams[k].in = ::open((prefix + ".in").c_str(), O_RDWR | O_CLOEXEC);
        seams[k].out = ::open((prefix + ".out").c_str(), O_RDWR | O_CLOEXEC);
        std::vector<std::string> env = display.env;
        env.push_back("QTX2GUI_BENCH_SEAM=" + prefix);
        env.push_back("QTX2_REGISTRY=" + registry);
        env.push_back(std::string("QTX2_INSTANCE_DIR=") + dir);
        programs[k] = spawn({QTX2GUI_PATH}, env, false);
        // Started one after another, program k takes slot k, whose settings name host k.
        const std::string ready = seams[k].next(30000);
        started = ready == "ready slot=" + std::to_string(k);
        if (!started)
            std::fprintf(stderr, "program %d: '%s' instead of its ready line\n", k, ready.c_str());
    }
    std::vector<Figures> figures(PROGRAMS);
    if (started) {
        for (Seam& s : seams)
            s.send("connect");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        for (Seam& s : seams)
            s.send("start");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::vector<std::map<std::string, double>> first(PROGRAMS);
        const auto t0 = Clock::now();
        for (int k = 0; k < PROGRAMS; ++k) {
            seams[k].send("report");
            seams[k].send("phase");
            first[k] = fields(seams[k].next(5000));
        }
        for (int phase = 0; phase < 2; ++phase) {
            std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 500));
            for (int k = 0; k < PROGRAMS; ++k) {
                seams[k].send("report");
                const auto f = fields(seams[k].next(5000));
                figures[k].gapMax[phase] = field(f, "gap_max_ms");
                figures[k].gapP99[phase] = field(f, "gap_p99_ms");
                seams[k].send(phase == 0 ? "plot" : "stop");
                seams[k].send("phase");
            }
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int k = 0; k < PROGRAMS; ++k) {
            seams[k].send("report");
            const auto f = fields(seams[k].next(5000));
            Figures& g = figures[k];
            const std::map<std::string, double>& f0 = first[k];
            // Each figure from the two reports' own fields, or none.
            const auto change = [&](const char* key) -> Figure {
                const Figure now = field(f, key);
                const Figure then = field(f0, key);
                return now && then ? Figure(*now - *then) : Figure();
            };
            const Figure produced = field(f, "produced");
            const Figure received = field(f, "received");
            if (produced && received && *produced > 0)
                g.delivered = *received / *produced;
            if (const Figure cpu = change("cpu_s"))
                g.cpu = *cpu / wall;
            if (const Figure rss = field(f0, "rss_kb"))
                g.rssStartMb = *rss / 1024.0;
            if (const Figure rss = field(f, "rss_kb"))
                g.rssEndMb = *rss / 1024.0;
            if (g.rssStartMb && g.rssEndMb)
                g.rssGrowthMbMin = (*g.rssEndMb - *g.rssStartMb) / wall * 60.0;
            // A count that went back (the contents started afresh) measured nothing.
            if (const Figure made = change("produced"); made && *made >= 0)
                g.hostShare = *made / (wall * 1000.0 / DATA_RATE_MS);
            if (const Figure run = change("ui_run_s"))
                g.uiRunMsPerS = *run / wall * 1000.0;
            if (const Figure waited = change("ui_wait_s"))
                g.uiWaitMsPerS = *waited / wall * 1000.0;
            // The document keeps each dataset and an image of it for the export.
            if (const Figure taken = change("received"); taken && *taken >= 0)
                g.docGrowthMbMin = *taken * 2.0 * StdDataset::calcSize(48) / 1048576.0 / wall * 60.0;
            seams[k].send("quit");
        }
    }
    for (Child& p : programs) {
        if (p.pid > 0)
            ::waitpid(p.pid, nullptr, WNOHANG);
        p.end();
    }
    for (Child& h : hosts)
        h.end();
    display.xvfb.end();
    for (Seam& s : seams) {
        ::close(s.in);
        ::close(s.out);
    }
    for (auto _ : state) {
    }
    if (!started) {
        state.SkipWithError(("a program did not start under the " + display.what).c_str());
        return;
    }
    Figure deliveredMin, gapMax, p99Max, cpu, growthMax;
    const auto lowest = [](Figure& into, const Figure& f) {
        if (f)
            into = into ? std::min(*into, *f) : *f;
    };
    const auto highest = [](Figure& into, const Figure& f) {
        if (f)
            into = into ? std::max(*into, *f) : *f;
    };
    bool cpuWhole = true;
    std::printf("eight programs under the %s, %d s, free run at %d ms (%d datasets/s asked of each host), "
                "48 records:\n",
                display.what.c_str(), seconds, DATA_RATE_MS, 1000 / DATA_RATE_MS);
    for (int k = 0; k < PROGRAMS; ++k) {
        const Figures& g = figures[k];
        std::printf(
            "  program %d: delivered %s, longest gap %s (table) %s (plot), p99 gap %s (table) %s (plot), "
            "cpu %s cores, rss %s -> %s (%s; the document's data %s), host produced %s of the rate, UI "
            "thread on a CPU %s and waiting for one %s\n",
            k, shown(g.delivered, "%.3f").c_str(), shown(g.gapMax[0], "%.1f ms").c_str(),
            shown(g.gapMax[1], "%.1f ms").c_str(), shown(g.gapP99[0], "%.1f ms").c_str(),
            shown(g.gapP99[1], "%.1f ms").c_str(), shown(g.cpu, "%.3f").c_str(),
            shown(g.rssStartMb, "%.1f MB").c_str(), shown(g.rssEndMb, "%.1f MB").c_str(),
            shown(g.rssGrowthMbMin, "%.1f MB/min").c_str(), shown(g.docGrowthMbMin, "%.1f MB/min").c_str(),
            shown(g.hostShare, "%.3f").c_str(), shown(g.uiRunMsPerS, "%.1f ms/s").c_str(),
            shown(g.uiWaitMsPerS, "%.1f ms/s").c_str());
        lowest(deliveredMin, g.delivered);
        for (int phase = 0; phase < 2; ++phase) {
            highest(gapMax, g.gapMax[phase]);
            highest(p99Max, g.gapP99[phase]);
        }
        cpuWhole = cpuWhole && g.cpu.has_value();
        if (g.cpu)
            cpu = cpu.value_or(0) + *g.cpu;
        highest(growthMax, g.rssGrowthMbMin);
    }
    // The sum of the programs' CPU only when every program's was measured.
    if (!cpuWhole)
        cpu.reset();
    const std::pair<const char*, Figure> counters[] = {{"delivered_min", deliveredMin},
                                                       {"gap_max_ms", gapMax},
                                                       {"p99_gap_max_ms", p99Max},
                                                       {"cpu_cores", cpu},
                                                       {"rss_growth_max_mb_min", growthMax}};
    for (const auto& [name, figure] : counters) {
        if (figure)
            state.counters[name] = *figure;
    }
    char line[512];
    std::snprintf(
        line, sizeof(line),
        "eight programs: delivered min %s, longest gap max %s, p99 gap max %s, cpu %s cores, rss growth "
        "max %s",
        shown(deliveredMin, "%.3f").c_str(), shown(gapMax, "%.1f ms").c_str(),
        shown(p99Max, "%.1f ms").c_str(), shown(cpu, "%.2f").c_str(),
        shown(growthMax, "%.1f MB/min").c_str());
    g_summary = line;
    std::atexit(printSummary);
}

BENCHMARK(BM_EightPrograms)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
