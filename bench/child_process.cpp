#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>

extern char** environ;

namespace plotwick::bench {

namespace {

// Waits until `pid` ends or `limitSeconds` pass; kills it then. Returns whether it was killed.
// The wait is on a descriptor of the process, so it ends the moment the process does.
bool stopAtLimit(pid_t pid, double limitSeconds) {
    const int process = int(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0)
        return false;  // a kernel without it: the run goes on to its end
    pollfd ended{process, POLLIN, 0};
    const int ready = ::poll(&ended, 1, int(limitSeconds * 1000));
    ::close(process);
    if (ready != 0)
        return false;
    ::kill(pid, SIGKILL);
    return true;
}

}  // namespace

ProcessRun runProcess(const std::vector<std::string>& args, double limitSeconds) {
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ProcessRun result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    const bool stopped = limitSeconds > 0 && stopAtLimit(pid, limitSeconds);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakRssBytes = double(usage.ru_maxrss) * 1024.0;  // Linux gives kilobytes
    result.status = stopped ? kStoppedStatus : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void forgetOwnPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace plotwick::bench
