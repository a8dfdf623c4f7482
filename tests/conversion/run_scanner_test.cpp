#include "conversion/run_scanner.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_pictures.h"

namespace plotwick::conversion {
namespace {

using platform::Colour;
using platform::kWhite;
using testing::kBlack;
using testing::pictureFromRows;
using testing::randomPicture;

}  // namespace

// Readable failure messages: a run as "row r: first..last".
void PrintTo(const PixelRun& run, std::ostream* os) {
    *os << "row " << run.row << ": " << run.firstColumn << ".." << run.lastColumn;
}

namespace {

class CollectRuns : public RunSink {
  public:
    void run(const PixelRun& run) override { runs.push_back(run); }
    std::vector<PixelRun> runs;
};

std::vector<PixelRun> scan(const platform::MonoBitmap& picture) {
    CollectRuns sink;
    scanRuns(picture, sink);
    return sink.runs;
}

// The definition the word scan must match: every pixel read through its checked colour, rows
// from the bottom up, columns from left to right, a run closed by a light pixel or by the
// last column.
std::vector<PixelRun> scanPixelByPixel(const platform::MonoBitmap& picture) {
    std::vector<PixelRun> runs;
    const std::int32_t w = picture.width();
    const std::int32_t h = picture.height();
    for (std::int32_t r = 1; r <= h; ++r) {
        const std::int32_t y = h - r;
        std::int32_t start = -1;
        for (std::int32_t x = 0; x < w; ++x) {
            const bool dark = picture.pixel(x, y) != kWhite;
            if (start < 0) {
                if (dark)
                    start = x;
                if (start >= 0 && x == w - 1) {
                    runs.push_back({r, start, x});
                    start = -1;
                }
            } else if (!dark) {
                runs.push_back({r, start, x - 1});
                start = -1;
            } else if (x == w - 1) {
                runs.push_back({r, start, x});
                start = -1;
            }
        }
    }
    return runs;
}

struct ScanCase {
    std::string name;
    std::vector<std::string> rows;  // top row first; '#' dark
    std::vector<PixelRun> expected;
    friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }
};

class ScanRules : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanRules, FindsTheRunsFromTheBottomRowUp) {
    const ScanCase& c = GetParam();
    const auto picture = pictureFromRows(c.rows);
    EXPECT_EQ(scan(picture), c.expected);
    EXPECT_EQ(scanPixelByPixel(picture), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ScanRules,
    ::testing::Values(
        ScanCase{"WorkedExample", {".....", ".##..", "#...#"}, {{1, 0, 0}, {1, 4, 4}, {2, 1, 2}}},
        ScanCase{"AllWhite", {"....", "....", "...."}, {}}, ScanCase{"HeightZero", {}, {}},
        ScanCase{"WidthZero", {"", ""}, {}}, ScanCase{"OnePixel", {"#"}, {{1, 0, 0}}},
        ScanCase{"FullRow", {"##########"}, {{1, 0, 9}}},
        ScanCase{"RunTouchingTheRightEdge", {"..####"}, {{1, 2, 5}}},
        ScanCase{"LastColumnOfTheTopRow", {"....#", ".....", "....."}, {{3, 4, 4}}},
        ScanCase{"TwoRunsInARow", {"##..##."}, {{1, 0, 1}, {1, 4, 5}}},
        ScanCase{"ConsecutiveRows", {".#.", "#..", "..#"}, {{1, 2, 2}, {2, 0, 0}, {3, 1, 1}}},
        ScanCase{"RunAcrossAWordBoundary",
                 {std::string(60, '.') + std::string(10, '#') + std::string(60, '.')},
                 {{1, 60, 69}}},
        ScanCase{"RunEndingOnAWordBoundary",
                 {std::string(64, '#') + std::string(64, '.') + std::string(64, '#')},
                 {{1, 0, 63}, {1, 128, 191}}}),
    [](const auto& info) { return info.param.name; });

struct PaletteCase {
    std::string name;
    std::array<Colour, 2> palette;
    DarkIndices dark;
    friend void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }
};

class Palettes : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(Palettes, DarkIsAnythingButPureWhite) {
    EXPECT_EQ(darkIndicesOf(GetParam().palette), GetParam().dark);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, Palettes,
    ::testing::Values(PaletteCase{"BlackWhite", {kBlack, kWhite}, DarkIndices::Zero},
                      PaletteCase{"WhiteBlack", {kWhite, kBlack}, DarkIndices::One},
                      PaletteCase{"WhiteWhite", {kWhite, kWhite}, DarkIndices::None},
                      PaletteCase{"RedBlue", {0x0000FF, 0xFF0000}, DarkIndices::Both},
                      PaletteCase{"NearWhite", {0xFFFFFE, kWhite}, DarkIndices::Zero}),
    [](const auto& info) { return info.param.name; });

TEST(ScanPalettes, WhiteTwiceGivesNoRunsAndDarkTwiceFillsEveryRow) {
    const std::vector<std::string> rows = {"#.#.", "....", "####"};
    EXPECT_TRUE(scan(pictureFromRows(rows, {kWhite, kWhite})).empty());
    EXPECT_EQ(scan(pictureFromRows(rows, {0x0000FF, 0xFF0000})),
              (std::vector<PixelRun>{{1, 0, 3}, {2, 0, 3}, {3, 0, 3}}));
}

TEST(ScanPalettes, InvertedPaletteFindsTheOtherPixels) {
    EXPECT_EQ(scan(pictureFromRows({"#..#"}, {kWhite, kBlack})),
              (std::vector<PixelRun>{{1, 1, 2}}));
}

TEST(ScanErrors, AnErrorFromTheSinkEndsTheScan) {
    struct FailAtSecond : RunSink {
        int seen = 0;
        void run(const PixelRun&) override {
            if (++seen == 2)
                throw std::runtime_error("stop");
        }
    } sink;
    EXPECT_THROW(scanRuns(pictureFromRows({"#.#.#"}), sink), std::runtime_error);
    EXPECT_EQ(sink.seen, 2);
}

// The word scan against the per-pixel definition, on random pictures of the widths where a
// word scan goes wrong: around 32 and 64 bits, a single column, and a long row.
TEST(ScanAgainstPixels, RandomPicturesGiveTheSameRuns) {
    std::mt19937 random(20240611);
    const std::vector<std::array<Colour, 2>> palettes = {{kBlack, kWhite},     {kWhite, kBlack},
                                                         {0x0000FF, 0xFF0000}, {kWhite, kWhite},
                                                         {0xFFFFFE, kWhite},   {kWhite, 0xFEFFFF}};
    std::size_t runsCompared = 0;
    for (std::int32_t width : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 129, 1000}) {
        for (std::int32_t height : {1, 2, 7, 40}) {
            for (const auto& palette : palettes) {
                const auto picture = randomPicture(width, height, palette, random);
                SCOPED_TRACE("width " + std::to_string(width) + ", height " +
                             std::to_string(height) + ", palette " + std::to_string(palette[0]) +
                             "/" + std::to_string(palette[1]));
                const auto expected = scanPixelByPixel(picture);
                ASSERT_EQ(scan(picture), expected);
                runsCompared += expected.size();
            }
        }
    }
    // Guards the generator: the comparison above must have seen real runs.
    EXPECT_GT(runsCompared, 10000u);
}

}  // namespace
}  // namespace plotwick::conversion
