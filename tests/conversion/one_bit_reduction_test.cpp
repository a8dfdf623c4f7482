#include "conversion/one_bit_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "conversion/halftone_cell.h"
#include "conversion/minimum_width.h"
#include "conversion/otsu_threshold.h"
#include "conversion/output_form.h"
#include "platform/core/grey_picture.h"
#include "platform/core/picture_rows.h"
#include "support/memory_output.h"

namespace plotwick::conversion {
namespace {

using platform::GreyPicture;
using platform::PictureFacts;

// A grey picture given pixel by pixel, the top row first.
struct Grey {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> levels;
    std::uint8_t at(std::int32_t x, std::int32_t y) const {
        return levels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// Which pixels are dark, row by row from the top.
using DarkGrid = std::vector<std::vector<bool>>;

GreyPicture held(const Grey& grey, bool oneBit = false) {
    PictureFacts facts;
    facts.width = grey.width;
    facts.height = grey.height;
    facts.oneBit = oneBit;
    facts.format = "PNG";
    return GreyPicture(facts, grey.levels);
}

DarkGrid darkGridOf(const platform::MonoBitmap& picture) {
    DarkGrid grid(std::size_t(picture.height()), std::vector<bool>(std::size_t(picture.width())));
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x)
            grid[std::size_t(y)][std::size_t(x)] = picture.pixel(x, y) != platform::kWhite;
    }
    return grid;
}

DarkGrid reduced(const Grey& grey, const Reduction& reduction) {
    GreyPicture picture = held(grey);
    return darkGridOf(reduceToOneBit(picture, reduction).picture);
}

Grey randomGrey(std::int32_t width, std::int32_t height, std::mt19937& random) {
    Grey grey{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height))};
    for (auto& level : grey.levels)
        level = std::uint8_t(random());
    return grey;
}

// A smooth picture: a diagonal ramp with a disc of another tone, as a photo or a logo's
// shading has, where a dither's pattern shows.
Grey rampWithDisc(std::int32_t width, std::int32_t height) {
    Grey grey{width, height, {}};
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            const bool disc = dx * dx + dy * dy < width * height / 9.0;
            const int ramp = 255 * (x + y) / std::max(1, width + height - 2);
            grey.levels.push_back(std::uint8_t(disc ? 255 - ramp / 2 : ramp));
        }
    }
    return grey;
}

// ---- Independent reductions, written plainly over the whole picture --------------------

DarkGrid thresholdByHand(const Grey& grey, int t) {
    DarkGrid grid(std::size_t(grey.height), std::vector<bool>(std::size_t(grey.width)));
    for (std::int32_t y = 0; y < grey.height; ++y) {
        for (std::int32_t x = 0; x < grey.width; ++x)
            grid[std::size_t(y)][std::size_t(x)] = grey.at(x, y) < t;
    }
    return grid;
}

// The Bayer matrix of side 2n from the one of side n: each entry m becomes the block
// [4m, 4m + 2; 4m + 3, 4m + 1].
std::vector<std::vector<int>> bayer(int side) {
    std::vector<std::vector<int>> m{{0}};
    for (int n = 1; n < side; n *= 2) {
        std::vector<std::vector<int>> next(std::size_t(2 * n),
                                           std::vector<int>(std::size_t(2 * n)));
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const int v = 4 * m[std::size_t(y)][std::size_t(x)];
                next[std::size_t(y)][std::size_t(x)] = v;
                next[std::size_t(y)][std::size_t(x + n)] = v + 2;
                next[std::size_t(y + n)][std::size_t(x)] = v + 3;
                next[std::size_t(y + n)][std::size_t(x + n)] = v + 1;
            }
        }
        m = next;
    }
    return m;
}

DarkGrid orderedByHand(const Grey& grey) {
    const auto m = bayer(8);
    DarkGrid grid(std::size_t(grey.height), std::vector<bool>(std::size_t(grey.width)));
    for (std::int32_t y = 0; y < grey.height; ++y) {
        for (std::int32_t x = 0; x < grey.width; ++x)
            grid[std::size_t(y)][std::size_t(x)] =
                grey.at(x, y) < 4 * m[std::size_t(y % 8)][std::size_t(x % 8)] + 2;
    }
    return grid;
}

