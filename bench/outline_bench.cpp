// The RS-274X outline form measured against its targets, each side of a comparison a process
// of its own taking turns with the other (A B A B ...) in one run, reported as the median of
// the per-pair ratios with their minimum and maximum:
//   sizes    plotwick-convert --format x against --format d on the sample logo and on a line
//            of 64-pixel-high bold capitals (bytes are the same every run);
//   time     the whole run on the realistic 16000 x 16000 drawing, until its output is on the
//            disk, against reading the picture file and durably writing a file of the
//            output's size (this program started again as the baseline): at most 1.5;
//            the RS-274X run against the RS-274-D run on random pixels and on an ordered
//            dither, each 4000 x 4000: at most 3;
//            random pixels 4000 x 4000 against 2000 x 2000: at most 4.5;
//            the RS-274X run against potrace tracing the same picture (`potrace -b geojson
//            -t 0 -a 0 -n`), both writing to /dev/null, on every picture here: below 1;
//   memory   the peak resident memory of plotwick-convert --format x, less the picture file's
//            size: at most 32 MiB on the realistic drawing, 64 MiB on random pixels, the
//            dither, the comb and the 8000 x 8000 checkerboard, 12 bytes per column on a
//            2^26 x 2 picture of alternating pixels.
//
//   plotwick-bench-outlines [--convert PATH] [--potrace PATH] [--dir FOLDER] [--repeat N]
//                           [--logo BMP] [--only GROUPS]
// GROUPS, letters run together, picks what is measured (default all): s sizes, t the times
// of targets 1 to 3, p the times against potrace, m memory.
//   plotwick-bench-outlines --baseline IN BYTES OUT     (one baseline run, used by the above)
//   plotwick-bench-outlines --signed-baseline IN BYTES OUT
//            (the same with the bytes signed as an RS-274X file signs itself: the floor that
//            the file's own signature sets under targets 1 and 2, measured beside them)
//
// Exit status 0 when every target holds. POSIX only (posix_spawn, wait4, fsync).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_pictures.h"
#include "child_process.h"
#include "flag_pairs.h"
#include "paired_timing.h"
#include "platform/core/md5_output.h"

namespace plotwick::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Waits until what was written to `path` is on the disk.
void syncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Hands every text to a file descriptor; the signed baseline's bytes go out through it.
class DescriptorOutput : public platform::TextOutput {
  public:
    explicit DescriptorOutput(int fd) : fd_(fd) {}
    void write(std::string_view text) override {
        while (ok_ && !text.empty()) {
            const ssize_t written = ::write(fd_, text.data(), text.size());
            ok_ = written > 0;
            if (ok_)
                text.remove_prefix(std::size_t(written));
        }
    }
    bool ok() const { return ok_; }

  private:
    int fd_;
    bool ok_ = true;
};

// The baseline of the time target, run as a process of its own: reads `input` whole, then
// writes `bytes` bytes to `output` and waits until they are on the disk. `signed_` passes them
// through the signature every RS-274X file carries of itself (platform::Md5Output), which
// no conversion can leave out: that side is the floor of the target. The bytes are lines
// shaped like the outlines' records, so the signature drops as many line ends as there.
int readAndWriteDurably(const fs::path& input, std::uint64_t bytes, const fs::path& output,
                        bool signed_) {
    std::string buffer(std::size_t(1) << 20, '\0');
    if (std::FILE* in = std::fopen(input.c_str(), "rb")) {
        while (std::fread(buffer.data(), 1, buffer.size(), in) == buffer.size()) {
        }
        std::fclose(in);
    }
    const std::string_view line = "X12345678D01*\n";
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = line[i % line.size()];
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 1;
    DescriptorOutput file(fd);
    platform::Md5Output signature(file);
    platform::TextOutput& out = signed_ ? static_cast<platform::TextOutput&>(signature) : file;
    for (std::uint64_t done = 0; done < bytes && file.ok();) {
        const std::size_t step = std::size_t(std::min<std::uint64_t>(buffer.size(), bytes - done));
        out.write(std::string_view(buffer).substr(0, step));
        done += step;
    }
    if (signed_ && signature.hexDigest().empty())
        return 1;
    const bool synced = file.ok() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced ? 0 : 1;
}

