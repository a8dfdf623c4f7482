#include "conversion/gerber_x_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/exact_pitch.h"
#include "platform/core/errors.h"
#include "support/memory_output.h"
#include "test_pictures.h"

namespace plotwick::conversion {
namespace {

using platform::kWhite;
using testing::kBlack;
using testing::pictureFromRows;
using testsupport::MemoryOutput;

std::string records(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return out;
}

std::string written(const platform::MonoBitmap& picture, std::string_view pitchText = "254",
                    int aperture = 10, std::string_view name = "picture.bmp") {
    MemoryOutput out;
    writeGerberX(out, picture, aperture, pitchText, name);
    return out.text();
}

const std::vector<std::string> kHeader254 = {"G04 Plotwick, from picture.bmp*",
                                             "%FSLAX66Y66*%",
                                             "%MOMM*%",
                                             "%LPD*%",
                                             "%ADD10C,0.254*%",
                                             "D10*",
                                             "G01*"};

// The records of one region over the given corners, as the writer spells them.
std::vector<std::string> region(const std::string& left, const std::string& right,
                                const std::string& bottom, const std::string& top) {
    return {"G36*",
            "X" + left + "Y" + bottom + "D02*",
            "X" + right + "D01*",
            "Y" + top + "D01*",
            "X" + left + "D01*",
            "Y" + bottom + "D01*",
            "G37*"};
}

std::vector<std::string> program(std::vector<std::string> header,
                                 const std::vector<std::vector<std::string>>& regions) {
    for (const auto& r : regions)
        header.insert(header.end(), r.begin(), r.end());
    header.push_back("M02*");
    return header;
}

struct ProgramCase {
    std::string name;
    std::vector<std::string> rows;  // top row first; '#' dark
    std::vector<std::vector<std::string>> regions;
    friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

class Programs : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Programs, AreTheHeaderTheRegionsAndTheEnd) {
    const ProgramCase& c = GetParam();
    EXPECT_EQ(written(pictureFromRows(c.rows)), records(program(kHeader254, c.regions)));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Programs,
    ::testing::Values(
        // The old form's worked example: its strokes lie on the centres of these squares.
        ProgramCase{"WorkedExample",
                    {".....", ".##..", "#...#"},
                    {region("127000", "381000", "381000", "635000"),
                     region("1143000", "1397000", "381000", "635000"),
                     region("381000", "889000", "635000", "889000")}},
        ProgramCase{"AllWhite", {"...", "..."}, {}}, ProgramCase{"HeightZero", {}, {}},
        ProgramCase{"WidthZero", {"", ""}, {}},
        ProgramCase{"OnePixel", {"#"}, {region("127000", "381000", "381000", "635000")}},
        ProgramCase{"FilledBlockIsOneRegion",
                    {"###", "###"},
                    {region("127000", "889000", "381000", "889000")}},
        ProgramCase{"LastColumnOfTheTopRow",
                    {"...#", "....", "...."},
                    {region("889000", "1143000", "889000", "1143000")}}),
    [](const auto& info) { return info.param.name; });

TEST(ProgramHeader, DefinesTheUsersApertureOnePitchAcross) {
    const std::string text = written(pictureFromRows({"#"}), "5", 999);
    EXPECT_EQ(text.substr(0, text.find("G36*")),
              records({"G04 Plotwick, from picture.bmp*", "%FSLAX66Y66*%", "%MOMM*%", "%LPD*%",
                       "%ADD999C,0.5*%", "D999*", "G01*"}));
}

struct NameCase {
    std::string name;
    std::string pictureName;
    std::string comment;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class CommentNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(CommentNames, KeepOnlyWhatACommentCanHold) {
    const NameCase& c = GetParam();
    const std::string text = written(pictureFromRows({"."}), "254", 10, c.pictureName);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), c.comment);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommentNames,
    ::testing::Values(NameCase{"Plain", "board top.bmp", "G04 Plotwick, from board top.bmp*"},
                      NameCase{"StarAndPercentGo", "a*b%c.bmp", "G04 Plotwick, from abc.bmp*"},
                      NameCase{"NonAsciiGoes", "\xE5\x9B\xB3 1.bmp", "G04 Plotwick, from  1.bmp*"},
                      NameCase{"ControlCharactersGo", "a\r\nb\tc\x7F.bmp",
                               "G04 Plotwick, from abc.bmp*"},
                      NameCase{"NothingLeft", "\xE5\x9B\xB3**", "G04 Plotwick*"},
                      NameCase{"NoName", "", "G04 Plotwick*"}),
    [](const auto& info) { return info.param.name; });

// The regions read back, independently of the writer's own arithmetic: every contour must be
// a rectangle whose edges fall on pixel edges, and painting them all must give the picture.
struct PaintedRegions {
    std::vector<int> cover;  // per pixel, top row first: how many regions cover it
    std::size_t regions = 0;
    std::string problem;
};

PaintedRegions paintRegions(const std::string& text, std::int32_t width, std::int32_t height,
                            std::uint64_t halfPitch) {
    PaintedRegions painted;
    painted.cover.assign(std::size_t(width) * std::size_t(height), 0);
    std::istringstream lines(text);
    std::string line;
    std::int64_t x = 0, y = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> corners;
    bool inRegion = false;
    // A pixel edge in nanometres as a column or row index: edge (2i + 1) * half is pixel i's
    // low edge, so i = (edge / half - 1) / 2.
    auto pixelEdge = [&](std::int64_t nm) -> std::optional<std::int64_t> {
        if (nm % std::int64_t(halfPitch) != 0 || (nm / std::int64_t(halfPitch)) % 2 != 1)
            return std::nullopt;
        return (nm / std::int64_t(halfPitch) - 1) / 2;
    };
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "G36*") {
            inRegion = true;
            corners.clear();
            continue;
        }
        if (line == "G37*") {
            inRegion = false;
            ++painted.regions;
            if (corners.size() != 5 || corners.front() != corners.back()) {
                painted.problem = "a contour that is not four edges closed";
                return painted;
            }
            std::int64_t x0 = corners[0].first, x1 = x0, y0 = corners[0].second, y1 = y0;
            for (const auto& [cx, cy] : corners) {
                x0 = std::min(x0, cx), x1 = std::max(x1, cx);
                y0 = std::min(y0, cy), y1 = std::max(y1, cy);
            }
            const auto c0 = pixelEdge(x0), c1 = pixelEdge(x1), r0 = pixelEdge(y0),
                       r1 = pixelEdge(y1);
            if (!c0 || !c1 || !r0 || !r1 || *c0 >= *c1 || *r0 >= *r1 || *c0 < 0 || *c1 > width ||
                *r0 < 1 || *r1 > height + 1) {
                painted.problem = "a contour off the pixel edges: " + std::to_string(x0) + "," +
                                  std::to_string(y0) + " " + std::to_string(x1) + "," +
                                  std::to_string(y1);
                return painted;
            }
            // Edge i is the left edge of column i and the bottom edge of row i (1 the bottom
            // row), which the bitmap numbers height - i.
            for (std::int64_t row = *r0; row < *r1; ++row)
                for (std::int64_t col = *c0; col < *c1; ++col)
                    ++painted
                          .cover[std::size_t(height - row) * std::size_t(width) + std::size_t(col)];
            continue;
        }
        if (!inRegion)
            continue;
        std::size_t at = 0;
        while (at < line.size() && (line[at] == 'X' || line[at] == 'Y')) {
            const char axis = line[at];
            std::size_t end = at + 1;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
                ++end;
            const std::int64_t value = std::stoll(line.substr(at + 1, end - at - 1));
            (axis == 'X' ? x : y) = value;
            at = end;
        }
        corners.emplace_back(x, y);
    }
    return painted;
}

