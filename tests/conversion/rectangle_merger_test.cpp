#include "conversion/rectangle_merger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "test_pictures.h"

namespace plotwick::conversion {

// Found by the test framework through the argument's namespace.
void PrintTo(const PixelRectangle& r, std::ostream* os) {
    *os << "columns " << r.firstColumn << ".." << r.lastColumn << ", rows " << r.bottomRow << ".."
        << r.topRow;
}

namespace {

using platform::kWhite;
using testing::kBlack;
using testing::pictureFromRows;

class CollectedRectangles final : public RectangleSink {
  public:
    void rectangle(const PixelRectangle& r) override { all.push_back(r); }
    std::vector<PixelRectangle> all;
};

std::vector<PixelRectangle> rectanglesOf(const platform::MonoBitmap& picture) {
    CollectedRectangles collected;
    RectangleMerger merger(collected);
    scanRuns(picture, merger);
    merger.finish();
    return collected.all;
}

struct MergeCase {
    std::string name;
    std::vector<std::string> rows;  // top row first; '#' dark
    std::vector<PixelRectangle> expected;
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class Merges : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merges, GiveTheRectanglesInTheOrderTheyEnd) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(rectanglesOf(pictureFromRows(c.rows)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Merges,
    ::testing::Values(
        MergeCase{"AllWhite", {"...", "..."}, {}}, MergeCase{"OnePixel", {"#"}, {{0, 0, 1, 1}}},
        MergeCase{"FilledSquare", {"###", "###", "###"}, {{0, 2, 1, 3}}},
        MergeCase{"FrameWithAHole",
                  {"####", "#..#", "####"},
                  {{0, 3, 1, 1}, {0, 0, 2, 2}, {3, 3, 2, 2}, {0, 3, 3, 3}}},
        MergeCase{"WiderRowBreaksTheColumn", {"###", ".#.", ".#."}, {{1, 1, 1, 2}, {0, 2, 3, 3}}},
        MergeCase{"DiagonalStaysOnePerPixel",
                  {"..#", ".#.", "#.."},
                  {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}}},
        MergeCase{"WhiteRowBetweenEqualRuns", {"##.", "...", "##."}, {{0, 1, 1, 1}, {0, 1, 3, 3}}},
        MergeCase{"ShorterColumnEndsFirst", {"#..", "#.#", "#.#"}, {{2, 2, 1, 2}, {0, 0, 1, 3}}},
        MergeCase{"FullRows", {"####", "####"}, {{0, 3, 1, 2}}}),
    [](const auto& info) { return info.param.name; });

// On random pictures: every dark pixel lies in exactly one rectangle and no white one in any;
// no rectangle could have been merged with the one above it; and rectangles end in the order
// of their top rows.
TEST(MergesOfRandomPictures, CoverTheDarkPixelsExactlyOnceAndCannotMergeFurther) {
    std::mt19937 random(11);
    for (const std::int32_t width : {1, 7, 64, 65, 200}) {
        for (int repeat = 0; repeat < 4; ++repeat) {
            SCOPED_TRACE("width " + std::to_string(width) + ", picture " + std::to_string(repeat));
            const std::int32_t height = 1 + std::int32_t(random() % 40);
            const auto picture = testing::randomPicture(width, height, {kBlack, kWhite}, random);
            const auto rectangles = rectanglesOf(picture);

            std::vector<int> cover(std::size_t(width) * std::size_t(height), 0);
            std::int32_t lastTop = 0;
            for (const PixelRectangle& r : rectangles) {
                ASSERT_LE(0, r.firstColumn);
                ASSERT_LE(r.firstColumn, r.lastColumn);
                ASSERT_LT(r.lastColumn, width);
                ASSERT_LE(1, r.bottomRow);
                ASSERT_LE(r.bottomRow, r.topRow);
                ASSERT_LE(r.topRow, height);
                EXPECT_LE(lastTop, r.topRow);
                lastTop = r.topRow;
                for (std::int32_t row = r.bottomRow; row <= r.topRow; ++row) {
                    for (std::int32_t x = r.firstColumn; x <= r.lastColumn; ++x)
                        ++cover[std::size_t(height - row) * std::size_t(width) + std::size_t(x)];
                }
                for (const PixelRectangle& above : rectangles) {
                    EXPECT_FALSE(above.bottomRow == r.topRow + 1 &&
                                 above.firstColumn == r.firstColumn &&
                                 above.lastColumn == r.lastColumn);
                }
            }
            for (std::int32_t y = 0; y < height; ++y) {
                for (std::int32_t x = 0; x < width; ++x) {
                    const int expected = picture.pixel(x, y) != kWhite ? 1 : 0;
                    ASSERT_EQ(cover[std::size_t(y) * std::size_t(width) + std::size_t(x)], expected)
                        << "pixel " << x << ", " << y;
                }
            }
        }
    }
}

TEST(MergeRowsOfADarkPalette, AreOneRectangleOverTheWholePicture) {
    const auto picture = pictureFromRows({"#.#", "..#"}, {kBlack, 0xFEFEFE});
    EXPECT_EQ(rectanglesOf(picture), (std::vector<PixelRectangle>{{0, 2, 1, 2}}));
}

}  // namespace
}  // namespace plotwick::conversion