// Floyd-Steinberg over a whole table of diffused error, each pixel's share added where it
// lands and looked at when that pixel's turn comes.
DarkGrid diffusionByHand(const Grey& grey) {
    const int w = grey.width, h = grey.height;
    std::vector<std::vector<int>> weighted(std::size_t(h), std::vector<int>(std::size_t(w), 0));
    DarkGrid grid(static_cast<std::size_t>(h), std::vector<bool>(static_cast<std::size_t>(w)));
    const auto give = [&](int x, int y, int amount) {
        if (x >= 0 && x < w && y < h)
            weighted[std::size_t(y)][std::size_t(x)] += amount;
    };
    for (int y = 0; y < h; ++y) {
        const bool leftToRight = y % 2 == 0;
        for (int i = 0; i < w; ++i) {
            const int x = leftToRight ? i : w - 1 - i;
            const int ahead = leftToRight ? 1 : -1;
            const int share =
                int(std::floor((weighted[std::size_t(y)][std::size_t(x)] + 8) / 16.0));
            const int value = std::min(255, std::max(0, grey.at(x, y) + share));
            const bool dark = value < 128;
            grid[std::size_t(y)][std::size_t(x)] = dark;
            const int error = value - (dark ? 0 : 255);
            give(x + ahead, y, 7 * error);
            give(x - ahead, y + 1, 3 * error);
            give(x, y + 1, 5 * error);
            give(x + ahead, y + 1, 1 * error);
        }
    }
    return grid;
}

// Otsu by the textbook: w0 w1 (mu0 - mu1)^2 for every t, in long double, the first maximum.
// Used only where the best t stands clear of the others.
int otsuByHand(const Grey& grey) {
    std::array<long double, 256> count{};
    for (const std::uint8_t level : grey.levels)
        count[level] += 1;
    const long double total = grey.levels.size();
    int best = 128;
    long double bestVariance = 0;
    for (int t = 1; t < 256; ++t) {
        long double n0 = 0, s0 = 0, s1 = 0;
        for (int v = 0; v < t; ++v) {
            n0 += count[std::size_t(v)];
            s0 += count[std::size_t(v)] * v;
        }
        for (int v = t; v < 256; ++v)
            s1 += count[std::size_t(v)] * v;
        const long double n1 = total - n0;
        if (n0 == 0 || n1 == 0)
            continue;
        const long double between = (n0 / total) * (n1 / total) * std::pow(s0 / n0 - s1 / n1, 2.0L);
        if (between > bestVariance) {
            bestVariance = between;
            best = t;
        }
    }
    return best;
}

// ---- The methods against their independent forms ---------------------------------------

struct Size {
    std::int32_t width, height;
};
// Widths about a byte and a word, and pictures of one row or one column.
const std::vector<Size> kSizes = {{1, 1},  {7, 3},  {8, 8},  {9, 5},  {31, 17},
                                  {64, 2}, {65, 9}, {1, 40}, {40, 1}, {130, 33}};

TEST(OneBitReduction, ThresholdAtEveryLevelAgreesWithTheRuleByHand) {
    std::mt19937 random(20);
    for (const Size size : kSizes) {
        const Grey grey = randomGrey(size.width, size.height, random);
        for (const int t : {1, 2, 100, 128, 129, 254, 255}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                         " t=" + std::to_string(t));
            EXPECT_EQ(reduced(grey, {ReductionMethod::threshold, std::uint8_t(t), 1}),
                      thresholdByHand(grey, t));
        }
    }
}

TEST(OneBitReduction, OrderedDitherAgreesWithTheBayerMatrixByHand) {
    std::mt19937 random(21);
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const Grey grey = randomGrey(size.width, size.height, random);
        EXPECT_EQ(reduced(grey, {ReductionMethod::ordered, std::nullopt, 1}), orderedByHand(grey));
    }
    const Grey ramp = rampWithDisc(70, 45);
    EXPECT_EQ(reduced(ramp, {ReductionMethod::ordered, std::nullopt, 1}), orderedByHand(ramp));
}