TEST(RegionsAgainstPixels, CoverEveryDarkPixelOnceAndNoWhiteOne) {
    std::mt19937 random(5);
    for (const std::string pitch : {"254", "05", "0254", "999", "25E1", "001002"}) {
        for (const std::int32_t width : {1, 33, 64, 65, 200}) {
            SCOPED_TRACE("pitch " + pitch + ", width " + std::to_string(width));
            const auto picture = testing::randomPicture(width, 17, {kBlack, kWhite}, random);
            MemoryOutput out;
            const RegionSummary summary = writeGerberX(out, picture, 10, pitch, "random.bmp");
            const auto painted = paintRegions(
                out.text(), width, 17, ExactPitch::fromFieldText(pitch).halfPitchNanometres());
            ASSERT_EQ(painted.problem, "");
            EXPECT_EQ(painted.regions, summary.regions);
            for (std::int32_t y = 0; y < 17; ++y) {
                for (std::int32_t x = 0; x < width; ++x) {
                    ASSERT_EQ(painted.cover[std::size_t(y) * std::size_t(width) + std::size_t(x)],
                              picture.pixel(x, y) != kWhite ? 1 : 0)
                        << "pixel " << x << ", " << y;
                }
            }
        }
    }
}

TEST(RegionsAgainstPixels, AFilledPictureIsOneRegionAndStripesOnePerStripe) {
    MemoryOutput full;
    EXPECT_EQ(writeGerberX(full, pictureFromRows({"#"}, {kBlack, kBlack}), 10, "254", "").regions,
              1u);
    const auto stripes = pictureFromRows(std::vector<std::string>(50, "#.#..###."));
    MemoryOutput out;
    EXPECT_EQ(writeGerberX(out, stripes, 10, "254", "").regions, 3u);
}

TEST(RefusedPitch, IsReadBeforeAnythingIsWrittenEvenWithoutDarkPixels) {
    for (const std::string pitch : {"2.54", "", "000001", "2E7"}) {
        SCOPED_TRACE("pitch '" + pitch + "'");
        MemoryOutput out;
        EXPECT_THROW(writeGerberX(out, pictureFromRows({".."}), 10, pitch, "a.bmp"),
                     platform::EConvertError);
        EXPECT_EQ(out.text(), "");
    }
}

TEST(CoordinateRange, APictureTooLargeForTheFormatIsRefusedWithoutAHalfRegion) {
    // Half a pitch of 500 m: the left edge of column 0 fits, its right edge does not.
    MemoryOutput out;
    try {
        writeGerberX(out, pictureFromRows({"#"}), 10, "1e7", "a.bmp");
        FAIL() << "a coordinate past 999999.999999 mm was written";
    } catch (const platform::EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'0.1e7' のピッチでは座標が範囲外になります");
    }
    EXPECT_EQ(out.text().find("G36*"), std::string::npos);
}

TEST(RecordOutput, AFailedWriteEndsTheProgram) {
    // 3000 single-pixel regions, rows apart so that none merge: more than three chunks.
    std::string row;
    for (int i = 0; i < 1000; ++i)
        row += "#.";
    const std::string white(row.size(), '.');
    const auto picture = pictureFromRows({row, white, row, white, row});
    ASSERT_GT(written(picture).size(), 3u * 64 * 1024);
    for (std::size_t failAt : {0u, 1u, 2u}) {
        SCOPED_TRACE("failing write " + std::to_string(failAt));
        MemoryOutput out;
        out.failAtWrite = failAt;
        EXPECT_THROW(writeGerberX(out, picture, 10, "254", "a.bmp"), platform::EInOutError);
        EXPECT_EQ(out.writes.size(), failAt);
    }
}

}  // namespace
}  // namespace plotwick::conversion