struct Options {
    std::string self;
    std::string convert = PLOTWICK_CONVERT;
    std::string potrace = "/usr/bin/potrace";
    fs::path folder = fs::temp_directory_path() / "plotwick-bench-outlines";
    fs::path logo = PLOTWICK_LOGO;
    int repeat = 5;
    std::string only = "stpm";
    bool wants(char group) const { return only.find(group) != std::string::npos; }
};

struct Figure {
    std::string what;
    Spread spread;
    double limit;
    bool below = false;  // the target is strictly below the limit
    bool floor = false;  // not a target: the least a conversion can take, beside the limit
};

class Bench {
  public:
    explicit Bench(Options options) : o_(std::move(options)) {}

    int run() {
        fs::create_directories(o_.folder);
        const bool done = drawPictures() && (!o_.wants('s') || sizes()) &&
                          (!(o_.wants('t') || o_.wants('p')) || times()) &&
                          (!o_.wants('m') || memory());
        if (!done)
            return 2;
        return report() ? 0 : 1;
    }

  private:
    fs::path input(const std::string& name) const { return o_.folder / (name + ".bmp"); }
    fs::path output() const { return o_.folder / "out.gbr"; }

    std::vector<std::string> convert(const std::string& name, const std::string& form,
                                     const std::string& pitch = "254") const {
        return {o_.convert, "-f",  "--format",           form,
                "-p",       pitch, input(name).string(), output().string()};
    }
    // Against potrace both sides write to /dev/null: the converter's commit of a file, with
    // its flushes to the disk, has no counterpart in potrace.
    std::vector<std::string> potrace(const std::string& name) const {
        return {o_.potrace,           "-b", "geojson",  "-t", "0", "-a", "0", "-n",
                input(name).string(), "-o", "/dev/null"};
    }
    std::vector<std::string> convertToNowhere(const std::string& name) const {
        return {o_.convert, "-f", "--format", "x", input(name).string(), "/dev/null"};
    }

    bool runOk(const std::vector<std::string>& args, ProcessRun* run = nullptr) const {
        const ProcessRun r = runProcess(args);
        if (run)
            *run = r;
        if (r.status != 0)
            std::fprintf(stderr, "failed (%d): %s %s\n", r.status, args.front().c_str(),
                         args.size() > 1 ? args.back().c_str() : "");
        return r.status == 0;
    }

    // A B A B ...: the median, least and greatest of the per-pair ratios A / B, after one run
    // of A, which puts the picture in the page cache for both.
    bool paired(const std::string& what, const std::function<bool(double&)>& a,
                const std::function<bool(double&)>& b, double limit, bool below = false) {
        double ignored = 0;
        if (!a(ignored))
            return false;
        std::vector<double> ratios, as, bs;
        for (int i = 0; i < o_.repeat; ++i) {
            double ta = 0, tb = 0;
            if (!a(ta) || !b(tb))
                return false;
            ratios.push_back(ta / tb);
            as.push_back(ta);
            bs.push_back(tb);
        }
        const Spread sa = spreadOf(as);
        const Spread sb = spreadOf(bs);
        std::printf("%-64s A %.3f s (%.3f..%.3f), B %.3f s (%.3f..%.3f)\n", what.c_str(), sa.median,
                    sa.min, sa.max, sb.median, sb.min, sb.max);
        std::fflush(stdout);
        figures_.push_back({what, spreadOf(ratios), limit, below});
        return true;
    }

    std::function<bool(double&)> timed(std::vector<std::string> args) const {
        return [this, args](double& seconds) {
            ProcessRun r;
            const bool ok = runOk(args, &r);
            seconds = r.seconds;
            return ok;
        };
    }

    bool sizes() {
        std::printf("Sizes (bytes)\n%-32s %12s %12s %8s\n", "picture", "RS-274-D", "RS-274X",
                    "X / D");
        for (const std::string name : {"logo", "bold_text_64"}) {
            const fs::path d = o_.folder / "out.grb";
            if (!runOk({o_.convert, "-f", "--format", "d", input(name).string(), d.string()}) ||
                !runOk(convert(name, "x")))
                return false;
            const double dBytes = double(fs::file_size(d));
            const double xBytes = double(fs::file_size(output()));
            std::printf("%-32s %12.0f %12.0f %8.2f\n", name.c_str(), dBytes, xBytes,
                        xBytes / dBytes);
            fs::remove(d);
        }
        std::printf("\n");
        return true;
    }