TEST(OneBitReduction, OrderedDitherStartsItsMatrixAtTheTopLeftPixel) {
    // A flat 253 is dark only where M is 63, a flat 2 white only where M is 0: row 7 and
    // row 0 of column 0 of each 8 x 8 tile counted from the top-left pixel.
    for (const auto& [level, darkAtMark, markRow] : {std::tuple{253, true, 7}, {2, false, 0}}) {
        SCOPED_TRACE(level);
        const Grey grey{16, 17, std::vector<std::uint8_t>(16 * 17, std::uint8_t(level))};
        const DarkGrid grid = reduced(grey, {ReductionMethod::ordered, std::nullopt, 1});
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool mark = x % 8 == 0 && y % 8 == markRow;
                EXPECT_EQ(grid[std::size_t(y)][std::size_t(x)], mark ? darkAtMark : !darkAtMark)
                    << x << "," << y;
            }
        }
    }
}

TEST(OneBitReduction, DiffusionAgreesWithFloydSteinbergByHand) {
    std::mt19937 random(22);
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const Grey grey = randomGrey(size.width, size.height, random);
        EXPECT_EQ(reduced(grey, {ReductionMethod::diffusion, std::nullopt, 1}),
                  diffusionByHand(grey));
    }
    const Grey ramp = rampWithDisc(90, 61);
    EXPECT_EQ(reduced(ramp, {ReductionMethod::diffusion, std::nullopt, 1}), diffusionByHand(ramp));
    // Black and white with patches of grey, whose error runs into the pure pixels around.
    Grey drawing{75, 40, {}};
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 75; ++x) {
            const bool patch = (x / 9 + y / 7) % 4 == 0;
            drawing.levels.push_back(std::uint8_t(patch ? 30 + (x * 11 + y * 5) % 200
                                                  : (x / 13 + y / 3) % 3 == 0 ? 0
                                                                              : 255));
        }
    }
    EXPECT_EQ(reduced(drawing, {ReductionMethod::diffusion, std::nullopt, 1}),
              diffusionByHand(drawing));
    // Long runs of black and of white, across which no error or some error runs.
    Grey bands{150, 30, {}};
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 150; ++x)
            bands.levels.push_back(std::uint8_t((x + 7 * y) % 97 < 3    ? 100
                                                : (x / 40 + y / 10) % 2 ? 255
                                                                        : 0));
    }
    EXPECT_EQ(reduced(bands, {ReductionMethod::diffusion, std::nullopt, 1}),
              diffusionByHand(bands));
}

TEST(OneBitReduction, DiffusionOfMidGreyIsHalfDarkAndWhiteAndBlackStayPure) {
    for (const auto& [level, darkShare] :
         {std::pair{0, 1.0}, std::pair{255, 0.0}, std::pair{128, 0.5}, std::pair{64, 0.75}}) {
        SCOPED_TRACE(level);
        const Grey grey{64, 64, std::vector<std::uint8_t>(64 * 64, std::uint8_t(level))};
        const DarkGrid grid = reduced(grey, {ReductionMethod::diffusion, std::nullopt, 1});
        double dark = 0;
        for (const auto& row : grid)
            dark += double(std::count(row.begin(), row.end(), true));
        EXPECT_NEAR(dark / (64 * 64), darkShare, 0.01);
    }
}

// ---- The automatic threshold ----------------------------------------------------------

GreyHistogram histogramOf(std::initializer_list<std::pair<int, std::uint64_t>> counts) {
    GreyHistogram histogram{};
    for (const auto& [level, count] : counts)
        histogram[std::size_t(level)] = count;
    return histogram;
}

