// The exerciser: drives the real qtx2gui against the stand-in host on a private X server (Xvfb) with
// seeded random input sent through xdotool: clicks in the program's windows and dialogs, right clicks on
// its graphs, menu accelerators, Escape and Return, digits and minus signs into edits; now and then the
// host is killed and started again. The program is started again whenever it ends by itself.
//
// It fails on a sanitizer report in the program's output, a program ended by a signal it was not sent,
// or a program still running 10 s after SIGTERM; it then prints the seed and the last inputs sent.
//
//   qtx_exerciser --gui PATH --host PATH --setup REGFILE
//   QTX_EXERCISE_SECONDS  how long to run (60 by default)
//   QTX_EXERCISE_SEED     the seed of the random input (the clock's by default; printed either way)
//
// A run is replayed by giving the printed seed again (the inputs are the same; the program's timing,
// the host's data and so what the inputs land on may differ a little). Exit codes: 0 passed, 1 failed,
// 77 skipped (no Xvfb or xdotool, or no X server could be started), 2 wrong use.
//
// The program keeps its registry, documents and every other file in a scratch folder of its own (HOME,
// the XDG folders, QTX2_REGISTRY, QTX2_INSTANCE_DIR, its working folder), removed at the end of a run
// that passed (unless QTX_EXERCISE_KEEP is set) and kept, with the logs, after a failure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int EXIT_SKIP = 77;
constexpr int SCREEN_W = 1280;
constexpr int SCREEN_H = 1024;
constexpr auto TERM_GRACE = std::chrono::seconds(10);
// How long a program that began a sanitizer report is given to finish it and end by itself (the sanitizer
// symbolises every frame of its stacks first).
constexpr auto REPORT_GRACE = std::chrono::seconds(30);
// The most of a report or log that a failure prints.
constexpr size_t DETAIL_LIMIT = 60000;

volatile sig_atomic_t g_stop = 0;

void onStop(int)
{
    g_stop = 1;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A child process with its output in a log file. `env` is added to (and overrides) the environment.
struct Child {
    pid_t pid = -1;
    fs::path log;
};

pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const fs::path& log, const fs::path& cwd, int keepFd = -1)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setpgid(0, 0);  // input sent to the terminal never reaches the children
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // nor do they outlive the exerciser
    for (const auto& [k, v] : env) {
        if (v.empty())
            ::unsetenv(k.c_str());
        else
            ::setenv(k.c_str(), v.c_str(), 1);
    }
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::close(fd);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0)
        ::dup2(null, 0);
    for (int i = 3; i < 256; ++i)
        if (i != keepFd)
            ::close(i);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0)
        _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(errno));
    _exit(127);
}

// Runs a short command (xdotool) to its end; its standard output.
std::string run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [k, v] : env)
            ::setenv(k.c_str(), v.c_str(), 1);
        ::dup2(out[1], 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 2);
        ::dup2(null, 0);
        ::close(out[0]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;  // a hung xdotool is killed below
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return text;
        sleepMs(20);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return text;
}

// The sanitizers' report in a log: from the line of its first mark to the end of the log.
std::optional<std::string> sanitizerReport(const fs::path& log)
{
    const std::string text = readFile(log);
    size_t first = std::string::npos;
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                             "SUMMARY: UndefinedBehaviorSanitizer", "SUMMARY: AddressSanitizer"})
        first = std::min(first, text.find(mark));
    if (first == std::string::npos)
        return std::nullopt;
    const size_t from = text.rfind('\n', first);
    return text.substr(from == std::string::npos ? 0 : from + 1, DETAIL_LIMIT);
}

