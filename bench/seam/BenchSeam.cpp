/*
 * Lets a benchmark drive the running program and measure it from inside, through two named pipes.
 * attachIfAsked opens the pipes and creates one Seam, which then lives on the event loop of the
 * thread that made it. Bytes arriving on the input pipe wake readCommands, which cuts them into
 * lines for run; that calls the main frame, resets the gap figures or has report write one line
 * back. Because a 1 ms timer ticks on the same thread, anything that holds the event loop, a
 * command included, shows up as a long gap.
 */
#include "BenchSeam.h"

#include "../HeldDatasets.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "qtx/source/StdDataset.h"
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/ShellIds.h"

namespace bench_seam {
namespace {

class Seam : public QObject {
public:
    Seam(CMainFrame* p_frame, int in, int out)
        : p_frame_(p_frame), in_(in), out_(out), notifier_(in, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { readCommands(); });
        tick_.start();
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // Whole microseconds since the previous tick. A 20 ms stall is recorded as one entry
            // near 20000, not as twenty missed ticks.
            gapsUs_.push_back(tick_.nsecsElapsed() / 1000);
            tick_.restart();
        });
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.start(1);
        // Room for 1,048,576 ticks, about 17 minutes at 1 ms, so that the vector does not
        // reallocate while gaps are being measured; clear() keeps this capacity.
        gapsUs_.reserve(1 << 20);
    }

private:
    // Reads until read() returns nothing more, which needs a non-blocking descriptor; on a
    // blocking one the last read would hold the UI thread.
    void readCommands()
    {
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(in_, buf, sizeof(buf));
            if (n <= 0)
                break;
            pending_.append(buf, static_cast<size_t>(n));
        }
        size_t eol = 0;
        while ((eol = pending_.find('\n')) != std::string::npos) {
            const std::string line = pending_.substr(0, eol);
            // The line is removed before it runs, so a handler that spins its own event loop and
            // re-enters readCommands cannot run it twice. An unfinished line stays for the next
            // call: "rep" waits until "ort\n" arrives.
            pending_.erase(0, eol + 1);
            run(line);
        }
    }

    void run(const std::string& cmd)
    {
        if (cmd == "connect")
            p_frame_->OnConnectionOpen();
        else if (cmd == "start")
            p_frame_->SendMessage(WM_COMMAND, shell_ids::ID_MODE_START, 0);
        else if (cmd == "table")
            p_frame_->SendMessage(WM_COMMAND, shell_ids::ID_VIEW_TABLE_TRK, 0);
        else if (cmd == "plot")
            p_frame_->SendMessage(WM_COMMAND, shell_ids::ID_VIEW_TIME_PLOT_TRK, 0);
        else if (cmd == "stop")
            p_frame_->SendMessage(WM_COMMAND, shell_ids::ID_MODE_STOP, 0);
        else if (cmd == "phase") {
            gapsUs_.clear();
            // Without the restart, the first gap of the new phase would include time from the old
            // one.
            tick_.restart();
        } else if (cmd == "report")
            report();
        else if (cmd == "quit")
            ::_exit(0);
        else
            answer("unknown " + cmd);
    }

    void report()
    {
        // Received and produced from one view of the document's contents; left out when none was had.
        std::string counts;
        // The first CQTXGUIDoc decides, even if it yields no counts.
        for (CDocument* p_any : AfxGetApp()->GetDocuments()) {
            auto* p_doc = dynamic_cast<CQTXGUIDoc*>(p_any);
            if (p_doc == nullptr)
                continue;
            if (const auto held = benchheld::heldCount(*p_doc->getStdContents()))
                counts = " received=" + std::to_string(held->received) +
                         " produced=" + std::to_string(held->produced);
            break;
        }
        // Sorts a copy; reporting resets nothing, only "phase" does.
        std::vector<int64_t> gaps = gapsUs_;
        std::sort(gaps.begin(), gaps.end());
        const double maxMs = gaps.empty() ? 0 : static_cast<double>(gaps.back()) / 1000.0;
        // With 200 gaps this takes index 198, the second largest; the index stays below the size
        // for any non-empty list.
        const double p99Ms = gaps.empty() ? 0 : static_cast<double>(gaps[gaps.size() * 99 / 100]) / 1000.0;
        rusage ru{};
        ::getrusage(RUSAGE_SELF, &ru);
        // User plus system time of all threads since the process began, so a rate needs the
        // difference of two reports.
        const double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        long rssPages = 0;
        if (FILE* p_statm = std::fopen("/proc/self/statm", "r")) {
            long size = 0;
            // The second field is the resident size in pages, turned into kB below.
            if (std::fscanf(p_statm, "%ld %ld", &size, &rssPages) != 2)
                rssPages = 0;
            std::fclose(p_statm);
        }
        // The UI thread's own time on a CPU and its time waiting for one (run queue), in seconds.
        double uiRun = 0;
        double uiWait = 0;
        // thread-self means the calling thread, so report must run on the UI thread. Both fields
        // are in nanoseconds.
        if (FILE* p_sched = std::fopen("/proc/thread-self/schedstat", "r")) {
            unsigned long long run = 0;
            unsigned long long wait = 0;
            if (std::fscanf(p_sched, "%llu %llu", &run, &wait) == 2) {
                uiRun = static_cast<double>(run) / 1e9;
                uiWait = static_cast<double>(wait) / 1e9;
            }
            std::fclose(p_sched);
        }
        char line[320];
        std::snprintf(line, sizeof(line),
                      "report slot=%d%s gap_max_ms=%.2f gap_p99_ms=%.2f cpu_s=%.3f "
                      "rss_kb=%ld ui_run_s=%.3f ui_wait_s=%.3f",
                      getInstanceNum(), counts.c_str(), maxMs, p99Ms, cpu,
                      rssPages * (::sysconf(_SC_PAGESIZE) / 1024), uiRun, uiWait);
        answer(line);
    }

    void answer(const std::string& text)
    {
        const std::string line = text + "\n";
        // out_ is a blocking descriptor: a full pipe holds the UI thread until the other side
        // reads.
        if (::write(out_, line.data(), line.size()) < 0)
            std::perror("bench seam");
    }

    CMainFrame* p_frame_;
    int in_;
    int out_;
    QSocketNotifier notifier_;
    QTimer timer_;
    QElapsedTimer tick_;
    std::vector<int64_t> gapsUs_;
    std::string pending_;
};

}  // namespace

void attachIfAsked(CMainFrame* p_frame)
{
    const char* p_prefix = std::getenv(ENV_NAME);
    if (p_prefix == nullptr || *p_prefix == '\0' || p_frame == nullptr)
        return;
    const std::string prefix = p_prefix;
    // Read and write ends both held, so that the pipe never reads as ended between the benchmark's writes.
    const int in = ::open((prefix + ".in").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // The pipes must already exist, as nothing here creates them.
    const int out = ::open((prefix + ".out").c_str(), O_RDWR | O_CLOEXEC);
    if (in < 0 || out < 0) {
        std::perror("bench seam");
        return;
    }
    auto* p_seam = new Seam(p_frame, in, out);
    (void)p_seam;  // lives as long as the program
    // Sent after the Seam is listening; the slot lets the benchmark check which instance it
    // started.
    const std::string ready = "ready slot=" + std::to_string(getInstanceNum()) + "\n";
    if (::write(out, ready.data(), ready.size()) < 0)
        std::perror("bench seam");
}

}  // namespace bench_seam
