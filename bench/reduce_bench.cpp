// Converting a grey PNG, measured against its floor and against the program a user would pick
// instead, each comparison as paired runs (A B A B ...) in one run, reported as the median of
// the per-pair ratios with their minimum and maximum:
//   floor   plotwick-convert -f on a 16000 x 16000 8-bit grey PNG, RS-274-D (the converter
//           writes durably: its output is on the disk when it exits), with --threshold 128,
//           --dither halftone, --dither diffusion and the automatic threshold, each against
//           plotwick-bench-png-floor on the same file (libpng alone, rows thrown away):
//           at most 1.3x, 2x, 2x and 2.3x;
//   peer    plotwick-convert --threshold 128 on a 4000 x 4000 grey PNG against ImageMagick's
//           `convert IN.png -threshold 50% OUT.pbm`: at most 0.25x;
//   memory  the peak resident memory of every plotwick-convert run above, at most the one-bit
//           picture (width x height / 8 bytes) plus 64 MiB.
//
//   plotwick-bench-reduce [--convert PATH] [--floor PATH] [--magick PATH] [--dir FOLDER]
//                         [--repeat N] [--only TEXT]
//
// The pictures are the realistic drawing of the other benchmarks in grey: black strokes on
// white with a grey rim beside each stroke, and a bar across the bottom thirty-second shaded
// from black to white, as a logo with smoothed edges and a gradient has; written once into
// FOLDER (default /tmp/plotwick-bench-reduce) with libpng's default compression and kept for
// the next run. Exit status 0 when every target holds. POSIX only (posix_spawn, wait4).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench_pictures.h"
#include "child_process.h"
#include "flag_pairs.h"
#include "paired_timing.h"
#include "support/grey_png_file.h"

namespace plotwick::bench {
namespace {

namespace fs = std::filesystem;

// The grey picture of `size` x `size`, written row by row from the one-bit drawing.
bool writeGreyPng(const fs::path& path, std::int32_t size) {
    const platform::MonoBitmap drawing = realisticDrawing(size);
    const fs::path partial = path.string() + ".partial";
    const std::int32_t band = size / 32;  // a shaded bar across the bottom: a ramp
    const bool written =
        testsupport::writeGreyPng(partial, size, size, [&](int y, std::vector<png_byte>& row) {
            const auto dark = [&](std::int32_t x) {
                return x >= 0 && x < size && drawing.pixel(x, y) != platform::kWhite;
            };
            for (std::int32_t x = 0; x < size; ++x) {
                // Dark strokes on white with a grey rim where a white pixel touches one, as a
                // drawing program's smoothing leaves them.
                int grey = dark(x) ? 0 : dark(x - 1) || dark(x + 1) ? 128 : 255;
                if (y >= size - band)
                    grey = int(255LL * x / size);
                row[std::size_t(x)] = png_byte(grey);
            }
        });
    if (!written)
        return false;
    std::error_code error;
    fs::rename(partial, path, error);
    return !error;
}

struct Options {
    std::string convert = PLOTWICK_CONVERT;
    std::string floor = PLOTWICK_PNG_FLOOR;
    std::string magick = "convert";
    fs::path folder = fs::temp_directory_path() / "plotwick-bench-reduce";
    int repeat = 7;
    std::string only;  // only the comparisons whose description holds this
};

struct Comparison {
    std::string what;
    std::vector<std::string> a;
    std::vector<std::string> b;
    double limit;
    double oneBitBytes;  // for the memory target of side A
};

bool report(const Comparison& c, int repeat) {
    std::vector<double> as, bs, ratios;
    double peak = 0;
    for (int i = 0; i < repeat; ++i) {
        const ProcessRun a = runProcess(c.a);
        const ProcessRun b = runProcess(c.b);
        if (!a.succeeded() || !b.succeeded()) {
            std::fprintf(stderr, "failed: %s\n", (a.succeeded() ? c.b : c.a).front().c_str());
            return false;
        }
        as.push_back(a.seconds);
        bs.push_back(b.seconds);
        ratios.push_back(a.seconds / b.seconds);
        peak = std::max(peak, a.peakRssBytes);
    }
    const Spread a = spreadOf(as), b = spreadOf(bs), r = spreadOf(ratios);
    const double memoryLimit = c.oneBitBytes + 64 * kMiB;
    const bool holds = r.median <= c.limit && peak <= memoryLimit;
    std::printf("%s\n  A %.3f s (%.3f..%.3f)  B %.3f s (%.3f..%.3f)\n", c.what.c_str(), a.median,
                a.min, a.max, b.median, b.min, b.max);
    std::printf(
        "  A / B per pair: median %.2f (%.2f..%.2f), limit %.2f; peak memory of A "
        "%.1f MiB, limit %.1f MiB: %s\n",
        r.median, r.min, r.max, c.limit, peak / kMiB, memoryLimit / kMiB,
        holds ? "holds" : "MISSED");
    std::fflush(stdout);
    return holds;
}

}  // namespace
}  // namespace plotwick::bench

