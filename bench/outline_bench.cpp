// The RS-274X outline form measured against its targets, each side of a comparison taking
// turns with the other (A B A B ...) in one run, reported as medians with their minimum and
// maximum:
//   sizes   plotwick-convert --format x against --format d on the sample logo and on a line
//           of 64-pixel-high bold capitals (bytes are the same every run);
//   memory  the peak resident memory of plotwick-convert --format x, less the picture file's
//           size, on a 2^26 x 2 picture of alternating pixels, an 8000 x 8000 checkerboard
//           and the realistic 16000 x 16000 drawing;
//   time    the whole run on the realistic drawing, until its output is on the disk, against
//           reading the picture file and durably writing a file of the output's size.
//
//   plotwick-bench-outlines [--convert PATH] [--dir FOLDER] [--repeat N] [--logo BMP]
//
// POSIX only (posix_spawn, wait4, fsync).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "paired_timing.h"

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

// Waits until what was written to `path` is on the disk.
void syncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The baseline of the time target: reads `input` whole, then writes `bytes` bytes to `output`
// and waits until they are on the disk.
double readAndWriteDurably(const fs::path& input, std::uint64_t bytes, const fs::path& output) {
    const auto start = Clock::now();
    std::vector<char> buffer(std::size_t(1) << 20, 0);
    if (std::FILE* in = std::fopen(input.c_str(), "rb")) {
        while (std::fread(buffer.data(), 1, buffer.size(), in) == buffer.size()) {
        }
        std::fclose(in);
    }
    std::fill(buffer.begin(), buffer.end(), 'X');
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::uint64_t done = 0; fd >= 0 && done < bytes;) {
        const std::size_t step = std::size_t(std::min<std::uint64_t>(buffer.size(), bytes - done));
        const ssize_t written = ::write(fd, buffer.data(), step);
        if (written <= 0)
            break;
        done += std::uint64_t(written);
    }
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Options {
    std::string convert = PLOTWICK_CONVERT;
    fs::path folder = fs::temp_directory_path() / "plotwick-bench-outlines";
    fs::path logo = PLOTWICK_LOGO;
    int repeat = 5;
};

// The peak resident memory the kernel reports for a child includes the memory of the parent
// it was spawned from, so the parent forgets its own peak (drawing the pictures) first.
void forgetOwnPeakMemory() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

bool convert(const Options& options, const fs::path& input, const fs::path& output,
             const std::vector<std::string>& extra, ProcessRun* run = nullptr) {
    std::vector<std::string> args = {options.convert, "-f"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(input.string());
    args.push_back(output.string());
    const ProcessRun r = runProcess(args);
    if (run)
        *run = r;
    if (r.status != 0)
        std::fprintf(stderr, "plotwick-convert failed on %s\n", input.c_str());
    return r.status == 0;
}

bool sizes(const Options& options) {
    std::printf("Sizes (bytes)\n%-32s %12s %12s %8s\n", "picture", "RS-274-D", "RS-274X", "X / D");
    const fs::path text = options.folder / "bold_text_64.bmp";
    if (!writeBmpFile(text, boldText(64, 24)))
        return false;
    for (const fs::path& picture : {options.logo, text}) {
        const fs::path d = options.folder / "out.grb";
        const fs::path x = options.folder / "out.gbr";
        if (!convert(options, picture, d, {"--format", "d"}) ||
            !convert(options, picture, x, {"--format", "x"}))
            return false;
        const double dBytes = double(fs::file_size(d));
        const double xBytes = double(fs::file_size(x));
        std::printf("%-32s %12.0f %12.0f %8.2f\n", picture.filename().c_str(), dBytes, xBytes,
                    xBytes / dBytes);
        fs::remove(d);
        fs::remove(x);
    }
    return true;
}

bool memory(const Options& options) {
    struct Case {
        std::string name;
        platform::MonoBitmap (*draw)();
        double budgetMiB;   // beyond the file
        std::string pitch;  // digits; 2^26 pitches of 0.254 mm would not fit the format
    };
    const std::vector<Case> cases = {
        {"alternating_67108864x2", [] { return alternatingPixels(1 << 26, 2); },
         16.0 * double(1 << 26) / kMiB, "001"},
        {"checkerboard_8000", [] { return alternatingPixels(8000); }, 64.0, "254"},
        {"realistic_16000", [] { return realisticDrawing(16000); }, 32.0, "254"},
    };
    std::printf("\nPeak memory of plotwick-convert --format x (%d runs)\n%-24s %10s %22s %10s\n",
                options.repeat, "picture", "file MiB", "RSS - file MiB (min..max)", "budget");
    for (const Case& c : cases) {
        const fs::path input = options.folder / (c.name + ".bmp");
        const fs::path output = options.folder / (c.name + ".gbr");
        {
            const platform::MonoBitmap picture = c.draw();
            if (!writeBmpFile(input, picture))
                return false;
        }
        forgetOwnPeakMemory();
        const double fileBytes = double(fs::file_size(input));
        std::vector<double> over;
        for (int i = 0; i < options.repeat; ++i) {
            ProcessRun run;
            if (!convert(options, input, output, {"--format", "x", "-p", c.pitch}, &run))
                return false;
            over.push_back((run.peakRssBytes - fileBytes) / kMiB);
            fs::remove(output);
        }
        const Spread s = spreadOf(over);
        std::printf("%-24s %10.1f %10.1f (%.1f..%.1f) %10.1f\n", c.name.c_str(), fileBytes / kMiB,
                    s.median, s.min, s.max, c.budgetMiB);
        if (c.name != "realistic_16000")
            fs::remove(input);
    }
    return true;
}

bool time(const Options& options) {
    const fs::path input = options.folder / "realistic_16000.bmp";
    const fs::path output = options.folder / "realistic_16000.gbr";
    const fs::path baseline = options.folder / "baseline.out";
    std::vector<double> converts;
    std::vector<double> baselines;
    std::vector<double> ratios;
    for (int i = 0; i < options.repeat; ++i) {
        const auto start = Clock::now();
        if (!convert(options, input, output, {"--format", "x"}))
            return false;
        syncFile(output);
        const double a = std::chrono::duration<double>(Clock::now() - start).count();
        const double b = readAndWriteDurably(input, fs::file_size(output), baseline);
        converts.push_back(a);
        baselines.push_back(b);
        ratios.push_back(a / b);
    }
    const Spread a = spreadOf(converts);
    const Spread b = spreadOf(baselines);
    const Spread r = spreadOf(ratios);
    std::printf("\nTime on realistic_16000, output %.1f MB (%d paired runs, A B A B ...)\n",
                double(fs::file_size(output)) / 1e6, options.repeat);
    std::printf("  A plotwick-convert --format x, then fsync     %.3f s (%.3f..%.3f)\n", a.median,
                a.min, a.max);
    std::printf("  B read the BMP, write the output's size, fsync %.3f s (%.3f..%.3f)\n", b.median,
                b.min, b.max);
    std::printf("  median A / median B %.2f; per pair %.2f (%.2f..%.2f); limit 2\n",
                a.median / b.median, r.median, r.min, r.max);
    fs::remove(output);
    fs::remove(baseline);
    fs::remove(input);
    return true;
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
        else if (flag == "--logo")
            options.logo = argv[i + 1];
        else if (flag == "--repeat")
            options.repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    std::filesystem::create_directories(options.folder);
    using namespace plotwick::bench;
    return sizes(options) && memory(options) && time(options) ? 0 : 1;
}
