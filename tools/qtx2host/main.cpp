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
    std::fputs("usage: qtx2host [--address ADDRESS] [--port PORT] [--pty] [--com COMn] [--help]\n"
               "  --address ADDRESS  address to listen on (default 127.0.0.1)\n"
               "  --port PORT        TCP port (default 10050; 0 picks a free port and prints it)\n"
               "  --pty              also serve on a pseudo-terminal (prints its path)\n"
               "  --com COMn         with --pty: make the serial port name COMn (COM1 to COM255) lead to it\n"
               "  --help             this text\n"
               "Stops on SIGINT or SIGTERM.\n",
               out);
}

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

int main(int argc, char** argv)
{
    StandInHostOptions opts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
            if (!parsePort(argv[++i], &opts.port)) {
                std::fprintf(stderr, "qtx2host: invalid port '%s' (0 to 65535)\n", argv[i]);
                return 2;
            }
        } else if (arg == "--pty") {
            opts.servePty = true;
        } else if (arg == "--com" && hasValue) {
            opts.comName = argv[++i];
            opts.servePty = true;
        } else {
            std::fprintf(stderr, "qtx2host: unknown or incomplete option '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    opts.onEvent = [](const std::string& line) { std::printf("%s\n", line.c_str()); };

    // The host's threads inherit this mask, so the signals reach sigwait below and nothing else.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    StandInHost host(opts);
    try {
        host.start();
    } catch (const Exc& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        return 1;
    }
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
    sigwait(&stopSignals, &sig);
    std::printf("stopping (%s)\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
    host.stop();
    return 0;
}
