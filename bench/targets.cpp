// The speed and memory targets of the conversion and the window, measured in one run on the
// same machine as paired runs: each repetition runs side A and then side B, and the figure
// is the ratio A / B of that pair, so that the load of a shared machine, which changes from
// second to second, mostly cancels out. Reported as the median of the pairs with their
// minimum and maximum; a target holds when the median does.
//
//   1. plotwick-convert on the realistic 16000 x 16000 drawing, followed by `sync` of its
//      output, against `cat IN > /dev/null; head -c SIZE /dev/zero > F; sync F` with the
//      output's size: at most 1.3x. Both sides end with their output on the disk.
//   2. plotwick-convert on the all-white 20000 x 20000 picture against `cat IN > /dev/null`:
//      at most 1.2x.
//   3. The peak memory of plotwick-convert, on every picture, at most the picture's file plus
//      32 MiB.
//   4. The window, from accepting a 20000 x 20000 picture in the open dialog to its first
//      paint, offscreen: at most 0.3 s; its memory growth over the window without a picture at
//      most the file plus 32 MiB (plotwick-bench-window, one process per opening).
// Also prints, for information, the RS-274X run on the realistic drawing against the same
// baseline as target 1, and the median time and peak memory of every picture in both forms.
//
//   plotwick-bench-targets [--convert PATH] [--window PATH] [--dir FOLDER] [--repeat N]
//
// Exit status 0 when every target holds. POSIX only (posix_spawn, wait4, /proc).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_pictures.h"
#include "child_process.h"
#include "flag_pairs.h"
#include "paired_timing.h"

namespace plotwick::bench {
namespace {

namespace fs = std::filesystem;

// Runs the processes one after the other, as one timed side of a pair.
std::optional<double> runInTurn(const std::vector<std::vector<std::string>>& commands,
                                double* peakRssBytes = nullptr) {
    double seconds = 0;
    for (const auto& command : commands) {
        const ProcessRun run = runProcess(command);
        if (!run.succeeded()) {
            std::fprintf(stderr, "failed: %s\n", command.front().c_str());
            return std::nullopt;
        }
        seconds += run.seconds;
        if (peakRssBytes && command == commands.front())
            *peakRssBytes = std::max(*peakRssBytes, run.peakRssBytes);
    }
    return seconds;
}

struct Options {
    std::string convert = PLOTWICK_CONVERT;
    std::string window = PLOTWICK_WINDOW_BENCH;
    fs::path folder = fs::temp_directory_path() / "plotwick-bench";
    int repeat = 9;
};

struct Figure {
    std::string what;
    Spread spread;
    double limit = 0;  // 0: shown, but no target
};

struct Picture {
    std::string name;
    std::function<platform::MonoBitmap()> draw;
    bool topDown = false;
};

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> kPictures = {
        {"realistic_16000", [] { return realisticDrawing(16000); }},
        {"alternating_4000", [] { return alternatingPixels(4000); }},
        {"all_dark_20000", [] { return uniformPicture(20000, true); }},
        {"all_white_20000", [] { return uniformPicture(20000, false); }},
        {"all_white_20000_top_down", [] { return uniformPicture(20000, false); }, true},
    };
    return kPictures;
}

class Bench {
  public:
    explicit Bench(Options options) : o_(std::move(options)) {}

    int run() {
        if (!drawPictures())
            return 2;
        forgetOwnPeakMemory();
        bool ok = true;
        ok &= pairedConversion("1. D run + sync / (cat IN; head -c SIZE /dev/zero > F; sync F)",
                               "realistic_16000", "d", true, 1.3);
        ok &= pairedConversion("   X run + sync / the same (no target here)", "realistic_16000",
                               "x", true, 0);
        ok &= pairedConversion("2. D run on all_white_20000 / cat IN > /dev/null",
                               "all_white_20000", "d", false, 1.2);
        ok &= pairedConversion("   the same, top-down file / cat IN > /dev/null",
                               "all_white_20000_top_down", "d", false, 0);
        ok &= conversionTable();
        ok &= window("all_white_20000");
        ok &= window("realistic_16000");
        if (!ok)
            return 2;
        return report() ? 0 : 1;
    }

  private:
    fs::path input(const std::string& name) const { return o_.folder / (name + ".bmp"); }
    fs::path output() const { return o_.folder / "out.gbr"; }
    double fileBytes(const std::string& name) const { return double(fs::file_size(input(name))); }

    bool drawPictures() {
        fs::create_directories(o_.folder);
        std::printf("Drawing the pictures in %s ...\n", o_.folder.c_str());
        for (const Picture& picture : pictures()) {
            if (!writeBmpFile(input(picture.name), picture.draw(), picture.topDown)) {
                std::fprintf(stderr, "cannot write the pictures to %s\n", o_.folder.c_str());
                return false;
            }
        }
        return true;
    }

    std::vector<std::string> convertCommand(const std::string& name,
                                            const std::string& form) const {
        return {o_.convert, "-f", "--format", form, input(name).string(), output().string()};
    }

