// The board house's minimum: the word-at-a-time opening, its columns opened either way,
// against a per-pixel search of every square, on random pictures of awkward widths and every
// side from 1 to 9, and on sides larger than the picture; small drawn pictures whose counts
// are worked out by hand; the thinnest line and narrowest gap; and the side a width makes at
// a pitch.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "conversion/minimum_width.h"
#include "test_pictures.h"

namespace plotwick::conversion {
namespace {

using testing::pictureFromRows;

// Whether (x, y) is a pixel of `kind`; outside the picture everything is white.
bool isKind(const platform::MonoBitmap& picture, PixelKind kind, int x, int y) {
    const bool inside = x >= 0 && y >= 0 && x < picture.width() && y < picture.height();
    const bool dark = inside && picture.pixel(x, y) != platform::kWhite;
    return kind == PixelKind::Dark ? dark : !dark;
}

// The plain search: for every pixel of the kind, every k x k square that contains it, each
// square tested pixel by pixel (once per place, kept in a table).
std::uint64_t oracleCount(const platform::MonoBitmap& picture, PixelKind kind, int k) {
    const int w = picture.width();
    const int h = picture.height();
    const int span = w + k - 1;  // square corners from -(k - 1) to w - 1
    std::vector<char> squareOk(std::size_t(span) * std::size_t(h + k - 1));
    for (int y0 = -(k - 1); y0 < h; ++y0)
        for (int x0 = -(k - 1); x0 < w; ++x0) {
            bool ok = true;
            for (int dy = 0; dy < k && ok; ++dy)
                for (int dx = 0; dx < k && ok; ++dx)
                    ok = isKind(picture, kind, x0 + dx, y0 + dy);
            squareOk[std::size_t(y0 + k - 1) * std::size_t(span) + std::size_t(x0 + k - 1)] = ok;
        }
    std::uint64_t count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!isKind(picture, kind, x, y))
                continue;
            bool contained = false;
            for (int y0 = y - k + 1; y0 <= y && !contained; ++y0)
                for (int x0 = x - k + 1; x0 <= x && !contained; ++x0)
                    contained = squareOk[std::size_t(y0 + k - 1) * std::size_t(span) +
                                         std::size_t(x0 + k - 1)];
            count += contained ? 0 : 1;
        }
    return count;
}

// Blobs of both kinds and single pixels over a background of either, so that both thin and
// thick lines and gaps occur; stored bottom-up or top-down, with bytes before the pixels,
// slack after each row and random padding bits.
platform::MonoBitmap blobPicture(int width, int height, std::array<platform::Colour, 2> palette,
                                 std::mt19937& random) {
    std::vector<std::vector<int>> index(std::size_t(height),
                                        std::vector<int>(std::size_t(width), 0));
    const int background = int(random() % 2);
    for (auto& row : index)
        std::fill(row.begin(), row.end(), background);
    const int blobs = 1 + int(random() % std::uint32_t(std::max(2, width * height / 40)));
    for (int b = 0; b < blobs; ++b) {
        const int bw = 1 + int(random() % 12);
        const int bh = 1 + int(random() % 12);
        const int x0 = int(random() % std::uint32_t(width + 4)) - 2;
        const int y0 = int(random() % std::uint32_t(height + 4)) - 2;
        const int value = int(random() % 2);
        for (int y = std::max(0, y0); y < std::min(height, y0 + bh); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x0 + bw); ++x)
                index[std::size_t(y)][std::size_t(x)] = value;
    }
    for (int speck = 0; speck < width * height / 50; ++speck)
        index[random() % std::uint32_t(height)][random() % std::uint32_t(width)] ^= 1;

    const std::size_t stride = (std::size_t(width) + 31) / 32 * 4 + (random() % 2) * 4;
    const std::size_t offset = random() % 7;
    std::vector<std::uint8_t> bytes(offset + stride * std::size_t(height));
    for (auto& byte : bytes)
        byte = std::uint8_t(random());
    const bool bottomUp = random() % 2;
    for (int y = 0; y < height; ++y) {
        const std::size_t stored = bottomUp ? std::size_t(height - 1 - y) : std::size_t(y);
        std::uint8_t* row = bytes.data() + offset + stored * stride;
        for (int x = 0; x < width; ++x) {
            const auto mask = std::uint8_t(0x80u >> (x % 8));
            row[x / 8] = index[std::size_t(y)][std::size_t(x)] ? std::uint8_t(row[x / 8] | mask)
                                                               : std::uint8_t(row[x / 8] & ~mask);
        }
    }
    return platform::MonoBitmap(width, height, palette, std::move(bytes), offset, stride, bottomUp);
}

