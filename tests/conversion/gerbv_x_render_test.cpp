// The extended form read by a real reader: gerbv renders each file at one render pixel per
// picture pixel, and the rendering must be the picture itself, pixel for pixel, with not a
// word from gerbv on its error stream.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "conversion/exact_pitch.h"
#include "conversion/output_form.h"
#include "platform/core/bmp_reader.h"
#include "platform/core/file_commit.h"
#include "support/scratch_folder.h"
#include "test_pictures.h"

namespace plotwick::conversion {
namespace {

namespace fs = std::filesystem;
using platform::kWhite;
using testing::kBlack;
using testing::pictureFromRows;
using testsupport::readFile;

// An RGB rendering, top row first.
struct Rendering {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgb;
    std::string gerbvMessages;  // what gerbv wrote to its output and error streams
    std::string problem;        // why there is no rendering
};

std::optional<Rendering> readPng(const fs::path& path, Rendering rendering) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    rendering.width = std::int32_t(image.width);
    rendering.height = std::int32_t(image.height);
    rendering.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rendering.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return rendering;
}

// A length in nanometres as a plain decimal of millimetres: 381000 is "0.381", -3000000 "-3".
std::string millimetres(std::int64_t signedNanometres) {
    const std::uint64_t nanometres =
        std::uint64_t(signedNanometres < 0 ? -signedNanometres : signedNanometres);
    std::string fraction = std::to_string(nanometres % 1'000'000);
    fraction.insert(0, 6 - fraction.size(), '0');
    while (fraction.ends_with('0'))
        fraction.pop_back();
    return (signedNanometres < 0 ? "-" : "") + std::to_string(nanometres / 1'000'000) +
           (fraction.empty() ? "" : "." + fraction);
}

// Renders `gerber` with gerbv: dpi = 25.4 / pitch, so that one pitch is one render pixel,
// and the lower left corner at `corner`, the frame's lower-left corner in nanometres (without
// a place, the left edge of column 0 and the bottom edge of row 1: half a pitch and one and a
// half pitches), so that pixel edges fall on render-pixel edges. The origin is given in
// millimetres, exactly: gerbv takes only a short origin text. No anti-aliasing, black on
// white.
Rendering renderWithGerbv(const fs::path& gerber, const ExactPitch& pitch, std::int32_t width,
                          std::int32_t height, std::optional<BoardPoint> corner = {}) {
    Rendering rendering;
    const std::uint64_t half = pitch.halfPitchNanometres();
    const BoardPoint lowerLeft =
        corner.value_or(BoardPoint{std::int64_t(half), 3 * std::int64_t(half)});
    const double dpi = 25.4e6 / double(2 * half);
    const fs::path png = fs::path(gerber).replace_extension(".png");
    const fs::path messages = fs::path(gerber).replace_extension(".messages");
    char dpiText[40];
    std::snprintf(dpiText, sizeof dpiText, "%.15g", dpi);
    const std::string command =
        std::string(PLOTWICK_GERBV) + " --export=png --units=mm --dpi=" + dpiText +
        " --origin=" + millimetres(lowerLeft.x) + "x" + millimetres(lowerLeft.y) +
        " --window=" + std::to_string(width) + "x" + std::to_string(height) +
        " --border=0 --background=#FFFFFF --foreground=#000000FF --output='" + png.string() +
        "' '" + gerber.string() + "' >'" + messages.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    rendering.gerbvMessages = readFile(messages);
    if (status != 0) {
        rendering.problem = "gerbv failed (" + std::to_string(status) + "): " + command;
        return rendering;
    }
    std::optional<Rendering> read = readPng(png, rendering);
    if (!read) {
        rendering.problem = "gerbv wrote no readable PNG: " + command;
        return rendering;
    }
    return *read;
}

// Every render pixel that is not the picture's: black for a dark pixel, white for a white
// one, nothing in between. Returns the number of mismatches and describes the first few.
std::size_t mismatches(const platform::MonoBitmap& picture, const Rendering& rendering,
                       std::ostream& report) {
    std::size_t count = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const std::uint8_t* rgb =
                &rendering
                     .rgb[(std::size_t(y) * std::size_t(rendering.width) + std::size_t(x)) * 3];
            const std::uint8_t expected = picture.pixel(x, y) != kWhite ? 0x00 : 0xFF;
            if (rgb[0] == expected && rgb[1] == expected && rgb[2] == expected)
                continue;
            if (++count <= 5)
                report << " (" << x << ", " << y << ") is " << int(rgb[0]) << "," << int(rgb[1])
                       << "," << int(rgb[2]) << ";";
        }
    }
    return count;
}

