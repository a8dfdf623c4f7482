// What making a committed file durable costs: the same commit of a file with the flushes to
// the disk (the file before its rename, the folder after it) and without them, in pairs
// (with, without, with, without ...) in one run, so that the load of a shared machine
// mostly cancels out. Prints, per file size, the median time of each side and the median,
// least and greatest of the per-pair ratios.
//
//   plotwick-bench-commit [--dir FOLDER] [--pairs N]
//
// FOLDER (default: the current folder) should lie on the disk the outputs go to: a flush on
// a file system in memory costs nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file_commit.h"
#include "platform/core/file_system_faults.h"
#include "platform/core/file_system_seam.h"

namespace plotwick::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Commits `bytes` bytes to `target` in records of a Gerber file's size; the seconds taken.
double commitOnce(const fs::path& target, std::size_t bytes, bool durable) {
    platform::seam::FaultInjection faults;
    faults.skipDiskFlush = !durable;
    platform::seam::setFaultInjectionForTesting(faults);
    const std::string record = "X012345Y067890D02*\r\n";
    const auto start = Clock::now();
    const platform::CommitResult result =
        platform::commitFile(target, platform::Replacing::allowed, [&](platform::TextOutput& out) {
            for (std::size_t written = 0; written < bytes; written += record.size())
                out.write(record);
        });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    platform::seam::setFaultInjectionForTesting({});
    if (!std::holds_alternative<platform::Written>(result)) {
        std::fprintf(stderr, "cannot write %s\n", target.c_str());
        std::exit(1);
    }
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace
}  // namespace plotwick::bench

int main(int argc, char** argv) {
    using namespace plotwick::bench;
    fs::path folder = fs::current_path();
    int pairs = 11;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--dir")
            folder = argv[i + 1];
        else if (option == "--pairs")
            pairs = std::max(1, std::atoi(argv[i + 1]));
    }
    const fs::path target = folder / "plotwick-bench-commit.grb";
    std::printf("folder %s, %d pairs\n", folder.c_str(), pairs);
    std::printf("%10s %12s %12s %10s %10s %10s\n", "bytes", "with ms", "without ms", "ratio", "min",
                "max");
    for (const std::size_t bytes :
         {std::size_t(200), std::size_t(1) << 20, std::size_t(16) << 20, std::size_t(200) << 20}) {
        std::vector<double> with, without, ratios;
        commitOnce(target, bytes, true);  // warm the cache and the folder
        for (int pair = 0; pair < pairs; ++pair) {
            const double a = commitOnce(target, bytes, true);
            const double b = commitOnce(target, bytes, false);
            with.push_back(a);
            without.push_back(b);
            ratios.push_back(a / b);
        }
        std::printf("%10zu %12.3f %12.3f %9.2fx %9.2fx %9.2fx\n", bytes, median(with) * 1e3,
                    median(without) * 1e3, median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    fs::remove(target);
    return 0;
}
