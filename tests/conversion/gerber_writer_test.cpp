#include "conversion/gerber_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "conversion/coordinate_text.h"
#include "platform/core/errors.h"
#include "platform/core/file_commit.h"
#include "platform/core/file_system_faults.h"
#include "platform/core/file_system_seam.h"
#include "support/memory_output.h"
#include "support/scratch_folder.h"
#include "test_pictures.h"

namespace plotwick::conversion {
namespace {

namespace fs = std::filesystem;
using platform::kWhite;
using testing::kBlack;
using testing::pictureFromRows;
using testsupport::MemoryOutput;
using testsupport::readFile;
using testsupport::writeFile;

// The records given, each followed by CR LF.
std::string records(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return out;
}

// Compares two outputs that may be megabytes long: a failure shows where they part, not
// both texts whole.
::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure()
           << "texts part at byte " << at << " (lengths " << actual.size() << " and "
           << expected.size() << "):\n  actual:   ..." << actual.substr(from, 80)
           << "\n  expected: ..." << expected.substr(from, 80);
}

std::string written(const platform::MonoBitmap& picture, int aperture, std::string_view pitchText) {
    MemoryOutput out;
    writeGerber(out, picture, aperture, pitchText);
    return out.text();
}

struct RecordCase {
    std::string name;
    std::vector<std::string> rows;  // top row first; '#' dark
    int aperture;
    std::string pitchText;
    std::vector<std::string> expected;
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

class Records : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Records, AreWrittenAsTheProgramOfThePicture) {
    const RecordCase& c = GetParam();
    EXPECT_EQ(written(pictureFromRows(c.rows), c.aperture, c.pitchText), records(c.expected));
}

const std::string kHeader10 = "G71*G90*D10*G01*";
const std::string kEnd = "X0Y0D02M02*";

INSTANTIATE_TEST_SUITE_P(
    Pictures, Records,
    ::testing::Values(
        RecordCase{"WorkedExample",
                   {".....", ".##..", "#...#"},
                   10,
                   "254",
                   {kHeader10, "X0254Y0508D02*", "X0254D01*", "X1270D02*", "X1270D01*",
                    "X0508Y0762D02*", "X0762D01*", kEnd}},
        RecordCase{"AllWhite", {"...", "..."}, 10, "254", {kHeader10, kEnd}},
        RecordCase{"HeightZero", {}, 10, "254", {kHeader10, kEnd}},
        RecordCase{"WidthZero", {"", "", ""}, 10, "254", {kHeader10, kEnd}},
        RecordCase{"OnePixel", {"#"}, 10, "254", {kHeader10, "X0254Y0508D02*", "X0254D01*", kEnd}},
        RecordCase{
            "FullRow", {"####"}, 10, "254", {kHeader10, "X0254Y0508D02*", "X1016D01*", kEnd}},
        RecordCase{"RunTouchingTheRightEdge",
                   {"..###"},
                   10,
                   "254",
                   {kHeader10, "X0762Y0508D02*", "X1270D01*", kEnd}},
        RecordCase{"LastColumnOfTheTopRow",
                   {"...#", "....", "...."},
                   10,
                   "254",
                   {kHeader10, "X1016Y1016D02*", "X1016D01*", kEnd}},
        RecordCase{"TwoRunsInARowOmitTheSecondY",
                   {"#.##"},
                   10,
                   "254",
                   {kHeader10, "X0254Y0508D02*", "X0254D01*", "X0762D02*", "X1016D01*", kEnd}},
        RecordCase{"ConsecutiveRowsEachGiveY",
                   {"#.", "#."},
                   10,
                   "254",
                   {kHeader10, "X0254Y0508D02*", "X0254D01*", "X0254Y0762D02*", "X0254D01*", kEnd}},
        RecordCase{"Aperture999",
                   {"#"},
                   999,
                   "254",
                   {"G71*G90*D999*G01*", "X0254Y0508D02*", "X0254D01*", kEnd}},
        RecordCase{"PitchWithLeadingZero",
                   {"##."},
                   10,
                   "05",
                   {kHeader10, "X0050Y0100D02*", "X0100D01*", kEnd}},
        RecordCase{"LargeCoordinatesKeepTheirDigits",
                   {std::string(3999, '.') + "#"},
                   10,
                   "254",
                   {kHeader10, "X1016000Y0508D02*", "X1016000D01*", kEnd}}),
    [](const auto& info) { return info.param.name; });

TEST(RecordPalettes, EveryColourButPureWhiteIsDark) {
    const auto redBlue = pictureFromRows({"#.", ".."}, {0x0000FF, 0xFF0000});
    EXPECT_EQ(written(redBlue, 10, "254"), records({kHeader10, "X0254Y0508D02*", "X0508D01*",
                                                    "X0254Y0762D02*", "X0508D01*", kEnd}));
    EXPECT_EQ(written(pictureFromRows({"#."}, {kWhite, kWhite}), 10, "254"),
              records({kHeader10, kEnd}));
}

// The whole program against one written from the per-pixel reading, record by record, with
// every coordinate made by the coordinate text alone.
std::string writtenPixelByPixel(const platform::MonoBitmap& picture, int aperture,
                                const std::string& pitchText) {
    std::string out = "G71*G90*D" + std::to_string(aperture) + "*G01*\r\n";
    std::int32_t lastRow = -1;
    const std::int32_t w = picture.width();
    const std::int32_t h = picture.height();
    for (std::int32_t r = 1; r <= h; ++r) {
        std::int32_t start = -1;
        for (std::int32_t x = 0; x <= w; ++x) {
            const bool dark = x < w && picture.pixel(x, h - r) != kWhite;
            if (start < 0 && dark) {
                start = x;
            } else if (start >= 0 && !dark) {
                out += "X" + coordinateText(start + 1, pitchText);
                if (lastRow != r)
                    out += "Y" + coordinateText(r + 1, pitchText);
                out += "D02*\r\nX" + coordinateText(x, pitchText) + "D01*\r\n";
                lastRow = r;
                start = -1;
            }
        }
    }
    return out + "X0Y0D02M02*\r\n";
}

TEST(RecordsAgainstPixels, RandomPicturesGiveTheSameBytes) {
    std::mt19937 random(7);
    for (const std::string pitch : {"254", "05", "0254", "1e-1", "999"}) {
        for (std::int32_t width : {1, 33, 64, 65, 300}) {
            const auto picture = testing::randomPicture(width, 9, {kBlack, kWhite}, random);
            SCOPED_TRACE("pitch " + pitch + ", width " + std::to_string(width));
            EXPECT_TRUE(
                sameText(written(picture, 123, pitch), writtenPixelByPixel(picture, 123, pitch)));
        }
    }
}

struct PitchCase {
    std::string name;
    std::string pitchText;
    std::string message;
    friend void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }
};

class UnusablePitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(UnusablePitch, StopsAtTheFirstRun) {
    const PitchCase& c = GetParam();
    MemoryOutput out;
    try {
        writeGerber(out, pictureFromRows({"..", ".#"}), 10, c.pitchText);
        FAIL() << "no error for pitch text '" << c.pitchText << "'";
    } catch (const platform::EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(out.text().find("D02*"), std::string::npos) << "a stroke was written";
}

TEST_P(UnusablePitch, IsNeverReadForAPictureWithoutRuns) {
    EXPECT_EQ(written(pictureFromRows({"..", ".."}), 10, GetParam().pitchText),
              records({kHeader10, kEnd}));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnusablePitch,
    ::testing::Values(
        PitchCase{"Sign", "+254", "'0.+254' は浮動小数点数ではありません"},
        PitchCase{"DecimalSeparator", "2.54", "'0.2.54' は浮動小数点数ではありません"},
        PitchCase{"Empty", "", zeroPitchMessage(Pitch::fromFieldText(""))},
        PitchCase{"ZeroWithExponent", "0e5", zeroPitchMessage(Pitch::fromFieldText("0e5"))}),
    [](const auto& info) { return info.param.name; });

TEST(RecordOutput, GoesToTheOutputInLargeChunks) {
    // 2000 single-pixel runs per row: about 30 kB of records per row.
    std::string row;
    for (int i = 0; i < 1000; ++i)
        row += "#.";
    const auto picture = pictureFromRows(std::vector<std::string>(40, row));
    MemoryOutput out;
    writeGerber(out, picture, 10, "254");
    ASSERT_GT(out.writes.size(), 2u);
    for (std::size_t i = 0; i + 1 < out.writes.size(); ++i)
        EXPECT_GE(out.writes[i], 64u * 1024) << "write " << i;
    EXPECT_TRUE(sameText(out.text(), writtenPixelByPixel(picture, 10, "254")));
}

TEST(RecordOutput, AFailedWriteEndsTheProgram) {
    // About 150 kB of records: three chunks.
    const auto picture = pictureFromRows(std::vector<std::string>(5000, std::string(99, '#')));
    for (std::size_t failAt : {0u, 1u, 2u}) {
        SCOPED_TRACE("failing write " + std::to_string(failAt));
        MemoryOutput out;
        out.failAtWrite = failAt;
        EXPECT_THROW(writeGerber(out, picture, 10, "254"), platform::EInOutError);
        EXPECT_EQ(out.writes.size(), failAt);
    }
}

// File tests: each in a folder of its own, removed afterwards. The program is written
// through the commit of a file, as the window and the converter write it.
class GerberFile : public testsupport::ScratchFolderTest {
  protected:
    fs::path path(const std::string& name) const { return folder_ / name; }

