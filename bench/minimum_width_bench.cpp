// The board house's minimum on 20000 x 20000 pictures: the count of too thin and too narrow
// pixels at several sides, each run paired with one plain pass over the same bytes (every
// word read and folded by exclusive or), A B A B ... in one run. Prints the median, minimum and
// maximum of each side and the ratio of the medians; the target is a median under 0.3 s for
// the count of both kinds.
//
//   plotwick-bench-minimum-width [--pairs N] [--side K]...
//
// Exit status 0 when every median of the count holds the target.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "conversion/minimum_width.h"
#include "flag_pairs.h"
#include "paired_timing.h"

namespace plotwick::bench {
namespace {

constexpr double kTargetSeconds = 0.3;

// One pass over every byte of the picture's rows, the least any check can cost: every
// 64-bit word read once and folded into one by exclusive or.
std::uint64_t plainPass(const platform::MonoBitmap& picture) {
    // The rows are one block, the top or the bottom row first.
    const std::uint8_t* first =
        std::min(picture.rowUnchecked(0).data(), picture.rowUnchecked(picture.height() - 1).data());
    const std::size_t words = picture.stride() * std::size_t(picture.height()) / 8;
    std::uint64_t folded = 0;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t word;
        std::memcpy(&word, first + i * 8, 8);
        folded ^= word;
    }
    return folded;
}

int run(int pairs, const std::vector<std::int32_t>& sides) {
    struct Case {
        const char* name;
        platform::MonoBitmap picture;
    };
    std::printf("Drawing the pictures ...\n");
    std::vector<Case> cases;
    cases.push_back({"realistic_20000", realisticDrawing(20000)});
    cases.push_back({"alternating_20000", alternatingPixels(20000)});
    cases.push_back({"all_dark_20000", uniformPicture(20000, true)});

    std::printf("\n%-18s %5s  %-34s %9s  %-34s %7s %s\n", "picture", "side",
                "both kinds: median (min .. max)", "cpu", "one pass: median (min .. max)", "ratio",
                "thin / narrow pixels");
    bool holds = true;
    volatile std::uint64_t sink = 0;
    for (const Case& c : cases) {
        for (const std::int32_t side : sides) {
            std::uint64_t thin = 0;
            std::uint64_t narrow = 0;
            const PairedTimes times = timePaired(
                pairs,
                [&] {
                    thin = conversion::pixelsOutsideSquares(c.picture, conversion::PixelKind::Dark,
                                                            side);
                    narrow = conversion::pixelsOutsideSquares(c.picture,
                                                              conversion::PixelKind::White, side);
                },
                [&] { sink = sink + plainPass(c.picture); });
            std::printf("%-18s %5d  ", c.name, int(side));
            printSpread(times.a.elapsed);
            std::printf(" %6.1f ms  ", times.a.processor.median * 1e3);
            printSpread(times.b.elapsed);
            std::printf("  %6.1fx %llu / %llu\n", times.ratio(), (unsigned long long)thin,
                        (unsigned long long)narrow);
            holds &= times.a.elapsed.median < kTargetSeconds;
        }
    }

    // The whole check as the window and the converter make it, the thinnest line and the
    // narrowest gap included, at the side of 0.15 mm at 0.0254 mm.
    std::printf("\nwhole check at side 6 (with the thinnest line and narrowest gap):\n");
    for (const Case& c : cases) {
        conversion::MinimumWidthCheck check;
        const PairedTimes times = timePaired(
            pairs, [&] { check = conversion::checkMinimumWidth(c.picture, 6); },
            [&] { sink = sink + plainPass(c.picture); });
        std::printf("%-18s        ", c.name);
        printSpread(times.a.elapsed);
        std::printf(" %6.1f ms  ", times.a.processor.median * 1e3);
        printSpread(times.b.elapsed);
        std::printf("  %6.1fx line %d, gap %d\n", times.ratio(), int(check.thinnestLine),
                    int(check.narrowestGap));
    }
    std::printf("\ntarget: the count of both kinds, median under %.1f s: %s\n", kTargetSeconds,
                holds ? "holds" : "FAILS");
    return holds ? 0 : 1;
}

}  // namespace
}  // namespace plotwick::bench

int main(int argc, char** argv) {
    int pairs = 7;
    std::vector<std::int32_t> sides;
    plotwick::bench::readFlagPairs(argc, argv, [&](std::string_view flag, const char* value) {
        if (flag == "--pairs")
            pairs = plotwick::bench::countOf(value);
        else if (flag == "--side")
            sides.push_back(plotwick::bench::countOf(value, 2));
    });
    if (sides.empty())
        sides = {2, 6, 9, 59};
    return plotwick::bench::run(pairs, sides);
}