    bool drawPictures() {
        std::printf("Drawing the pictures in %s ...\n", o_.folder.c_str());
        std::fflush(stdout);
        fs::copy_file(o_.logo, input("logo"), fs::copy_options::overwrite_existing);
        return writeBmpFile(input("bold_text_64"), boldText(64, 24)) &&
               writeBmpFile(input("realistic_16000"), realisticDrawing(16000)) &&
               writeBmpFile(input("random_2000"), randomPixels(2000)) &&
               writeBmpFile(input("random_4000"), randomPixels(4000)) &&
               writeBmpFile(input("dither_4000"), orderedDither(4000)) &&
               writeBmpFile(input("comb_8000"), comb(8000)) &&
               writeBmpFile(input("checkerboard_8000"), alternatingPixels(8000));
    }

    bool times() {
        bool ok = !o_.wants('t') || targetTimes();
        if (o_.wants('p'))
            ok = ok && againstPotrace();
        std::printf("\n");
        return ok;
    }

    bool targetTimes() {
        const std::string realistic = "realistic_16000";
        if (!runOk(convert(realistic, "x")))
            return false;
        const std::string bytes = std::to_string(fs::file_size(output()));
        auto xDurably = [this, realistic](double& seconds) {
            const auto start = Clock::now();
            const bool ok = runOk(convert(realistic, "x"));
            syncFile(output());
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return ok;
        };
        bool ok = paired("1. X run + fsync / (read IN, write its size, fsync), realistic_16000",
                         xDurably, baseline("--baseline", realistic, bytes), 1.5);
        ok = ok && floorPair("1. floor: the same baseline, its bytes signed / the baseline",
                             baseline("--signed-baseline", realistic, bytes),
                             baseline("--baseline", realistic, bytes), 1.5);
        for (const std::string name : {"random_4000", "dither_4000"}) {
            if (!ok || !runOk(convert(name, "x")))
                return false;
            const std::string xBytes = std::to_string(fs::file_size(output()));
            ok = paired("2. X run / D run, " + name, timed(convert(name, "x")),
                        timed(convert(name, "d")), 3.0) &&
                 floorPair("2. floor: (read IN, write X's size signed, fsync) / D run, " + name,
                           baseline("--signed-baseline", name, xBytes), timed(convert(name, "d")),
                           3.0);
        }
        fs::remove(o_.folder / "baseline.out");
        ok = ok && paired("3. X run, random_4000 / random_2000", timed(convert("random_4000", "x")),
                          timed(convert("random_2000", "x")), 4.5);
        return ok;
    }

    // One run of this program as the baseline of `picture`, writing `bytes` bytes.
    std::function<bool(double&)> baseline(const std::string& mode, const std::string& picture,
                                          const std::string& bytes) const {
        return timed(
            {o_.self, mode, input(picture).string(), bytes, (o_.folder / "baseline.out").string()});
    }

    // A pair measured like a target's, reported as the floor under that target's limit.
    bool floorPair(const std::string& what, const std::function<bool(double&)>& a,
                   const std::function<bool(double&)>& b, double limit) {
        if (!paired(what, a, b, limit))
            return false;
        figures_.back().floor = true;
        return true;
    }

    bool againstPotrace() {
        bool ok = true;
        // potrace takes minutes to hours on the fine-grained pictures, so it is stopped once it
        // has taken three times as long as the conversion just before it, or 5 s: that side
        // then counts as the time it was given, and the ratio is an upper bound.
        for (const std::string name : {"logo", "bold_text_64", "realistic_16000", "random_4000",
                                       "dither_4000", "comb_8000", "checkerboard_8000"}) {
            double given = 0;
            const auto convertTimed = [&, name](double& seconds) {
                const bool ok = timed(convertToNowhere(name))(seconds);
                given = std::max(5.0, 3 * seconds);
                return ok;
            };
            const auto potraceTimed = [&, name](double& seconds) {
                const ProcessRun r = runProcess(potrace(name), given);
                const bool stopped = r.status == kStoppedStatus;
                seconds = stopped ? given : r.seconds;
                stopped_ += stopped;
                return r.status == 0 || stopped;
            };
            stopped_ = 0;
            ok = ok && paired("5. X run / potrace, " + name, convertTimed, potraceTimed, 1.0, true);
            if (stopped_ > 0)
                std::printf("   (potrace stopped %d times at 3 x the conversion's time)\n",
                            stopped_);
        }
        return ok;
    }