TEST(OtsuThreshold, KnownThresholdsAndTies) {
    struct Case {
        const char* name;
        GreyHistogram histogram;
        int expected;
    };
    const std::vector<Case> cases = {
        // Every t in 51 .. 200 splits the two levels alike: the smallest wins.
        {"two levels", histogramOf({{50, 10}, {200, 30}}), 51},
        {"black and white", histogramOf({{0, 1}, {255, 1}}), 1},
        // Three equal levels evenly spaced: {0} | {100, 200} and {0, 100} | {200} are equally
        // good, exactly; the first split's smallest t is 1.
        {"a tie between two splits", histogramOf({{0, 5}, {100, 5}, {200, 5}}), 1},
        // Weighted towards the dark: the split falls between the dark pair and the light one.
        {"two pairs", histogramOf({{10, 40}, {20, 40}, {200, 10}, {210, 10}}), 21},
        {"a single level", histogramOf({{77, 1000}}), 128},
        {"a single black pixel", histogramOf({{0, 1}}), 128},
        {"an empty picture", histogramOf({}), 128},
        // Counts of a 20000 x 20000 picture, whose products need every bit of the exact sums.
        {"a large picture", histogramOf({{3, 200000000}, {250, 200000000}}), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(otsuThreshold(c.histogram), c.expected);
    }
}

TEST(OtsuThreshold, AgreesWithTheTextbookFormulaOnPicturesWithAClearBest) {
    std::mt19937 random(23);
    for (int round = 0; round < 20; ++round) {
        // Two bumps of random place and width: a dark subject on a light ground.
        Grey grey{50, 40, {}};
        const int dark = int(random() % 100), light = 130 + int(random() % 100);
        const int spread = 1 + int(random() % 25);
        for (int i = 0; i < 50 * 40; ++i) {
            const int centre = random() % 3 == 0 ? dark : light;
            grey.levels.push_back(
                std::uint8_t(std::clamp(centre + int(random() % (2 * spread)) - spread, 0, 255)));
        }
        SCOPED_TRACE(round);
        GreyPicture picture = held(grey);
        const ReducedPicture result = reduceToOneBit(picture, {});
        ASSERT_TRUE(result.threshold);
        EXPECT_EQ(*result.threshold, otsuByHand(grey));
        EXPECT_EQ(darkGridOf(result.picture), thresholdByHand(grey, otsuByHand(grey)));
    }
}

// Counts how often the picture is read again.
class Rewinds final : public platform::GreyRows {
  public:
    explicit Rewinds(GreyPicture& picture) : picture_(picture) {}
    const PictureFacts& facts() const override { return picture_.facts(); }
    void nextRowDown(std::span<std::uint8_t> grey) override { picture_.nextRowDown(grey); }
    void rewind() override {
        ++count;
        picture_.rewind();
    }
    int count = 0;

  private:
    GreyPicture& picture_;
};

TEST(OtsuThreshold, TheFirstPassIsKeptWhenItFitsAndThePictureReadAgainWhenNot) {
    // A drawing: long runs, a few hundred bytes of them; noise: a run per pixel.
    Grey drawing{200, 50, {}};
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 200; ++x)
            drawing.levels.push_back((x / 40 + y / 10) % 2 == 0 ? 20 : 220);
    }
    std::mt19937 random(28);
    const Grey noise = randomGrey(200, 50, random);
    for (const auto& [name, grey, rewinds] :
         {std::tuple{"drawing", drawing, 0}, std::tuple{"noise", noise, 1}}) {
        SCOPED_TRACE(name);
        GreyPicture held = GreyPicture(PictureFacts{200, 50, 0, 0, false, "PNG"}, grey.levels);
        Rewinds picture(held);
        Reduction automatic;
        automatic.keptRunsBudget = 4096;
        const ReducedPicture result = reduceToOneBit(picture, automatic);
        EXPECT_EQ(picture.count, rewinds);
        ASSERT_TRUE(result.threshold);
        EXPECT_EQ(*result.threshold, otsuByHand(grey));
        EXPECT_EQ(darkGridOf(result.picture), thresholdByHand(grey, otsuByHand(grey)));
    }
}

