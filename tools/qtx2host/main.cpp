// qtx2host: the stand-in host process. Serves the MarnComm protocol on a TCP port (and on a
// pseudo-terminal for the serial path) until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pthread.h>

#include "common/util/Exc.h"
#include "qtx2host/lib/StandInHost.h"

namespace {

void usage(FILE* out)
{
    std::fputs(
        "usage: qtx2host [--address ADDRESS] [--port PORT] [--pty] [--com COMn] [--arc-period MS]\n"
        "                [--arc-desc TEXT]... [--hostile] [--push-period MS] [--help]\n"
        "  --address ADDRESS  address to listen on (default 127.0.0.1)\n"
        "  --port PORT        TCP port (default 10050; 0 picks a free port and prints it)\n"
        "  --pty              also serve on a pseudo-terminal (prints its path)\n"
        "  --com COMn         with --pty: make the serial port name COMn (COM1 to COM255) lead to it\n"
        "  --arc-period MS    report a transient (arc record) every MS milliseconds while a run goes on\n"
        "  --arc-desc TEXT    description of those records, used in turn when given more than once\n"
        "                     (default Arc<?>Host; a \"<?>\" splits it into two parts)\n"
        "  --hostile          describe trigger events and transients (one a second unless --arc-period\n"
        "                     says otherwise) with texts of the fields' full length made of separators,\n"
        "                     \"..\", \"<?>\", \"%s%n\", commas, quotes, line breaks, control characters and\n"
        "                     invalid UTF-8: for trying a client against a broken or malicious host\n"
        "  --push-period MS   in push mode, a tracking dataset every MS ms (0.1 to 10000)\n"
        "  --help             this text\n"
        "Stops on SIGINT or SIGTERM.\n",
        out);
}

// Accepts a decimal number from 0 to 65535 that takes up the whole text: "80x" and an empty text
// are refused. A number too large for long is clamped by strtol and then fails the range test.
// *port is written only on success, so a refused value leaves the default in place.
bool parsePort(const char* text, int* port)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 65535) {
        return false;
    }
    *port = static_cast<int>(v);
    return true;
}

}  // namespace

// Runs in fixed stages: read the options, block the stop signals, start the host, wait for a
// signal, stop and report. Exit status is 0 after a normal stop, --help or --version, 1 if the
// host can't start and 2 for a bad command line.
int main(int argc, char** argv)
{
    StandInHostOptions opts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches none of the branches below and ends
        // in the final else, hence "unknown or incomplete" there. A following word is taken as the
        // value whatever it looks like, even another option.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("qtx2host %d.%d (build %u)\n", StandInHost::HOST_VERSION_MAJOR,
                        StandInHost::HOST_VERSION_MINOR, static_cast<unsigned>(StandInHost::HOST_BUILD));
            return 0;
        } else if (arg == "--address" && hasValue) {
            opts.address = argv[++i];
        } else if (arg == "--port" && hasValue) {
            // The index moves on inside the call, so argv[i] in the message is already the value,
            // not the option.
            if (!parsePort(argv[++i], &opts.port)) {
                std::fprintf(stderr, "qtx2host: invalid port '%s' (0 to 65535)\n", argv[i]);
                return 2;
            }
        } else if (arg == "--push-period" && hasValue) {
            char* end = nullptr;
            const double ms = std::strtod(argv[++i], &end);
            // The range is written as a negated "inside" test so that "nan", which strtod accepts,
            // is refused too: each comparison with NaN is false.
            if (end == argv[i] || *end != '\0' || !(ms >= 0.1 && ms <= 10000.0)) {
                std::fprintf(stderr, "qtx2host: invalid push period '%s' (0.1 to 10000 ms)\n", argv[i]);
                return 2;
            }
            // Converts to microseconds; adding 0.5 rounds to nearest where the cast alone would
            // cut off. 0.1236 ms gives 123.6, then 124.1, stored as 124.
            opts.pushPeriodUs = static_cast<int>(ms * 1000.0 + 0.5);
        } else if (arg == "--pty") {
            opts.servePty = true;
        } else if (arg == "--arc-period" && hasValue) {
            // Borrows the port parser, which explains the upper limit of 65535 ms; 0 is a valid
            // port but not a valid period, so it is refused separately.
            if (!parsePort(argv[++i], &opts.arcPeriodMs) || opts.arcPeriodMs < 1) {
                std::fprintf(stderr, "qtx2host: invalid period '%s' (1 to 65535 ms)\n", argv[i]);
                return 2;
            }
        } else if (arg == "--arc-desc" && hasValue) {
            opts.arcDescriptions.emplace_back(argv[++i]);
        } else if (arg == "--hostile") {
            opts.hostile = true;
        } else if (arg == "--com" && hasValue) {
            // Turns the pseudo-terminal on as well, since the COM name has to lead to one; --pty
            // need not be given.
            opts.comName = argv[++i];
            opts.servePty = true;
        } else {
            std::fprintf(stderr, "qtx2host: unknown or incomplete option '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    // Output to a pipe or file would otherwise be held back in a full buffer; line buffering lets
    // a reader see the chosen port and the events as they come. It has to be set before anything
    // is printed to stdout.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    opts.onEvent = [](const std::string& line) { std::printf("%s\n", line.c_str()); };

    // The host's threads inherit this mask, so the signals reach sigwait below and nothing else.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to come before start(): threads created earlier would keep the signals unblocked, and
    // sigwait needs them blocked in order to collect them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    StandInHost host(opts);
    try {
        host.start();
    } catch (const Exc& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        return 1;
    }
    // Printed only after start() and with host.port() rather than opts.port, because a requested
    // port of 0 is replaced by the one actually picked.
    std::printf("qtx2host %d.%d (build %u) listening on %s:%d\n", StandInHost::HOST_VERSION_MAJOR,
                StandInHost::HOST_VERSION_MINOR, static_cast<unsigned>(StandInHost::HOST_BUILD),
                opts.address.c_str(), host.port());
    if (opts.servePty) {
        std::printf("serial line on %s\n", host.ptyPath().c_str());
    }
    if (!opts.comName.empty()) {
        std::printf("%s -> %s\n", host.comLinkPath().c_str(), host.ptyPath().c_str());
    }

    int sig = 0;
    // The main thread sleeps here while the host serves. A signal that arrived during startup
    // stays pending and is collected at once.
    sigwait(&stopSignals, &sig);
    std::printf("stopping (%s)\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
    host.stop();
    // The drop counts are read after stop(), once serving has been ended, and make up the last
    // lines of output.
    for (const auto& [link, n] : host.droppedByClient()) {
        std::printf("client %u: the receiver dropped %llu of its datasets\n", static_cast<unsigned>(link),
                    static_cast<unsigned long long>(n));
    }
    return 0;
}
