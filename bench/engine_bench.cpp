// The engine alone on pictures held in memory: the run scan, the whole RS-274-D program
// written to an output that only counts bytes, and one plain pass over the same bytes for
// comparison. Figures in megapixels per second and MB of output per second.

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

#include "bench_pictures.h"
#include "conversion/gerber_writer.h"
#include "conversion/run_scanner.h"

namespace plotwick::bench {
namespace {

struct CountRuns : conversion::RunSink {
    void run(const conversion::PixelRun& run) override { count += run.lastColumn; }
    std::int64_t count = 0;
};

struct CountBytes : platform::TextOutput {
    void write(std::string_view text) override { bytes += text.size(); }
    std::size_t bytes = 0;
};

enum Picture { kRealistic, kAlternating, kAllDark, kAllWhite, kAllWhiteTopDown };

// Each picture drawn once and kept for every benchmark that uses it.
const platform::MonoBitmap& picture(Picture which) {
    static std::map<Picture, platform::MonoBitmap> pictures;
    auto found = pictures.find(which);
    if (found == pictures.end()) {
        switch (which) {
            case kRealistic:
                found = pictures.emplace(which, realisticDrawing(16000)).first;
                break;
            case kAlternating:
                found = pictures.emplace(which, alternatingPixels(4000)).first;
                break;
            case kAllDark:
                found = pictures.emplace(which, uniformPicture(20000, true)).first;
                break;
            case kAllWhite:
                found = pictures.emplace(which, uniformPicture(20000, false)).first;
                break;
            case kAllWhiteTopDown:
                found = pictures.emplace(which, uniformPicture(20000, false, false)).first;
                break;
        }
    }
    return found->second;
}

void setPixelRate(benchmark::State& state, const platform::MonoBitmap& bitmap) {
    const double pixels = double(bitmap.width()) * double(bitmap.height());
    state.counters["Mpx/s"] =
        benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void scan(benchmark::State& state, Picture which) {
    const auto& bitmap = picture(which);
    for (auto _ : state) {
        CountRuns sink;
        conversion::scanRuns(bitmap, sink);
        benchmark::DoNotOptimize(sink.count);
    }
    setPixelRate(state, bitmap);
}

void write(benchmark::State& state, Picture which) {
    const auto& bitmap = picture(which);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountBytes out;
        conversion::writeGerber(out, bitmap, 10, "254");
        bytes = out.bytes;
    }
    setPixelRate(state, bitmap);
    state.counters["MB/s"] =
        benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["output MB"] = double(bytes) / 1e6;
}

// One pass over the white picture's bytes looking for a byte that is not there: the floor a
// scan of the same bytes is measured against.
void plainPass(benchmark::State& state) {
    const auto& bitmap = picture(kAllWhite);
    // Bottom-up storage: the bottom row comes first in memory.
    const std::uint8_t* start = bitmap.rowUnchecked(bitmap.height() - 1).data();
    const std::size_t size = bitmap.stride() * std::size_t(bitmap.height());
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(start, 0x01, size));
    setPixelRate(state, bitmap);
}

BENCHMARK_CAPTURE(scan, realistic_16000, kRealistic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scan, alternating_4000, kAlternating)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scan, all_dark_20000, kAllDark)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scan, all_white_20000, kAllWhite)->Unit(benchmark::kMillisecond);
// Rows stored top-down are scanned from the end of memory backwards, row by row.
BENCHMARK_CAPTURE(scan, all_white_20000_top_down, kAllWhiteTopDown)->Unit(benchmark::kMillisecond);
BENCHMARK(plainPass)->Name("memchr/all_white_20000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, realistic_16000, kRealistic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, alternating_4000, kAlternating)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, all_dark_20000, kAllDark)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, all_white_20000, kAllWhite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plotwick::bench

BENCHMARK_MAIN();
