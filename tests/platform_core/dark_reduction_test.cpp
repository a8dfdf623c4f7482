// The picture made smaller for display, a pixel dark when any pixel under it is: against a
// pixel-by-pixel search of each square, on random pictures of awkward widths, every step up to
// squares wider than the picture, and every kind of palette.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "conversion/test_pictures.h"
#include "platform/core/dark_reduction.h"

namespace plotwick::platform {
namespace {

// Whether the pixel counts as marked: dark, for a palette with one dark and one light colour;
// index 1 otherwise.
bool marked(const MonoBitmap& picture, int x, int y) {
    const auto& palette = picture.palette();
    const bool zeroDark = palette[0] != kWhite;
    const bool oneDark = palette[1] != kWhite;
    if (zeroDark != oneDark)
        return picture.pixel(x, y) != kWhite;
    return picture.index(x, y) == 1;
}

TEST(DarkReduction, APixelIsDarkWhenAnyPixelUnderItIs) {
    const std::vector<std::array<Colour, 2>> palettes = {
        {0x000000, kWhite}, {kWhite, 0x000000}, {0x0000FF, 0xFF0000}, {kWhite, kWhite}};
    std::mt19937 random(4242);
    for (const int width : {1, 7, 8, 63, 64, 65, 127, 129, 200, 300}) {
        const int height = 1 + int(random() % 70);
        const auto& palette = palettes[random() % palettes.size()];
        const MonoBitmap picture =
            conversion::testing::randomPicture(width, height, palette, random);
        for (int step = 0; step <= 9; ++step) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", step " +
                         std::to_string(step));
            const int f = 1 << step;
            const MonoBitmap reduced = reduceDarkWins(picture, step);
            ASSERT_EQ(reduced.width(), (width + f - 1) / f);
            ASSERT_EQ(reduced.height(), (height + f - 1) / f);
            for (int y = 0; y < reduced.height(); ++y)
                for (int x = 0; x < reduced.width(); ++x) {
                    bool any = false;
                    for (int sy = y * f; sy < std::min(height, y * f + f) && !any; ++sy)
                        for (int sx = x * f; sx < std::min(width, x * f + f) && !any; ++sx)
                            any = marked(picture, sx, sy);
                    ASSERT_EQ(reduced.index(x, y), any ? 1 : 0) << x << ", " << y;
                }
        }
    }
}

TEST(DarkReduction, KeepsTheLightAndTheDarkColour) {
    struct Case {
        std::array<Colour, 2> palette;
        std::array<Colour, 2> reduced;
    };
    const std::vector<Case> cases = {
        {{0x000000, kWhite}, {kWhite, 0x000000}},
        {{kWhite, 0x0000FF}, {kWhite, 0x0000FF}},
        {{0x0000FF, 0xFF0000}, {0x0000FF, 0xFF0000}},  // both dark: as they were
        {{kWhite, kWhite}, {kWhite, kWhite}},
    };
    std::mt19937 random(1);
    for (const Case& c : cases) {
        const MonoBitmap picture = conversion::testing::randomPicture(10, 10, c.palette, random);
        EXPECT_EQ(reduceDarkWins(picture, 2).palette(), c.reduced);
    }
}

TEST(DarkReduction, AThinLineSurvivesEveryStep) {
    // One dark column in a wide white picture: every reduced row keeps one dark pixel.
    std::vector<std::string> rows(300, std::string(1000, '.'));
    for (auto& row : rows)
        row[777] = '#';
    const MonoBitmap picture = conversion::testing::pictureFromRows(rows);
    for (int step = 1; step <= 10; ++step) {
        const MonoBitmap reduced = reduceDarkWins(picture, step);
        for (int y = 0; y < reduced.height(); ++y)
            for (int x = 0; x < reduced.width(); ++x)
                ASSERT_EQ(reduced.pixel(x, y) != kWhite, x == (777 >> step)) << step;
    }
}

TEST(DarkReduction, TheEmptyPictureStaysEmpty) {
    const MonoBitmap reduced = reduceDarkWins(MonoBitmap(), 3);
    EXPECT_EQ(reduced.width(), 0);
    EXPECT_EQ(reduced.height(), 0);
}

}  // namespace
}  // namespace plotwick::platform
