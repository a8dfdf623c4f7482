// The speed and memory targets of the conversion, measured as ratios in one run on the same
// machine, so that the load of a shared machine cancels out:
//   1. the whole plotwick-convert run on the realistic drawing takes at most 2x the time of
//      reading its BMP file (cat INPUT > /dev/null) plus writing a file of the output's size
//      (head -c SIZE /dev/zero > FILE) on the same disk;
//   2. the scan of the all-white 20000 x 20000 picture takes at most 2x one plain pass over
//      the same bytes (memchr for a byte that is not there);
//   3. the peak resident memory of plotwick-convert is at most the BMP file's size + 32 MiB.
// Also prints the throughput of plotwick-convert on every picture. Each time is the best of
// several runs, the runs of the two sides of a ratio taking turns.
//
//   plotwick-bench-targets [--convert PATH] [--dir FOLDER] [--repeat N]
//
// Exit status 0 when all three targets hold. POSIX only (posix_spawn, wait4).

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "conversion/run_scanner.h"

extern char** environ;

namespace plotwick::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;

struct ProcessRun {
    double seconds = 0;
    double peakRssBytes = 0;
    int status = -1;
};

// Runs `args` (args[0] the program's path) and waits for it.
ProcessRun runProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ProcessRun result;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return result;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.peakRssBytes = double(usage.ru_maxrss) * 1024.0;  // Linux gives kilobytes
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

struct CountRuns : conversion::RunSink {
    void run(const conversion::PixelRun& run) override { count += run.lastColumn; }
    long long count = 0;
};

template <typename F>
double secondsOf(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Options {
    std::string convert = PLOTWICK_CONVERT;
    fs::path folder = fs::temp_directory_path() / "plotwick-bench";
    int repeat = 5;
};

bool report(const char* target, double measured, double limit, const char* unit) {
    const bool holds = measured <= limit;
    std::printf("%-62s %8.2f %s (limit %.2f)  %s\n", target, measured, unit, limit,
                holds ? "holds" : "FAILS");
    return holds;
}

// The peak resident memory the kernel reports for a child includes the memory of the parent
// it was spawned from, so the parent forgets its own peak (drawing the pictures) first.
void forgetOwnPeakMemory() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

platform::MonoBitmap drawPicture(const std::string& name) {
    if (name == "realistic_16000")
        return realisticDrawing(16000);
    if (name == "alternating_4000")
        return alternatingPixels(4000);
    return uniformPicture(20000, name == "all_dark_20000");
}

int run(const Options& options) {
    fs::create_directories(options.folder);
    struct Case {
        std::string name;
        double pixels = 0;
    };
    std::vector<Case> cases = {
        {"realistic_16000"}, {"alternating_4000"}, {"all_dark_20000"}, {"all_white_20000"}};
    std::printf("Drawing the pictures in %s ...\n", options.folder.c_str());
    for (auto& c : cases) {
        const platform::MonoBitmap picture = drawPicture(c.name);
        c.pixels = double(picture.width()) * double(picture.height());
        if (!writeBmpFile(options.folder / (c.name + ".bmp"), picture)) {
            std::fprintf(stderr, "cannot write the pictures to %s\n", options.folder.c_str());
            return 2;
        }
    }
    forgetOwnPeakMemory();

    // plotwick-convert on each picture; target 1's baseline taking turns with its run.
    std::printf("\n%-18s %10s %10s %10s %10s %12s %12s\n", "plotwick-convert", "best s", "Mpx/s",
                "out MB", "MB/s", "peak RSS MiB", "BMP MiB");
    double worstRssOverFile = 0;
    double convertRealistic = 0;
    double baselineRealistic = 0;
    for (const auto& c : cases) {
        const fs::path input = options.folder / (c.name + ".bmp");
        const fs::path output = options.folder / (c.name + ".grb");
        const bool realistic = c.name == "realistic_16000";
        double best = 1e300;
        double baseline = 1e300;
        double peak = 0;
        for (int i = 0; i < options.repeat; ++i) {
            const ProcessRun r =
                runProcess({options.convert, "-f", input.string(), output.string()});
            if (r.status != 0) {
                std::fprintf(stderr, "plotwick-convert failed on %s\n", input.c_str());
                return 2;
            }
            best = std::min(best, r.seconds);
            peak = std::max(peak, r.peakRssBytes);
            if (realistic) {
                const std::string command = "cat '" + input.string() + "' > /dev/null && head -c " +
                                            std::to_string(fs::file_size(output)) +
                                            " /dev/zero > '" +
                                            (options.folder / "baseline.out").string() + "'";
                baseline = std::min(baseline, runProcess({"/bin/sh", "-c", command}).seconds);
            }
        }
        const double pixels = c.pixels;
        const double outBytes = double(fs::file_size(output));
        const double fileBytes = double(fs::file_size(input));
        std::printf("%-18s %10.3f %10.1f %10.1f %10.1f %12.1f %12.1f\n", c.name.c_str(), best,
                    pixels / 1e6 / best, outBytes / 1e6, outBytes / 1e6 / best, peak / kMiB,
                    fileBytes / kMiB);
        worstRssOverFile = std::max(worstRssOverFile, (peak - fileBytes) / kMiB);
        if (realistic) {
            convertRealistic = best;
            baselineRealistic = baseline;
        }
        fs::remove(output);
    }
    fs::remove(options.folder / "baseline.out");
    std::printf("%-18s %10.3f s (cat INPUT > /dev/null; head -c SIZE /dev/zero > FILE)\n",
                "baseline", baselineRealistic);

    // Target 2, in this process: scan and plain pass taking turns.
    const platform::MonoBitmap white = uniformPicture(20000, false);
    const std::uint8_t* bytes = white.rowUnchecked(white.height() - 1).data();  // bottom-up
    const std::size_t size = white.stride() * std::size_t(white.height());
    double scan = 1e300;
    double pass = 1e300;
    for (int i = 0; i < options.repeat * 4; ++i) {
        CountRuns sink;
        scan = std::min(scan, secondsOf([&] { conversion::scanRuns(white, sink); }));
        const void* found = nullptr;
        pass = std::min(pass, secondsOf([&] { found = std::memchr(bytes, 0x01, size); }));
        if (sink.count != 0 || found != nullptr)
            return 2;  // the picture is white: neither may find anything
    }
    std::printf("scan of all_white_20000 %.3f ms, memchr over its %.1f MB %.3f ms\n\n", scan * 1e3,
                double(size) / 1e6, pass * 1e3);

    bool holds = true;
    holds &= report("1. convert realistic_16000 / (cat input + write output size)",
                    convertRealistic / baselineRealistic, 2.0, "x");
    holds &= report("2. scan all_white_20000 / memchr over the same bytes", scan / pass, 2.0, "x");
    holds &= report("3. peak RSS of plotwick-convert - BMP file size (worst picture)",
                    worstRssOverFile, 32.0, "MiB");
    return holds ? 0 : 1;
}

}  // namespace
}  // namespace plotwick::bench

int main(int argc, char** argv) {
    plotwick::bench::Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--convert")
            options.convert = argv[i + 1];
        else if (flag == "--dir")
            options.folder = argv[i + 1];
        else if (flag == "--repeat")
            options.repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    return plotwick::bench::run(options);
}