    platform::CommitResult commit(const std::string& name, std::string_view pitchText) const {
        return platform::commitFile(
            path(name), platform::Replacing::allowed,
            [&](platform::TextOutput& out) { writeGerber(out, picture_, 10, pitchText); });
    }

    const platform::MonoBitmap picture_ = pictureFromRows({".....", ".##..", "#...#"});
};

TEST_F(GerberFile, IsWrittenWholeAndReplacesTheOldOne) {
    writeFile(path("out.grb"), "old contents");
    ASSERT_TRUE(std::holds_alternative<platform::Written>(commit("out.grb", "254")));
    EXPECT_TRUE(sameText(readFile(path("out.grb")), writtenPixelByPixel(picture_, 10, "254")));
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

TEST_F(GerberFile, AnUnreadablePitchLeavesTheOldFileUntouchedAndCreatesNoNewOne) {
    writeFile(path("out.grb"), "old contents");
    EXPECT_THROW(commit("out.grb", "2.54"), platform::EConvertError);
    EXPECT_THROW(commit("out.grb", ""), platform::EConvertError);
    EXPECT_THROW(commit("new.grb", "x"), platform::EConvertError);
    EXPECT_EQ(readFile(path("out.grb")), "old contents");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

// A disk that fills up midway: the file that was there before survives whole.
TEST_F(GerberFile, AWriteThatFailsMidwayLeavesTheOldFileUntouched) {
    writeFile(path("out.grb"), "old contents");
    const auto big = pictureFromRows(std::vector<std::string>(5000, std::string(50, '#') + "."));
    platform::seam::FaultInjection faults;
    faults.writableBytes = 70000;
    platform::seam::setFaultInjectionForTesting(faults);
    const platform::CommitResult result =
        platform::commitFile(path("out.grb"), platform::Replacing::allowed,
                             [&](platform::TextOutput& out) { writeGerber(out, big, 10, "254"); });
    platform::seam::setFaultInjectionForTesting({});
    ASSERT_TRUE(std::holds_alternative<platform::Failed>(result));
    EXPECT_EQ(std::get<platform::Failed>(result).error, std::errc::no_space_on_device);
    EXPECT_TRUE(sameText(readFile(path("out.grb")), "old contents"));
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

}  // namespace
}  // namespace plotwick::conversion