struct Window {
    std::string id;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class Exerciser {
public:
    Exerciser(std::string self, std::string gui, std::string host, std::string setup, int seconds,
              unsigned seed)
        : self_(std::move(self)),
          gui_(std::move(gui)),
          host_(std::move(host)),
          setup_(std::move(setup)),
          seconds_(seconds),
          seed_(seed),
          rng_(seed)
    {}

    int main();

private:
    bool makeScratch();
    bool startX();
    bool startHost();
    void startGui();
    bool writeRegistry();
    // Checks the program; false after a failure. Restarts it when it ended by itself.
    bool checkGui();
    void checkHost();
    bool stopGui();
    // Lets a program that began a sanitizer report finish it and end, then fails with the whole report.
    void failOnReport();
    void stopAll();
    int fail(const std::string& why, const std::string& detail = {});

    std::vector<Window> windows();
    void act();
    void xdo(std::vector<std::string> args, const std::string& note);
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    std::string self_;
    std::string gui_;
    std::string host_;
    std::string setup_;
    int seconds_;
    unsigned seed_;
    std::mt19937 rng_;

    fs::path scratch_;
    std::string display_;
    pid_t xvfb_ = -1;
    Child gui;
    Child host;
    int port_ = 0;
    int guiRuns_ = 0;
    int hostRuns_ = 0;
    std::optional<Clock::time_point> hostBackAt_;
    std::deque<std::string> last_;
    long inputs_ = 0;
    bool failed_ = false;
    std::set<std::string> seen_;  // the windows the clicks were aimed at (dialogs, popups)
};

bool Exerciser::makeScratch()
{
    std::string tmpl = (fs::temp_directory_path() / "qtx-exercise-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        std::fprintf(stderr, "exerciser: cannot make a scratch folder: %s\n", std::strerror(errno));
        return false;
    }
    scratch_ = tmpl;
    for (const char* d : {"home", "home/.config", "home/.local/share", "home/.cache", "home/Documents",
                          "runtime", "slots", "bin", "work"})
        fs::create_directories(scratch_ / d);
    fs::permissions(scratch_ / "runtime", fs::perms::owner_all);
    // Links the program opens go nowhere.
    std::ofstream(scratch_ / "bin/xdg-open") << "#!/bin/sh\nexit 0\n";
    fs::permissions(scratch_ / "bin/xdg-open", fs::perms::owner_all);
    // What the desktop's own libraries keep until the end of the process (the session bus, fonts, the
    // X connection) is theirs to free; a leak whose allocation passes through them is not the program's.
    std::ofstream(scratch_ / "lsan.supp") << "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libxcb.so\n"
                                             "leak:libX11.so\nleak:libglib-2.0.so\n";
    return true;
}

bool Exerciser::startX()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H) + "x24", "-nolisten", "tcp"},
                  {}, scratch_ / "xvfb.log", scratch_, fds[1]);
    ::close(fds[1]);
    std::string number;
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char c;
            const ssize_t n = ::read(fds[0], &c, 1);
            if (n <= 0)
                break;
            if (c == '\n')
                break;
            number += c;
        }
        int status = 0;
        if (::waitpid(xvfb_, &status, WNOHANG) == xvfb_) {
            xvfb_ = -1;
            break;
        }
    }
    ::close(fds[0]);
    if (number.empty())
        return false;
    display_ = ":" + number;
    return true;
}

bool Exerciser::startHost()
{
    host.log = scratch_ / "host.log";
    const std::string port = std::to_string(port_);
    host.pid = spawn({host_, "--address", "127.0.0.1", "--port", port}, {}, host.log, scratch_);
    ++hostRuns_;
    hostBackAt_.reset();
    if (port_ != 0)
        return true;
    // The first start picks a free port and prints it; the later ones take it again.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        const std::string text = readFile(host.log);
        const size_t at = text.find("listening on 127.0.0.1:");
        if (at != std::string::npos) {
            port_ = std::atoi(text.c_str() + at + std::strlen("listening on 127.0.0.1:"));
            return port_ > 0;
        }
        sleepMs(50);
    }
    return false;
}

bool Exerciser::writeRegistry()
{
    std::string text = readFile(setup_);
    const std::string key = "\"TCPIPPort\"=dword:";
    const size_t at = text.find(key);
    if (text.empty() || at == std::string::npos)
        return false;
    char value[16];
    std::snprintf(value, sizeof value, "%08x", port_);
    text.replace(at + key.size(), 8, value);
    std::ofstream(scratch_ / "registry.reg", std::ios::binary) << text;
    return true;
}