class GerbvRendering : public testsupport::ScratchFolderTest {
  protected:
    // Writes `picture` in the extended form at `pitchText`, renders it and compares; the
    // number of mismatching pixels, or a failure when gerbv could not render or spoke.
    std::size_t renderMismatches(const platform::MonoBitmap& written,
                                 const platform::MonoBitmap& expected, const std::string& pitchText,
                                 const XChoices& choices = {}) {
        const fs::path gerber = folder_ / ("picture-" + std::to_string(++files_) + ".gbr");
        platform::MonoBitmapRows rows(written);
        const GerberJob job{rows, 10, pitchText, "picture.bmp", choices, {}};
        EXPECT_TRUE(std::holds_alternative<platform::Written>(platform::commitFile(
            gerber, platform::Replacing::allowed,
            [&](platform::TextOutput& out) { writeGerberIn(OutputForm::Rs274X, out, job); })));
        const Rendering rendering =
            renderWithGerbv(gerber, ExactPitch::fromFieldText(pitchText), written.width(),
                            written.height(), choices.origin);
        EXPECT_EQ(rendering.problem, "");
        EXPECT_EQ(rendering.gerbvMessages, "") << "gerbv warned";
        if (!rendering.problem.empty())
            return SIZE_MAX;
        EXPECT_EQ(rendering.width, expected.width());
        EXPECT_EQ(rendering.height, expected.height());
        if (rendering.width != expected.width() || rendering.height != expected.height())
            return SIZE_MAX;
        std::ostringstream report;
        const std::size_t count = mismatches(expected, rendering, report);
        lastReport_ = "mismatching pixels:" + report.str();
        return count;
    }

    std::size_t renderMismatches(const platform::MonoBitmap& picture,
                                 const std::string& pitchText) {
        return renderMismatches(picture, picture, pitchText);
    }
    int files_ = 0;
    std::string lastReport_;  // the first mismatching pixels of the last comparison
};

struct BmpCase {
    std::string name;
    std::string path;  // under the test data
    std::string pitchText;
    friend void PrintTo(const BmpCase& c, std::ostream* os) { *os << c.name; }
};

class GerbvBmpSuite : public GerbvRendering, public ::testing::WithParamInterface<BmpCase> {};

TEST_P(GerbvBmpSuite, RendersThePictureExactly) {
    const BmpCase& c = GetParam();
    platform::BmpReadResult read =
        platform::loadBmpFile(fs::path(PLOTWICK_TEST_DATA) / fs::path(c.path));
    ASSERT_TRUE(std::holds_alternative<platform::BmpPicture>(read));
    const auto& picture = std::get<platform::BmpPicture>(read);
    ASSERT_TRUE(picture.mono.has_value());
    EXPECT_EQ(renderMismatches(*picture.mono, c.pitchText), 0u) << lastReport_;
}

INSTANTIATE_TEST_SUITE_P(
    OneBitFiles, GerbvBmpSuite,
    ::testing::Values(BmpCase{"Pal1", "bmpsuite/g/pal1.bmp", "254"},
                      BmpCase{"Pal1BlackOnWhiteSwapped", "bmpsuite/g/pal1wb.bmp", "254"},
                      BmpCase{"Pal1Coloured", "bmpsuite/g/pal1bg.bmp", "254"},
                      BmpCase{"Pal1HalfMillimetre", "bmpsuite/g/pal1.bmp", "5"},
                      BmpCase{"Pal1FinePitch", "bmpsuite/g/pal1.bmp", "0254"},
                      BmpCase{"Pal1OddPitch", "bmpsuite/g/pal1.bmp", "999"},
                      BmpCase{"SampleDrawing", "../../examples/plotwick-logo.bmp", "254"}),
    [](const auto& info) { return info.param.name; });

struct DrawnCase {
    std::string name;
    std::vector<std::string> rows;  // top row first; '#' dark
    friend void PrintTo(const DrawnCase& c, std::ostream* os) { *os << c.name; }
};

class GerbvDrawn : public GerbvRendering, public ::testing::WithParamInterface<DrawnCase> {};

TEST_P(GerbvDrawn, RendersThePictureExactly) {
    EXPECT_EQ(renderMismatches(pictureFromRows(GetParam().rows), "254"), 0u) << lastReport_;
}

// A square ring of `size` with a square hole, and a hole inside the hole's island.
std::vector<std::string> nestedHoles() {
    std::vector<std::string> rows(12, std::string(12, '#'));
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x)
            rows[y][x] = '.';
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            rows[y][x] = (y == 5 || y == 6) && (x == 5 || x == 6) ? '.' : '#';
    return rows;
}