    // A: the conversion (then `sync OUT` when `durable`); B: reading the picture (and
    // durably writing a file of the output's size when `durable`).
    bool pairedConversion(const std::string& what, const std::string& name, const std::string& form,
                          bool durable, double limit) {
        // One run first, for the output's size and a warm page cache on both sides.
        if (!runInTurn({convertCommand(name, form)}))
            return false;
        const std::string size = std::to_string(fs::file_size(output()));
        const std::string in = "'" + input(name).string() + "'";
        const std::string baselineFile = "'" + (o_.folder / "baseline.out").string() + "'";
        const std::string baseline = durable ? "cat " + in + " > /dev/null; head -c " + size +
                                                   " /dev/zero > " + baselineFile + "; sync " +
                                                   baselineFile
                                             : "cat " + in + " > /dev/null";
        std::vector<double> ratios;
        std::vector<double> aSeconds;
        std::vector<double> bSeconds;
        double peak = 0;
        for (int i = 0; i < o_.repeat; ++i) {
            std::vector<std::vector<std::string>> a = {convertCommand(name, form)};
            if (durable)
                a.push_back({"/bin/sync", output().string()});
            const auto timeA = runInTurn(a, &peak);
            const auto timeB = runInTurn({{"/bin/sh", "-c", baseline}});
            if (!timeA || !timeB)
                return false;
            ratios.push_back(*timeA / *timeB);
            aSeconds.push_back(*timeA);
            bSeconds.push_back(*timeB);
        }
        const Spread a = spreadOf(aSeconds);
        const Spread b = spreadOf(bSeconds);
        std::printf("%-66s A %.3f s, B %.3f s (medians)\n", what.c_str(), a.median, b.median);
        figures_.push_back({what, spreadOf(ratios), limit});
        fs::remove(o_.folder / "baseline.out");
        return true;
    }

    // Every picture in both forms: the median time, and the peak memory against the file's
    // size, which target 3 bounds.
    bool conversionTable() {
        std::printf("\n%-26s %4s %10s %10s %10s %14s %10s\n", "plotwick-convert on", "form",
                    "median s", "min s", "max s", "peak RSS MiB", "BMP MiB");
        double worstOverFile[2] = {-1e300, -1e300};
        for (const Picture& picture : pictures()) {
            for (const std::string form : {"d", "x"}) {
                std::vector<double> seconds;
                double peak = 0;
                for (int i = 0; i < std::max(3, o_.repeat / 3); ++i) {
                    const auto time = runInTurn({convertCommand(picture.name, form)}, &peak);
                    if (!time)
                        return false;
                    seconds.push_back(*time);
                }
                const Spread s = spreadOf(seconds);
                const double file = fileBytes(picture.name);
                std::printf("%-26s %4s %10.3f %10.3f %10.3f %14.1f %10.1f\n", picture.name.c_str(),
                            form.c_str(), s.median, s.min, s.max, peak / kMiB, file / kMiB);
                double& worst = worstOverFile[form == "d" ? 0 : 1];
                worst = std::max(worst, (peak - file) / kMiB);
            }
        }
        fs::remove(output());
        const double d = worstOverFile[0];
        const double x = worstOverFile[1];
        figures_.push_back(
            {"3. peak RSS of plotwick-convert - BMP file size, D (worst, MiB)", {d, d, d}, 32.0});
        figures_.push_back({"   the same, X (no target here)", {x, x, x}, 0});
        std::printf("\n");
        return true;
    }

    // Target 4: each opening in a process of its own, so that each starts from a window
    // without a picture.
    bool window(const std::string& name) {
        if (o_.window.empty()) {
            std::printf("No window bench: built without the window.\n");
            return true;
        }
        std::vector<double> seconds;
        std::vector<double> growthOverFile;
        const fs::path result = o_.folder / "window.txt";
        for (int i = 0; i < o_.repeat; ++i) {
            if (!runProcess({o_.window, input(name).string(), result.string()}).succeeded()) {
                std::fprintf(stderr, "plotwick-bench-window failed on %s\n", name.c_str());
                return false;
            }
            double s = 0;
            double growth = 0;
            std::ifstream(result) >> s >> growth;
            seconds.push_back(s);
            growthOverFile.push_back((growth - fileBytes(name)) / kMiB);
        }
        fs::remove(result);
        figures_.push_back(
            {"4. window: accepted to first paint, " + name + " (s)", spreadOf(seconds), 0.3});
        figures_.push_back({"   window: memory growth - BMP file size, " + name + " (MiB)",
                            spreadOf(growthOverFile), 32.0});
        return true;
    }

    bool report() const {
        std::printf("%-68s %9s %9s %9s %7s\n", "target (paired runs: median, min, max)", "median",
                    "min", "max", "limit");
        bool holds = true;
        for (const Figure& f : figures_) {
            const bool target = f.limit > 0;
            const bool held = !target || f.spread.median <= f.limit;
            holds &= held;
            std::printf("%-68s %9.3f %9.3f %9.3f ", f.what.c_str(), f.spread.median, f.spread.min,
                        f.spread.max);
            if (target)
                std::printf("%7.2f  %s\n", f.limit, held ? "holds" : "FAILS");
            else
                std::printf("%7s\n", "-");
        }
        std::printf("(%d pairs or openings each)\n", o_.repeat);
        return holds;
    }

    Options o_;
    std::vector<Figure> figures_;
};

}  // namespace
}  // namespace plotwick::bench

int main(int argc, char** argv) {
    plotwick::bench::Options options;
    plotwick::bench::readFlagPairs(argc, argv, [&](std::string_view flag, const char* value) {
        if (flag == "--convert")
            options.convert = value;
        else if (flag == "--window")
            options.window = value;
        else if (flag == "--dir")
            options.folder = value;
        else if (flag == "--repeat")
            options.repeat = plotwick::bench::countOf(value);
    });
    return plotwick::bench::Bench(options).run();
}