void Exerciser::startGui()
{
    gui.log = scratch_ / ("gui-" + std::to_string(guiRuns_) + ".log");
    const fs::path home = scratch_ / "home";
    const char* path = std::getenv("PATH");
    std::map<std::string, std::string> env = {
        {"DISPLAY", display_},
        {"WAYLAND_DISPLAY", ""},
        {"QT_QPA_PLATFORM", "xcb"},
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_RUNTIME_DIR", (scratch_ / "runtime").string()},
        {"QTX2_REGISTRY", (scratch_ / "registry.reg").string()},
        {"QTX2_INSTANCE_DIR", (scratch_ / "slots").string()},
        {"PATH", (scratch_ / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
        {"BROWSER", ""},
        // Not strict_string_checks: Qt's X11 plugin hands strndup unterminated texts on start.
        {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"},
        {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"},
    };
    env["LSAN_OPTIONS"] = "print_suppressions=0:suppressions=" + (scratch_ / "lsan.supp").string();
    gui.pid = spawn({gui_}, env, gui.log, scratch_ / "work");
    ++guiRuns_;
    sleepMs(1500);  // the main window comes up
}

bool Exerciser::checkGui()
{
    if (sanitizerReport(gui.log)) {
        failOnReport();
        return false;
    }
    int status = 0;
    if (::waitpid(gui.pid, &status, WNOHANG) != gui.pid)
        return true;
    gui.pid = -1;
    if (sanitizerReport(gui.log)) {
        failOnReport();
        return false;
    }
    if (WIFSIGNALED(status))
        return fail(std::string("the program ended by signal ") + strsignal(WTERMSIG(status)),
                    readFile(gui.log)) == 0;
    std::printf("exerciser: the program ended by itself (exit status %d); starting it again\n",
                WEXITSTATUS(status));
    std::fflush(stdout);
    startGui();
    return true;
}

void Exerciser::checkHost()
{
    if (host.pid > 0) {
        int status = 0;
        if (::waitpid(host.pid, &status, WNOHANG) == host.pid) {
            host.pid = -1;
            hostBackAt_ = Clock::now() + std::chrono::seconds(1);
        }
    }
    if (host.pid < 0 && hostBackAt_ && Clock::now() >= *hostBackAt_) {
        startHost();
        last_.push_back("host started again");
    }
}

bool Exerciser::stopGui()
{
    if (gui.pid <= 0)
        return true;
    ::kill(gui.pid, SIGTERM);
    const auto until = Clock::now() + TERM_GRACE;
    int status = 0;
    while (Clock::now() < until) {
        if (::waitpid(gui.pid, &status, WNOHANG) == gui.pid) {
            gui.pid = -1;
            if (WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM)
                return fail(std::string("the program ended by signal ") + strsignal(WTERMSIG(status)) +
                                " after SIGTERM",
                            readFile(gui.log)) == 0;
            return true;
        }
        sleepMs(50);
    }
    ::kill(gui.pid, SIGKILL);
    ::waitpid(gui.pid, &status, 0);
    gui.pid = -1;
    return fail("the program did not end within 10 s of SIGTERM") == 0;
}

void Exerciser::failOnReport()
{
    if (gui.pid > 0) {
        // The first lines of a report are out while its stacks are still being written; with
        // abort_on_error and halt_on_error the program ends by itself once the report is whole.
        std::printf("exerciser: a sanitizer report began; waiting for the program to finish it\n");
        std::fflush(stdout);
        const auto until = Clock::now() + REPORT_GRACE;
        int status = 0;
        while (gui.pid > 0 && Clock::now() < until) {
            if (::waitpid(gui.pid, &status, WNOHANG) == gui.pid)
                gui.pid = -1;
            else
                sleepMs(50);
        }
        if (gui.pid > 0) {
            ::kill(gui.pid, SIGKILL);
            ::waitpid(gui.pid, &status, 0);
            gui.pid = -1;
            std::printf("exerciser: the program was still running %lld s after its report began; killed\n",
                        static_cast<long long>(REPORT_GRACE.count()));
        }
    }
    fail("a sanitizer reported", sanitizerReport(gui.log).value_or(std::string()));
}

void Exerciser::stopAll()
{
    for (pid_t* p : {&gui.pid, &host.pid, &xvfb_}) {
        if (*p <= 0)
            continue;
        ::kill(*p, SIGKILL);
        int status = 0;
        ::waitpid(*p, &status, 0);
        *p = -1;
    }
}

int Exerciser::fail(const std::string& why, const std::string& detail)
{
    std::printf("\nexerciser: FAILED: %s\n", why.c_str());
    if (!detail.empty())
        std::printf("---- the program's output (%s) ----\n%s\n----\n", gui.log.c_str(),
                    detail.substr(0, DETAIL_LIMIT).c_str());
    std::printf("seed %u, after %ld inputs, program run %d, host run %d; the last inputs:\n", seed_, inputs_,
                guiRuns_, hostRuns_);
    for (const std::string& s : last_)
        std::printf("  %s\n", s.c_str());
    std::printf("logs and files kept in %s\n", scratch_.c_str());
    std::printf("replay: QTX_EXERCISE_SEED=%u QTX_EXERCISE_SECONDS=%d %s --gui %s --host %s --setup %s\n",
                seed_, seconds_, self_.c_str(), gui_.c_str(), host_.c_str(), setup_.c_str());
    std::fflush(stdout);
    failed_ = true;
    return 1;
}

std::vector<Window> Exerciser::windows()
{
    std::vector<Window> out;
    if (gui.pid <= 0)
        return out;
    const std::map<std::string, std::string> env{{"DISPLAY", display_}};
    std::stringstream ids(run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(gui.pid)}, env));
    std::string id;
    while (ids >> id) {
        std::stringstream geo(run({"xdotool", "getwindowgeometry", "--shell", id}, env));
        Window w;
        w.id = id;
        std::string line;
        while (std::getline(geo, line)) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string k = line.substr(0, eq);
            const int v = std::atoi(line.c_str() + eq + 1);
            if (k == "X")
                w.x = v;
            else if (k == "Y")
                w.y = v;
            else if (k == "WIDTH")
                w.w = v;
            else if (k == "HEIGHT")
                w.h = v;
        }
        if (w.w > 4 && w.h > 4) {
            out.push_back(w);
            seen_.insert(std::to_string(guiRuns_) + ":" + id);
        }
    }
    return out;
}

void Exerciser::xdo(std::vector<std::string> args, const std::string& note)
{
    ++inputs_;
    last_.push_back(note);
    while (last_.size() > 40)
        last_.pop_front();
    args.insert(args.begin(), "xdotool");
    run(args, {{"DISPLAY", display_}});
}

void Exerciser::act()
{
    // Menu accelerators of the main window's menu bar and the short-cut keys.
    static const char* const menus[] = {"alt+f", "alt+v", "alt+m", "alt+c", "alt+t", "alt+w", "alt+h"};
    static const char* const shortcuts[] = {"ctrl+n", "ctrl+s", "ctrl+t", "ctrl+r", "F1", "F5"};
    static const char* const keys[] = {"Tab",  "shift+Tab", "Up",   "Down",  "Left",      "Right", "space",
                                       "Home", "End",       "Next", "Prior", "BackSpace", "Delete"};
    // A few known roads, given whole so that they are walked often: connect, start, switch modes, the
    // graph options, the popup of the graph.
    static const std::vector<std::vector<std::string>> roads = {
        {"alt+c", "o"},      {"alt+c", "c"},      {"alt+m", "s"}, {"alt+m", "w", "t"},
        {"alt+m", "w", "s"}, {"alt+m", "w", "d"}, {"alt+v", "g"}, {"alt+v", "p"},
        {"alt+v", "m"},      {"alt+v", "t"},      {"alt+m", "o"}, {"alt+c", "n"},
        {"alt+v", "i"},      {"alt+w", "n"},      {"alt+f", "c"}, {"alt+m", "a"},
    };

    const int roll = pick(100);
    if (roll < 30) {
        const std::vector<Window> ws = windows();
        if (ws.empty()) {
            sleepMs(200);
            return;
        }
        // The newest window is most often a dialog or a popup: it is chosen more often.
        const Window& w =
            chance(0.5) ? ws.back() : ws[static_cast<size_t>(pick(static_cast<int>(ws.size())))];
        const int x = w.x + pick(w.w);
        const int y = w.y + pick(w.h);
        xdo({"mousemove", std::to_string(x), std::to_string(y), "click", "1"},
            "left click at " + std::to_string(x) + "," + std::to_string(y) + " in window " + w.id);
    } else if (roll < 42) {
        const std::vector<Window> ws = windows();
        if (ws.empty())
            return;
        // The largest window is the main one; its middle holds the graph.
        const Window& w = *std::max_element(
            ws.begin(), ws.end(), [](const Window& a, const Window& b) { return a.w * a.h < b.w * b.h; });
        const int x = w.x + w.w / 5 + pick(std::max(1, w.w * 3 / 5));
        const int y = w.y + w.h / 5 + pick(std::max(1, w.h * 3 / 5));
        xdo({"mousemove", std::to_string(x), std::to_string(y), "click", "3"},
            "right click at " + std::to_string(x) + "," + std::to_string(y));
    } else if (roll < 54) {
        xdo({"key", "Escape"}, "key Escape");
    } else if (roll < 64) {
        xdo({"key", "Return"}, "key Return");
    } else if (roll < 72) {
        const std::string k = menus[pick(std::size(menus))];
        xdo({"key", k}, "key " + k);
    } else if (roll < 78) {
        const auto& road = roads[static_cast<size_t>(pick(static_cast<int>(roads.size())))];
        for (const std::string& k : road) {
            xdo({"key", k}, "key " + k);
            sleepMs(80);
        }
        // In the graph options, a button reached by Tab and pressed: now and then Customize Graph....
        if (road == roads[6] && chance(0.6)) {
            sleepMs(300);
            const int tabs = 1 + pick(20);
            for (int i = 0; i < tabs; ++i)
                xdo({"key", "Tab"}, "key Tab");
            xdo({"key", "space"}, "key space");
        }
    } else if (roll < 86) {
        std::string text = chance(0.3) ? "-" : "";
        const int n = 1 + pick(6);
        for (int i = 0; i < n; ++i)
            text += static_cast<char>('0' + pick(10));
        if (chance(0.2))
            text += chance(0.5) ? "." : ",";
        xdo({"type", "--delay", "20", text}, "type \"" + text + "\"");
    } else if (roll < 88) {
        const std::string k = shortcuts[pick(std::size(shortcuts))];
        xdo({"key", k}, "key " + k);
    } else if (roll < 96) {
        const std::string k = keys[pick(std::size(keys))];
        xdo({"key", k}, "key " + k);
    } else if (roll < 98) {
        const int ms = 300 + pick(1500);
        last_.push_back("wait " + std::to_string(ms) + " ms");
        sleepMs(ms);
    } else if (host.pid > 0 && chance(0.5)) {
        last_.push_back("host killed");
        ::kill(host.pid, chance(0.5) ? SIGKILL : SIGTERM);
    }
    sleepMs(30 + pick(170));
}

int Exerciser::main()
{
    if (!onPath("Xvfb") || !onPath("xdotool")) {
        std::printf("exerciser: skipped: it needs Xvfb and xdotool (apt-get install xvfb xdotool)\n");
        return EXIT_SKIP;
    }
    if (!makeScratch())
        return 1;
    if (!startX()) {
        std::printf("exerciser: skipped: no X server could be started (Xvfb's output: %s)\n",
                    readFile(scratch_ / "xvfb.log").c_str());
        stopAll();
        fs::remove_all(scratch_);
        return EXIT_SKIP;
    }
    std::printf("exerciser: seed %u, %d s, display %s, scratch %s\n", seed_, seconds_, display_.c_str(),
                scratch_.c_str());
    std::fflush(stdout);
    if (!startHost() || !writeRegistry()) {
        const int rc = fail("the stand-in host could not be started", readFile(host.log));
        stopAll();
        return rc;
    }
    startGui();
    const auto end = Clock::now() + std::chrono::seconds(seconds_);
    while (Clock::now() < end && !failed_ && g_stop == 0) {
        if (!checkGui())
            break;
        checkHost();
        act();
    }
    if (!failed_ && checkGui())
        stopGui();
    if (!failed_)
        if (sanitizerReport(gui.log))
            failOnReport();
    stopAll();
    if (failed_)
        return 1;
    std::printf("exerciser: passed: %ld inputs into %zu windows, %d program runs, %d host runs (seed %u)\n",
                inputs_, seen_.size(), guiRuns_, hostRuns_, seed_);
    if (std::getenv("QTX_EXERCISE_KEEP") == nullptr)
        fs::remove_all(scratch_);
    else
        std::printf("exerciser: logs and files kept in %s\n", scratch_.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string gui;
    std::string host;
    std::string setup;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--gui")
            gui = argv[i + 1];
        else if (a == "--host")
            host = argv[i + 1];
        else if (a == "--setup")
            setup = argv[i + 1];
    }
    if (gui.empty() || host.empty() || setup.empty()) {
        std::fprintf(stderr, "usage: qtx_exerciser --gui PATH --host PATH --setup REGFILE\n"
                             "  QTX_EXERCISE_SECONDS (60), QTX_EXERCISE_SEED (from the clock)\n");
        return 2;
    }
    const char* s = std::getenv("QTX_EXERCISE_SECONDS");
    const int seconds = s != nullptr && std::atoi(s) > 0 ? std::atoi(s) : 60;
    const char* seedText = std::getenv("QTX_EXERCISE_SEED");
    const unsigned seed =
        seedText != nullptr && *seedText != '\0'
            ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
            : static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count());
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGINT, onStop);
    ::signal(SIGTERM, onStop);
    Exerciser ex(argv[0], gui, host, setup, seconds, seed);
    return ex.main();
}