TEST(MinimumWidth, AgreesWithTheSearchOfEverySquareOnRandomPictures) {
    const std::vector<std::array<platform::Colour, 2>> palettes = {
        {0x000000, platform::kWhite},  // index 0 dark
        {platform::kWhite, 0x000000},  // index 1 dark
        {0x0000FF, 0xFF0000},          // both dark
        {platform::kWhite, platform::kWhite},
    };
    const std::vector<int> widths = {1,  2,  3,  5,   8,   13,  31,  32,  33,  63,  64,
                                     65, 66, 96, 100, 127, 128, 129, 150, 191, 199, 200};
    std::mt19937 random(20240514);
    for (const int width : widths) {
        const int height = 1 + int(random() % 24);
        const auto palette = palettes[random() % 10 < 8 ? random() % 2 : 2 + random() % 2];
        const platform::MonoBitmap picture = blobPicture(width, height, palette, random);
        for (int k = 1; k <= 9; ++k)
            for (const PixelKind kind : {PixelKind::Dark, PixelKind::White}) {
                SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", k " +
                             std::to_string(k) + (kind == PixelKind::Dark ? ", dark" : ", white"));
                const std::uint64_t expected = oracleCount(picture, kind, k);
                ASSERT_EQ(pixelsOutsideSquares(picture, kind, k, ColumnMethod::RowWindows),
                          expected);
                ASSERT_EQ(pixelsOutsideSquares(picture, kind, k, ColumnMethod::Counters), expected);
            }
    }
}

TEST(MinimumWidth, AgreesWithTheSearchForSidesLargerThanThePicture) {
    std::mt19937 random(7);
    for (const auto& [width, height, k] : std::vector<std::array<int, 3>>{
             {5, 3, 6}, {3, 9, 12}, {70, 2, 40}, {64, 4, 65}, {1, 1, 3}}) {
        const platform::MonoBitmap picture =
            blobPicture(width, height, {0x000000, platform::kWhite}, random);
        for (const PixelKind kind : {PixelKind::Dark, PixelKind::White}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", k " +
                         std::to_string(k));
            const std::uint64_t expected = oracleCount(picture, kind, k);
            EXPECT_EQ(pixelsOutsideSquares(picture, kind, k), expected);
            EXPECT_EQ(pixelsOutsideSquares(picture, kind, k, ColumnMethod::RowWindows), expected);
            EXPECT_EQ(pixelsOutsideSquares(picture, kind, k, ColumnMethod::Counters), expected);
        }
    }
}

struct DrawnCase {
    std::string name;
    std::vector<std::string> rows;  // '#' dark
    int k;
    std::uint64_t thin;
    std::uint64_t narrow;
};