// ---- One-bit pictures ------------------------------------------------------------------

TEST(OneBitReduction, AOneBitPictureIsTakenAsItIsWhateverTheMethod) {
    std::mt19937 random(24);
    Grey grey = randomGrey(37, 11, random);
    for (auto& level : grey.levels)
        level = level % 2 == 0 ? 0 : 255;
    for (const ReductionMethod method : {ReductionMethod::threshold, ReductionMethod::ordered,
                                         ReductionMethod::diffusion, ReductionMethod::halftone}) {
        GreyPicture picture = held(grey, true);
        const ReducedPicture result = reduceToOneBit(picture, {method, std::uint8_t(1), 2});
        EXPECT_EQ(darkGridOf(result.picture), thresholdByHand(grey, 255));
    }
}

// The RS-274-D text of a one-bit picture.
std::string strokesOf(const platform::MonoBitmap& picture) {
    platform::MonoBitmapRows rows(picture);
    testsupport::MemoryOutput out;
    writeGerberIn(OutputForm::Rs274D, out, GerberJob{rows, 10, "254", "", {}, {}});
    return out.text();
}

TEST(OneBitReduction, AReducedPictureConvertsToTheBytesOfTheSamePictureAsABmp) {
    // The BMP's own layout: bottom-up rows, index 0 black; the reduction's is top-down with
    // index 1 dark. The writers must not tell them apart.
    std::mt19937 random(25);
    const Grey grey = randomGrey(77, 23, random);
    const std::size_t stride = (77 + 31) / 32 * 4;
    std::vector<std::uint8_t> bytes(stride * 23, 0xFF);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 77; ++x) {
            if (grey.at(x, y) < 90)
                bytes[std::size_t(22 - y) * stride + std::size_t(x / 8)] &=
                    std::uint8_t(~(0x80u >> (x % 8)));
        }
    }
    const platform::MonoBitmap bmp(77, 23, {0x000000, platform::kWhite}, std::move(bytes), 0,
                                   stride, true);
    GreyPicture picture = held(grey);
    const ReducedPicture result =
        reduceToOneBit(picture, {ReductionMethod::threshold, std::uint8_t(90), 1});
    EXPECT_EQ(strokesOf(result.picture), strokesOf(bmp));
}

// ---- The halftone ----------------------------------------------------------------------

double darkShareOf(const platform::MonoBitmap& picture) {
    double dark = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x)
            dark += picture.pixel(x, y) != platform::kWhite;
    }
    return dark / (double(picture.width()) * picture.height());
}

TEST(Halftone, EveryToneAtEveryMinimumPassesTheMinimumFeatureCheck) {
    for (const std::int32_t k : {1, 2, 3, 5}) {
        const std::int32_t cell = halftoneCellSide(k);
        // Sizes that cut the last cells at the right and bottom edges, some below k.
        for (const Size size : {Size{4 * cell, 3 * cell}, Size{3 * cell + k - 1, 2 * cell + 1},
                                Size{2 * cell + 2 * k + 1, cell + 3 * k}}) {
            for (int level = 0; level <= 255; level += 5) {
                SCOPED_TRACE("k=" + std::to_string(k) + " level=" + std::to_string(level) + " " +
                             std::to_string(size.width) + "x" + std::to_string(size.height));
                const Grey grey{
                    size.width, size.height,
                    std::vector<std::uint8_t>(std::size_t(size.width) * std::size_t(size.height),
                                              std::uint8_t(level))};
                GreyPicture picture = held(grey);
                const ReducedPicture result =
                    reduceToOneBit(picture, {ReductionMethod::halftone, std::nullopt, k});
                const MinimumWidthCheck check = checkMinimumWidth(result.picture, k);
                EXPECT_EQ(check.thinPixels, 0u);
                EXPECT_EQ(check.narrowPixels, 0u);
            }
        }
    }
}