int main(int argc, char** argv) {
    using namespace plotwick::bench;
    Options options;
    readFlagPairs(argc, argv, [&](std::string_view flag, const char* value) {
        if (flag == "--convert")
            options.convert = value;
        else if (flag == "--floor")
            options.floor = value;
        else if (flag == "--magick")
            options.magick = value;
        else if (flag == "--dir")
            options.folder = value;
        else if (flag == "--repeat")
            options.repeat = countOf(value);
        else if (flag == "--only")
            options.only = value;
    });
    fs::create_directories(options.folder);
    const fs::path large = options.folder / "grey_16000.png";
    const fs::path small = options.folder / "grey_4000.png";
    for (const auto& [path, size] : {std::pair{large, 16000}, std::pair{small, 4000}}) {
        if (!fs::exists(path) && !writeGreyPng(path, size)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    forgetOwnPeakMemory();
    const std::string out = (options.folder / "out.grb").string();
    const std::vector<std::string> floor = {options.floor, large.string()};
    const auto convert = [&](std::vector<std::string> args, const fs::path& input) {
        std::vector<std::string> command = {options.convert, "-f"};
        command.insert(command.end(), args.begin(), args.end());
        command.push_back(input.string());
        command.push_back(out);
        return command;
    };
    const double largeBits = 16000.0 * 16000.0 / 8;
    const std::vector<Comparison> comparisons = {
        {"16000 x 16000 grey PNG, --threshold 128, against libpng alone",
         convert({"--threshold", "128"}, large), floor, 1.3, largeBits},
        {"16000 x 16000 grey PNG, --dither halftone, against libpng alone",
         convert({"--dither", "halftone"}, large), floor, 2.0, largeBits},
        {"16000 x 16000 grey PNG, --dither diffusion, against libpng alone",
         convert({"--dither", "diffusion"}, large), floor, 2.0, largeBits},
        {"16000 x 16000 grey PNG, the automatic threshold, against libpng alone",
         convert({}, large), floor, 2.3, largeBits},
        {"4000 x 4000 grey PNG, --threshold 128, against ImageMagick's -threshold 50%",
         convert({"--threshold", "128"}, small),
         {options.magick, small.string(), "-threshold", "50%",
          (options.folder / "out.pbm").string()},
         0.25,
         4000.0 * 4000.0 / 8},
    };
    // One run of each side first, so that both read the picture from the page cache.
    runProcess(floor);
    runProcess(comparisons.back().b);
    std::printf("%d paired runs each (A B A B ...)\n", options.repeat);
    bool all = true;
    for (const Comparison& c : comparisons) {
        if (c.what.find(options.only) != std::string::npos)
            all = report(c, options.repeat) && all;
    }
    fs::remove(out);
    fs::remove(options.folder / "out.pbm");
    return all ? 0 : 1;
}
