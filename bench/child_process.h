#pragma once

// The benchmarks that measure the programs themselves run them as processes of their own:
// one run's elapsed time and peak resident memory, and its exit status. POSIX only
// (posix_spawn, wait4, /proc).

#include <string>
#include <vector>

namespace plotwick::bench {

inline constexpr double kMiB = 1024.0 * 1024.0;

struct ProcessRun {
    double seconds = 0;
    double peakRssBytes = 0;
    int status = -1;  // the exit status; -1 when it could not start or did not exit
    bool succeeded() const { return status == 0; }
};

// The status of a run stopped at its time limit, as timeout(1) reports one.
inline constexpr int kStoppedStatus = 124;

// Runs `args` (args[0] the program, found on the PATH when it names no folder) with its
// standard output thrown away, and waits for it. With `limitSeconds` above 0, a run still
// going by then is killed and reported with kStoppedStatus: the driver itself keeps the time,
// so that no program in between adds its own start to the run's.
ProcessRun runProcess(const std::vector<std::string>& args, double limitSeconds = 0);

// The peak resident memory the kernel reports for a child includes the memory of the parent
// it was spawned from, so the parent forgets its own peak (drawing the pictures) first.
void forgetOwnPeakMemory();

}  // namespace plotwick::bench
