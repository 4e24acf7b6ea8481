#include "common/net/Reachability.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

// Waits for the child without blocking beyond the deadline; true with its status when it ended.
bool waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status)
{
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return true;
        }
        if (r < 0 && errno != EINTR) {
            // Not our child to wait for (SIGCHLD ignored): the exit code cannot be read.
            status = 0;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

int pingHost(const char* host)
{
    // A text that ping would take for an option is no host.
    if (host == nullptr || *host == '\0' || *host == '-') {
        return 2;
    }
    char hostText[256] = {};
    std::strncpy(hostText, host, sizeof hostText - 1);
    char prog[] = "ping";
    char count[] = "-c";
    char one[] = "1";
    char wait[] = "-W";
    char waitSec[] = "1";
    char* argv[] = {prog, count, one, wait, waitSec, hostText, nullptr};

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) {
        return 0;
    }
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, prog, &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return 0;
    }

    int status = 0;
    if (!waitUntil(pid, started + std::chrono::milliseconds(PING_WAIT_MS), status)) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return PING_STILL_RUNNING;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
}