TEST(MinimumWidth, CountsTheThinAndNarrowPixelsOfDrawnPictures) {
    const std::vector<DrawnCase> cases = {
        {"a line one pixel wide", {"....", ".##.", "...."}, 2, 2, 0},
        {"a block as wide as the square", {"....", ".##.", ".##.", "...."}, 2, 0, 0},
        {"a gap one pixel wide", {"##.##", "##.##", "##.##"}, 2, 0, 3},
        {"the margin around a dot is no gap",
         {".....", ".....", "..#..", ".....", "....."},
         3,
         1,
         0},
        {"a square too small for the side", {"###", "###", "###"}, 4, 9, 0},
        {"the same square at its own side", {"###", "###", "###"}, 3, 0, 0},
        {"diagonal neighbours are not a line", {"#.", ".#"}, 2, 2, 0},
        {"a hole in a dark field", {"#####", "##.##", "#####"}, 2, 2, 1},
        {"side 1 passes everything", {"#.#", ".#.", "#.#"}, 1, 0, 0},
        {"all white", {"....", "...."}, 5, 0, 0},
    };
    for (const DrawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::MonoBitmap picture = pictureFromRows(c.rows);
        EXPECT_EQ(pixelsOutsideSquares(picture, PixelKind::Dark, c.k), c.thin);
        EXPECT_EQ(pixelsOutsideSquares(picture, PixelKind::White, c.k), c.narrow);
    }
}

TEST(MinimumWidth, GivesTheThinnestLineAndTheNarrowestGap) {
    // Lines 3 and 5 pixels wide, 8 tall, with a gap of 2 between them.
    const std::vector<std::string> rows(8, "...###..#####...");
    const platform::MonoBitmap picture = pictureFromRows(rows);

    const MinimumWidthCheck fails = checkMinimumWidth(picture, 6);
    EXPECT_EQ(fails.side, 6);
    EXPECT_EQ(fails.thinPixels, 8u * 8u);  // both lines: neither holds a 6 x 6 square
    EXPECT_EQ(fails.narrowPixels, 8u * 2u);
    EXPECT_EQ(fails.thinnestLine, 3);
    EXPECT_EQ(fails.narrowestGap, 2);
    EXPECT_FALSE(fails.passes());

    const MinimumWidthCheck passes = checkMinimumWidth(picture, 2);
    EXPECT_EQ(passes.thinPixels, 0u);
    EXPECT_EQ(passes.narrowPixels, 0u);
    EXPECT_EQ(passes.thinnestLine, 2);
    EXPECT_EQ(passes.narrowestGap, 2);
    EXPECT_TRUE(passes.passes());
}

TEST(MinimumWidth, ThinnestLineAgreesWithTheSearch) {
    std::mt19937 random(99);
    for (int i = 0; i < 6; ++i) {
        const platform::MonoBitmap picture =
            blobPicture(40 + int(random() % 40), 20, {0x000000, platform::kWhite}, random);
        const int k = 7;
        const MinimumWidthCheck check = checkMinimumWidth(picture, k);
        auto largest = [&](PixelKind kind) {
            int s = k;
            while (s > 1 && oracleCount(picture, kind, s) != 0)
                --s;
            return s;
        };
        EXPECT_EQ(check.thinnestLine, largest(PixelKind::Dark));
        EXPECT_EQ(check.narrowestGap, largest(PixelKind::White));
    }
}

TEST(MinimumWidth, SideIsTheWidthInPixelsRoundedUp) {
    struct Case {
        double width;
        double pitch;
        std::optional<std::int32_t> side;
    };
    const std::vector<Case> cases = {
        {0.15, 0.254, 1},
        {0.15, 0.0254, 6},
        {0.127, 0.0254, 5},
        {0.3, 0.1, 3},
        {0.15, 0.05, 3},
        {0.1, 0.1, 1},
        {0.1000001, 0.1, 2},
        {0.15, 0.0847, 2},
        {0.0, 0.254, std::nullopt},
        {0.15, 0.0, std::nullopt},
        {-0.15, 0.254, std::nullopt},
        {0.15, 1e-300, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " / " + std::to_string(c.pitch));
        EXPECT_EQ(minimumSquareSide(c.width, c.pitch), c.side);
    }
}

}  // namespace
}  // namespace plotwick::conversion
