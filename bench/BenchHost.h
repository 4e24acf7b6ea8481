// What the benchmarks that run the stand-in host as a process of its own share: the host program on a
// free port, the sequence number it gives each dataset, this process's CPU time and the run time asked.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qtx/source/StdDataset.h"

#ifndef QTX2HOST_PATH
#error "QTX2HOST_PATH names the stand-in host program"
#endif

namespace benchhost {

// The host program on a free port ("--port 0" and the options given); its output is read to the end
// so that it never blocks on a full pipe, and it is stopped with SIGTERM when this object goes.
class HostProcess {
public:
    explicit HostProcess(std::initializer_list<std::string> options = {})
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        std::vector<std::string> args = {"qtx2host", "--port", "0"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execv(QTX2HOST_PATH, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        p_in_ = ::fdopen(out[0], "r");
        char line[256];
        while (p_in_ != nullptr && std::fgets(line, sizeof(line), p_in_) != nullptr) {
            const char* p_colon = std::strrchr(line, ':');
            if (std::strstr(line, "listening") != nullptr && p_colon != nullptr) {
                port_ = std::atoi(p_colon + 1);
                break;
            }
        }
        if (p_in_ != nullptr) {
            drain_ = std::thread([in = p_in_] {
                char sink[256];
                while (std::fgets(sink, sizeof(sink), in) != nullptr) {
                }
            });
        }
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    ~HostProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (drain_.joinable())
            drain_.join();
        if (p_in_ != nullptr)
            std::fclose(p_in_);
    }
    // 0 when the host did not start or did not say where it listens.
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    FILE* p_in_ = nullptr;
    std::thread drain_;
};

// The host's sequence number of a dataset (receiver words 1 and 2).
inline uint32_t sequenceOf(const StdDataset& ds)
{
    const StdHeader header = ds.getHeader();
    return static_cast<uint32_t>(header.words[1]) | (static_cast<uint32_t>(header.words[2]) << 16);
}

// This process's CPU time (user and system), in seconds.
inline double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The run time asked for in QTX_BENCH_RUN_SECONDS; the short form (10 s) otherwise.
inline int runSeconds()
{
    const char* p_text = std::getenv("QTX_BENCH_RUN_SECONDS");
    const int s = p_text != nullptr ? std::atoi(p_text) : 0;
    return s > 1 ? s : 10;
}

}  // namespace benchhost