TEST(Halftone, TonesThatChangeInsideCellsPassTheMinimumFeatureCheck) {
    std::mt19937 random(26);
    for (const std::int32_t k : {1, 2, 4}) {
        SCOPED_TRACE(k);
        const std::int32_t cell = halftoneCellSide(k);
        for (const Grey& grey : {rampWithDisc(9 * cell + 3, 6 * cell + k),
                                 randomGrey(5 * cell + 1, 4 * cell + 2, random)}) {
            GreyPicture picture = held(grey);
            const ReducedPicture result =
                reduceToOneBit(picture, {ReductionMethod::halftone, std::nullopt, k});
            EXPECT_TRUE(checkMinimumWidth(result.picture, k).passes());
        }
    }
}

TEST(Halftone, WholeCellsFollowTheirToneFromWhiteToDark) {
    // The dark share of a whole cell against its darkness 1 - level / 255: white and dark at
    // the ends, never further off than half a step between the two nearest shapes.
    const std::int32_t k = 2;
    const std::int32_t cell = halftoneCellSide(k);
    double previous = -1;
    for (int level = 255; level >= 0; level -= 3) {
        SCOPED_TRACE(level);
        const Grey grey{
            cell * 3, cell * 3,
            std::vector<std::uint8_t>(std::size_t(cell * cell * 9), std::uint8_t(level))};
        GreyPicture picture = held(grey);
        const double share = darkShareOf(
            reduceToOneBit(picture, {ReductionMethod::halftone, std::nullopt, k}).picture);
        EXPECT_GE(share, previous) << "darker tones never give fewer dark pixels";
        previous = share;
        // The widest step between shapes is from white to the smallest dot, k^2 of P^2.
        EXPECT_NEAR(share, 1.0 - level / 255.0, 0.5 * double(k * k) / (cell * cell) + 0.03);
    }
    EXPECT_EQ(previous, 1.0);
}

TEST(Halftone, ACellIsChosenFromItsMeanNotPixelByPixel) {
    // Three columns black, one of 109 and three white: a darkness of 21 + 7 x 146 / 255 =
    // 25.01 pixels of 49, whatever its shape inside the cell: one dot of 5 x 5, centred.
    const std::int32_t k = 1;
    const std::int32_t cell = halftoneCellSide(k);  // 7
    Grey grey{cell, cell, {}};
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x)
            grey.levels.push_back(x < 3 ? 0 : x == 3 ? 109 : 255);
    }
    GreyPicture picture = held(grey);
    const DarkGrid grid =
        darkGridOf(reduceToOneBit(picture, {ReductionMethod::halftone, std::nullopt, k}).picture);
    // The nearest shapes are that dot (25 pixels) and the hole of 5 x 5 (24); the dot wins.
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x)
            EXPECT_EQ(grid[std::size_t(y)][std::size_t(x)], x >= 1 && x < 6 && y >= 1 && y < 6)
                << x << "," << y;
    }
}

// ---- Progress --------------------------------------------------------------------------

class StopAt final : public ConversionProgress {
  public:
    explicit StopAt(std::int32_t row) : row_(row) {}
    bool rowsRead(std::int32_t done, std::int32_t rows) override {
        total = rows;
        last = done;
        return done < row_;
    }
    std::int32_t total = 0;
    std::int32_t last = -1;

  private:
    std::int32_t row_;
};

TEST(OneBitReduction, TellsOfEveryRowOfBothPassesAndStopsWhenAsked) {
    std::mt19937 random(27);
    const Grey grey = randomGrey(20, 10, random);
    {
        GreyPicture picture = held(grey);
        StopAt never(1000);
        reduceToOneBit(picture, {}, &never);
        EXPECT_EQ(never.total, 20) << "the automatic threshold reads every row twice";
        EXPECT_EQ(never.last, 19);
    }
    GreyPicture picture = held(grey);
    StopAt early(3);
    EXPECT_THROW(reduceToOneBit(picture, {ReductionMethod::diffusion, std::nullopt, 1}, &early),
                 ConversionCancelled);
    EXPECT_EQ(early.total, 10);
    EXPECT_EQ(early.last, 3);
}

}  // namespace
}  // namespace plotwick::conversion