    bool memory() {
        struct Case {
            std::string name;
            double budgetMiB;   // beyond the file
            std::string pitch;  // 2^26 pitches of 0.254 mm would not fit the format
        };
        const double wideColumns = double(1 << 26);
        if (!writeBmpFile(input("alternating_67108864x2"), alternatingPixels(1 << 26, 2)))
            return false;
        forgetOwnPeakMemory();  // after drawing the pictures, which the children would inherit
        const std::vector<Case> cases = {
            {"realistic_16000", 32.0, "254"},
            {"random_4000", 64.0, "254"},
            {"dither_4000", 64.0, "254"},
            {"comb_8000", 64.0, "254"},
            {"checkerboard_8000", 64.0, "254"},
            {"alternating_67108864x2", 12.0 * wideColumns / kMiB, "001"},
        };
        std::printf("Peak memory of plotwick-convert --format x (%d runs)\n", o_.repeat);
        for (const Case& c : cases) {
            const double fileBytes = double(fs::file_size(input(c.name)));
            std::vector<double> over;
            for (int i = 0; i < o_.repeat; ++i) {
                ProcessRun run;
                if (!runOk(convert(c.name, "x", c.pitch), &run))
                    return false;
                over.push_back((run.peakRssBytes - fileBytes) / kMiB);
            }
            const Spread s = spreadOf(over);
            std::printf("%-28s file %9.1f MiB, peak - file %9.1f MiB (%.1f..%.1f)\n",
                        c.name.c_str(), fileBytes / kMiB, s.median, s.min, s.max);
            if (c.name.starts_with("alternating")) {
                const double perColumn = kMiB / wideColumns;
                figures_.push_back({"6. peak - file, bytes per column, " + c.name,
                                    {s.median * perColumn, s.min * perColumn, s.max * perColumn},
                                    12.0});
            } else {
                figures_.push_back({"6. peak - file, MiB, " + c.name, s, c.budgetMiB});
            }
        }
        fs::remove(output());
        std::printf("\n");
        return true;
    }

    bool report() const {
        std::printf("%-72s %8s %8s %8s %7s\n", "target (paired runs: median, min, max)", "median",
                    "min", "max", "limit");
        bool holds = true;
        for (const Figure& f : figures_) {
            const bool held = f.below ? f.spread.median < f.limit : f.spread.median <= f.limit;
            if (!f.floor)
                holds &= held;
            const char* verdict = f.floor
                                      ? (held ? "floor below the limit" : "floor ABOVE the limit")
                                      : (held ? "holds" : "FAILS");
            std::printf("%-72s %8.3f %8.3f %8.3f %7.2f  %s\n", f.what.c_str(), f.spread.median,
                        f.spread.min, f.spread.max, f.limit, verdict);
        }
        std::printf("(%d pairs or runs each)\n", o_.repeat);
        return holds;
    }

    Options o_;
    std::vector<Figure> figures_;
    int stopped_ = 0;
};

}  // namespace
}  // namespace plotwick::bench

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc == 5 &&
        (std::string(argv[1]) == "--baseline" || std::string(argv[1]) == "--signed-baseline"))
        return plotwick::bench::readAndWriteDurably(argv[2], std::stoull(argv[3]), argv[4],
                                                    std::string(argv[1]) == "--signed-baseline");
    plotwick::bench::Options options;
    options.self = fs::canonical("/proc/self/exe").string();
    plotwick::bench::readFlagPairs(argc, argv, [&](std::string_view flag, const char* value) {
        if (flag == "--convert")
            options.convert = value;
        else if (flag == "--potrace")
            options.potrace = value;
        else if (flag == "--dir")
            options.folder = value;
        else if (flag == "--logo")
            options.logo = value;
        else if (flag == "--only")
            options.only = value;
        else if (flag == "--repeat")
            options.repeat = plotwick::bench::countOf(value);
    });
    return plotwick::bench::Bench(options).run();
}