std::vector<std::string> diagonals(int size) {
    std::vector<std::string> rows(size, std::string(size, '.'));
    for (int i = 0; i < size; ++i) {
        rows[i][i] = '#';
        rows[i][size - 1 - i] = '#';
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GerbvDrawn,
    ::testing::Values(DrawnCase{"NestedHoles", nestedHoles()},
                      DrawnCase{"Diagonals", diagonals(17)},
                      DrawnCase{"SinglePixels", {"#...#", ".....", "..#..", ".....", "#...#"}},
                      DrawnCase{"Checkerboard", {"#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#"}},
                      DrawnCase{"FullRows", {"######", "......", "######", "######"}},
                      DrawnCase{"AllDark", {"###", "###"}}, DrawnCase{"AllWhite", {"....", "...."}},
                      // A ring touching itself at a corner, an island in the hole it makes.
                      DrawnCase{"PinchedRing", {"#####", "#...#", "#.#.#", "#...#", "####."}},
                      DrawnCase{"OnePixel", {"#"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(GerbvRendering, RandomPicturesRenderExactly) {
    std::mt19937 random(3);
    for (const std::string pitch : {"254", "05", "999"}) {
        for (const std::int32_t width : {1, 63, 64, 65, 150}) {
            SCOPED_TRACE("pitch " + pitch + ", width " + std::to_string(width));
            const auto picture = testing::randomPicture(width, 40, {kBlack, kWhite}, random);
            EXPECT_EQ(renderMismatches(picture, pitch), 0u) << lastReport_;
        }
    }
}

// Pixel by pixel at densities from sparse to nearly full, so that dark pixels meet at corners
// everywhere and shapes enclose holes with islands, some touching the hole's edge at a corner;
// mirrored and negative too, which must keep the picture's frame.
TEST_F(GerbvRendering, CornerContactsMirroredAndNegativeRenderExactly) {
    std::mt19937 random(12);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (const std::int32_t width : {1, 63, 64, 65, 130}) {
        for (const double density : {0.1, 0.5, 0.9}) {
            std::vector<std::string> rows(37, std::string(std::size_t(width), '.'));
            for (auto& row : rows)
                for (auto& c : row)
                    c = chance(random) < density ? '#' : '.';
            for (const int variant : {0, 1, 2, 3}) {
                XChoices choices;
                choices.mirror = variant & 1;
                choices.negative = variant & 2;
                std::vector<std::string> expected = rows;
                for (auto& row : expected) {
                    if (choices.mirror)
                        std::reverse(row.begin(), row.end());
                    if (choices.negative)
                        for (auto& c : row)
                            c = c == '#' ? '.' : '#';
                }
                SCOPED_TRACE("width " + std::to_string(width) + ", density " +
                             std::to_string(density) + ", mirror " +
                             std::to_string(choices.mirror) + ", negative " +
                             std::to_string(choices.negative));
                EXPECT_EQ(renderMismatches(pictureFromRows(rows), pictureFromRows(expected), "254",
                                           choices),
                          0u)
                    << lastReport_;
            }
        }
    }
}

// The comparison can fail: a file written from a picture with one pixel changed renders
// with exactly that one pixel wrong.
// Placed on the board, the frame's lower-left corner stands exactly at the origin asked for,
// on either side of the board's origin, mirrored or not; rendered from there, the picture is
// where it was. Rendered from where the pixels would have put it, it is not.
TEST_F(GerbvRendering, PlacedFramesRenderExactlyAtTheirOrigin) {
    const platform::MonoBitmap picture = pictureFromRows({"##..#", "#.#.#", "..###", "#...."});
    const platform::MonoBitmap mirrored = pictureFromRows({"#..##", "#.#.#", "###..", "....#"});
    for (const BoardPoint origin : {BoardPoint{12'500'000, -3'000'000},
                                    BoardPoint{-7'250'000, 4'500'000}, BoardPoint{-1, -254'001}}) {
        for (const bool mirror : {false, true}) {
            XChoices choices;
            choices.origin = origin;
            choices.mirror = mirror;
            EXPECT_EQ(renderMismatches(picture, mirror ? mirrored : picture, "254", choices), 0u)
                << origin.x << "," << origin.y << (mirror ? " mirrored" : "") << lastReport_;
        }
    }
    // The same file seen from the default place misses the picture.
    XChoices placed;
    placed.origin = BoardPoint{12'500'000, -3'000'000};
    const fs::path gerber = folder_ / "placed.gbr";
    platform::MonoBitmapRows rows(picture);
    const GerberJob job{rows, 10, "254", "picture.bmp", placed, {}};
    ASSERT_TRUE(std::holds_alternative<platform::Written>(platform::commitFile(
        gerber, platform::Replacing::allowed,
        [&](platform::TextOutput& out) { writeGerberIn(OutputForm::Rs274X, out, job); })));
    const Rendering elsewhere = renderWithGerbv(gerber, ExactPitch::fromFieldText("254"),
                                                picture.width(), picture.height());
    ASSERT_EQ(elsewhere.problem, "");
    std::ostringstream ignored;
    EXPECT_GT(mismatches(picture, elsewhere, ignored), 0u);
}

TEST_F(GerbvRendering, OneChangedPixelIsOneMismatch) {
    const auto expected = pictureFromRows({"#..#", ".##.", "#..#"});
    const auto changed = pictureFromRows({"#..#", ".#..", "#..#"});
    EXPECT_EQ(renderMismatches(changed, expected, "254"), 1u) << lastReport_;
    EXPECT_EQ(lastReport_, "mismatching pixels: (2, 1) is 255,255,255;");
}

}  // namespace
}  // namespace plotwick::conversion
