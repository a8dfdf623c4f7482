#include "conversion/gerber_x_writer.h"
#include "conversion/outline_tracer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/exact_pitch.h"
#include "conversion/region_spools.h"
#include "gerber_x_reader.h"
#include "platform/core/errors.h"
#include "support/independent_md5.h"
#include "support/memory_output.h"
#include "test_pictures.h"

namespace plotwick::conversion {
namespace {

using platform::kWhite;
using testing::Grid;
using testing::kBlack;
using testing::pictureFromRows;
using testsupport::MemoryOutput;

std::string records(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return out;
}

std::string written(const platform::MonoBitmap& picture, const XChoices& choices = {},
                    std::string_view pitchText = "254", int aperture = 10,
                    std::string_view name = "picture.bmp") {
    MemoryOutput out;
    writeGerberX(out, picture, aperture, pitchText, name, choices, {"plotwick-convert", "9.9", ""});
    return out.text();
}

const std::string_view kApertureNote =
    "G04 The aperture below is never drawn with: it is defined for readers that take a file "
    "without an aperture definition for RS-274-D*";

std::vector<std::string> header(const std::string& size) {
    return {"G04 Plotwick, from picture.bmp, " + size + " pixels, pitch 0.254 mm*",
            "G04 #@! TF.GenerationSoftware,Plotwick,plotwick-convert,9.9*",
            "G04 #@! TF.FileFunction,Legend,Top*",
            "G04 #@! TF.FilePolarity,Positive*",
            "G04 #@! TF.SameCoordinates*",
            "%FSLAX66Y66*%",
            "%MOMM*%",
            std::string(kApertureNote),
            "%ADD10C,0.254*%",
            "D10*",
            "G01*"};
}

struct ProgramCase {
    std::string name;
    std::vector<std::string> rows;  // top row first; '#' dark
    std::vector<std::string> program;
    friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

class Programs : public ::testing::TestWithParam<ProgramCase> {};

// The signature depends on every byte before it; Md5Signatures checks it.
TEST_P(Programs, AreTheHeaderTheRegionsAndTheEnd) {
    const ProgramCase& c = GetParam();
    EXPECT_EQ(testsupport::withoutMd5Record(written(pictureFromRows(c.rows))), records(c.program));
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Programs,
    ::testing::Values(
        ProgramCase{"AllWhite", {"...", "..."}, joined(header("3 x 2"), {"M02*"})},
        ProgramCase{"HeightZero", {}, joined(header("0 x 0"), {"M02*"})},
        ProgramCase{
            "OnePixel",
            {"#"},
            joined(header("1 x 1"), {"%LPD*%", "G36*", "X127000Y635000D02*", "X381000D01*",
                                     "Y381000D01*", "X127000D01*", "Y635000D01*", "G37*", "M02*"})},
        // The old form's worked example: its strokes lie on the centres of these squares.
        ProgramCase{
            "WorkedExample",
            {".....", ".##..", "#...#"},
            joined(header("5 x 3"),
                   {"%LPD*%", "G36*", "X127000Y635000D02*", "X381000D01*", "Y381000D01*",
                    "X127000D01*", "Y635000D01*", "X1143000Y635000D02*", "X1397000D01*",
                    "Y381000D01*", "X1143000D01*", "Y635000D01*", "X381000Y889000D02*",
                    "X889000D01*", "Y635000D01*", "X381000D01*", "Y889000D01*", "G37*", "M02*"})},
        // One outline for a whole shape, a corner only where it turns.
        ProgramCase{"LShape",
                    {"#..", "###"},
                    joined(header("3 x 2"), {"%LPD*%", "G36*", "X127000Y889000D02*", "X381000D01*",
                                             "Y635000D01*", "X889000D01*", "Y381000D01*",
                                             "X127000D01*", "Y889000D01*", "G37*", "M02*"})},
        // A hole is cleared after the dark region round it.
        ProgramCase{
            "Ring",
            {"###", "#.#", "###"},
            joined(header("3 x 3"),
                   {"%LPD*%", "G36*", "X127000Y1143000D02*", "X889000D01*", "Y381000D01*",
                    "X127000D01*", "Y1143000D01*", "G37*", "%LPC*%", "G36*", "X381000Y889000D02*",
                    "X635000D01*", "Y635000D01*", "X381000D01*", "Y889000D01*", "G37*", "M02*"})}),
    [](const auto& info) { return info.param.name; });

struct AttributeCase {
    std::string name;
    XChoices choices;
    std::vector<std::string> attributes;  // the records after the plain comment, before %FS
    std::string regionAttribute;          // the record after G01*, or ""
    friend void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }
};

class Attributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(Attributes, NameTheLayerSideAndPolarity) {
    const AttributeCase& c = GetParam();
    MemoryOutput out;
    writeGerberX(out, pictureFromRows({"#"}), 10, "254", "a.bmp", c.choices,
                 {"plotwick-convert", "1.2.3", "2026-01-02T03:04:05+09:00"});
    std::vector<std::string> expected = {"G04 Plotwick, from a.bmp, 1 x 1 pixels, pitch 0.254 mm*"};
    expected.insert(expected.end(), c.attributes.begin(), c.attributes.end());
    expected.insert(expected.end(), {"%FSLAX66Y66*%", "%MOMM*%", std::string(kApertureNote),
                                     "%ADD10C,0.254*%", "D10*", "G01*"});
    if (!c.regionAttribute.empty())
        expected.push_back(c.regionAttribute);
    expected.push_back("%LPD*%");
    EXPECT_EQ(out.text().substr(0, out.text().find("G36*")), records(expected));
}

XChoices choices(Layer layer, Side side, bool x2 = false, int copperLayers = 2) {
    XChoices x;
    x.layer = layer;
    x.side = side;
    x.x2Attributes = x2;
    x.copperLayers = copperLayers;
    return x;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, Attributes,
    ::testing::Values(
        AttributeCase{"LegendTop",
                      choices(Layer::legend, Side::top),
                      {"G04 #@! TF.GenerationSoftware,Plotwick,plotwick-convert,1.2.3*",
                       "G04 #@! TF.CreationDate,2026-01-02T03:04:05+09:00*",
                       "G04 #@! TF.FileFunction,Legend,Top*", "G04 #@! TF.FilePolarity,Positive*",
                       "G04 #@! TF.SameCoordinates*"},
                      ""},
        AttributeCase{"LegendBottom",
                      choices(Layer::legend, Side::bottom),
                      {"G04 #@! TF.GenerationSoftware,Plotwick,plotwick-convert,1.2.3*",
                       "G04 #@! TF.CreationDate,2026-01-02T03:04:05+09:00*",
                       "G04 #@! TF.FileFunction,Legend,Bot*", "G04 #@! TF.FilePolarity,Positive*",
                       "G04 #@! TF.SameCoordinates*"},
                      ""},
        AttributeCase{"CopperTopIsLayerOne",
                      choices(Layer::copper, Side::top, false, 4),
                      {"G04 #@! TF.GenerationSoftware,Plotwick,plotwick-convert,1.2.3*",
                       "G04 #@! TF.CreationDate,2026-01-02T03:04:05+09:00*",
                       "G04 #@! TF.FileFunction,Copper,L1,Top*",
                       "G04 #@! TF.FilePolarity,Positive*", "G04 #@! TF.SameCoordinates*"},
                      "G04 #@! TA.AperFunction,NonConductor*"},
        AttributeCase{"CopperBottomIsTheLastLayer",
                      choices(Layer::copper, Side::bottom, false, 4),
                      {"G04 #@! TF.GenerationSoftware,Plotwick,plotwick-convert,1.2.3*",
                       "G04 #@! TF.CreationDate,2026-01-02T03:04:05+09:00*",
                       "G04 #@! TF.FileFunction,Copper,L4,Bot*",
                       "G04 #@! TF.FilePolarity,Positive*", "G04 #@! TF.SameCoordinates*"},
                      "G04 #@! TA.AperFunction,NonConductor*"},
        AttributeCase{"SoldermaskIsNegative",
                      choices(Layer::soldermask, Side::top),
                      {"G04 #@! TF.GenerationSoftware,Plotwick,plotwick-convert,1.2.3*",
                       "G04 #@! TF.CreationDate,2026-01-02T03:04:05+09:00*",
                       "G04 #@! TF.FileFunction,Soldermask,Top*",
                       "G04 #@! TF.FilePolarity,Negative*", "G04 #@! TF.SameCoordinates*"},
                      ""},
        AttributeCase{"Other",
                      choices(Layer::other, Side::bottom),
                      {"G04 #@! TF.GenerationSoftware,Plotwick,plotwick-convert,1.2.3*",
                       "G04 #@! TF.CreationDate,2026-01-02T03:04:05+09:00*",
                       "G04 #@! TF.FileFunction,Other,Artwork Bot*",
                       "G04 #@! TF.FilePolarity,Positive*", "G04 #@! TF.SameCoordinates*"},
                      ""},
        AttributeCase{
            "RealStatements",
            choices(Layer::copper, Side::bottom, true, 2),
            {"%TF.GenerationSoftware,Plotwick,plotwick-convert,1.2.3*%",
             "%TF.CreationDate,2026-01-02T03:04:05+09:00*%", "%TF.FileFunction,Copper,L2,Bot*%",
             "%TF.FilePolarity,Positive*%", "%TF.SameCoordinates*%"},
            "%TA.AperFunction,NonConductor*%"}),
    [](const auto& info) { return info.param.name; });

// The signature covers every byte before its own record but CR and LF, and stands just before
// the end; recomputed here by another MD5 than the writer's.
TEST(Md5Signatures, AreTheFormatsOverEverythingBeforeThem) {
    XChoices statements;
    statements.x2Attributes = true;
    XChoices mirroredNegative;
    mirroredNegative.mirror = true;
    mirroredNegative.negative = true;
    const std::vector<std::pair<std::vector<std::string>, XChoices>> cases = {
        {{"...", "..."}, {}},
        {{"#"}, {}},
        {{"##.#", "#.##", "####"}, statements},
        {{"##.#", "#.##", "####"}, mirroredNegative},
    };
    std::vector<std::string> signatures;
    for (const auto& [rows, choices] : cases) {
        const std::string file = written(pictureFromRows(rows), choices);
        const std::string stated = testsupport::statedMd5(file);
        EXPECT_EQ(stated.size(), 32u) << file;
        EXPECT_EQ(stated, testsupport::independentMd5(file)) << file;
        const std::string end =
            (choices.x2Attributes ? "%TF.MD5," + stated + "*%" : "G04 #@! TF.MD5," + stated + "*") +
            "\r\nM02*\r\n";
        EXPECT_TRUE(file.ends_with(end)) << file;
        signatures.push_back(stated);
    }
    // Different files, different signatures.
    for (std::size_t i = 1; i < signatures.size(); ++i)
        EXPECT_NE(signatures[i], signatures[i - 1]);
}

// The set's identifier follows the set's name and the frame's corner, nothing else: layers of
// one set at one place share it, whatever their layer, side or picture.
TEST(SameCoordinates, ShareTheSetsIdentifierForOneNameAndPlace) {
    const auto identOf = [](const std::vector<std::string>& rows, XChoices x,
                            std::string_view pitch) {
        const std::string file = written(pictureFromRows(rows), x, pitch);
        const std::size_t at = file.find("TF.SameCoordinates");
        return file.substr(at, file.find('*', at) - at);
    };
    XChoices top;
    top.setName = "board 1";
    XChoices bottomCopper = top;
    bottomCopper.layer = Layer::copper;
    bottomCopper.side = Side::bottom;
    XChoices otherSet = top;
    otherSet.setName = "board 2";
    XChoices placed = top;
    placed.origin = BoardPoint{12'500'000, -3'000'000};
    XChoices placedElsewhere = top;
    placedElsewhere.origin = BoardPoint{12'500'001, -3'000'000};

    const std::string ident = identOf({"#."}, top, "254");
    // A version 3 (name-based, MD5) UUID: 8-4-4-4-12 hex digits.
    ASSERT_EQ(ident.size(), std::string("TF.SameCoordinates,").size() + 36) << ident;
    EXPECT_EQ(ident[19 + 14], '3') << ident;
    EXPECT_NE(std::string("89ab").find(ident[19 + 19]), std::string::npos) << ident;
    EXPECT_EQ(identOf({"##", "#."}, bottomCopper, "254"), ident);
    EXPECT_NE(identOf({"#."}, otherSet, "254"), ident);
    // Without an origin the frame's corner follows the pitch, and so does the identifier.
    EXPECT_NE(identOf({"#."}, top, "127"), ident);
    EXPECT_EQ(identOf({"#."}, placed, "127"), identOf({"###"}, placed, "254"));
    EXPECT_NE(identOf({"#."}, placedElsewhere, "254"), identOf({"#."}, placed, "254"));
    EXPECT_EQ(identOf({"#."}, XChoices{}, "254"), "TF.SameCoordinates");
}

TEST(AttributeFields, KeepOnlyWhatAFieldCanHold) {
    MemoryOutput out;
    writeGerberX(out, pictureFromRows({"."}), 10, "254", "", {}, {"Plot*wick", "1,2%3", ""});
    EXPECT_NE(out.text().find("G04 #@! TF.GenerationSoftware,Plotwick,Plotwick,123*\r\n"),
              std::string::npos)
        << out.text();
    EXPECT_EQ(out.text().find("CreationDate"), std::string::npos);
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
    MemoryOutput out;
    writeGerberX(out, pictureFromRows({"."}), 10, "05", c.pictureName);
    EXPECT_EQ(out.text().substr(0, out.text().find("\r\n")), c.comment);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommentNames,
    ::testing::Values(NameCase{"Plain", "board top.bmp",
                               "G04 Plotwick, from board top.bmp, 1 x 1 pixels, pitch 0.05 mm*"},
                      NameCase{"StarAndPercentGo", "a*b%c.bmp",
                               "G04 Plotwick, from abc.bmp, 1 x 1 pixels, pitch 0.05 mm*"},
                      // The format's escapes keep every character, the file plain ASCII.
                      NameCase{"NonAsciiAsEscapes", "\xE5\x9B\xB3 \xC3\xA9.bmp",
                               "G04 Plotwick, from \\u56F3 \\u00E9.bmp, 1 x 1 pixels, pitch "
                               "0.05 mm*"},
                      NameCase{"BeyondTheFirstPlane", "\xF0\x9F\x98\x80.bmp",
                               "G04 Plotwick, from \\U0001F600.bmp, 1 x 1 pixels, pitch "
                               "0.05 mm*"},
                      NameCase{"TheBackslashItselfEscaped", "a\\b.bmp",
                               "G04 Plotwick, from a\\u005Cb.bmp, 1 x 1 pixels, pitch 0.05 mm*"},
                      NameCase{"BytesThatAreNoUtf8Go", "a\xFF\xC3.bmp",
                               "G04 Plotwick, from a.bmp, 1 x 1 pixels, pitch 0.05 mm*"},
                      NameCase{"ControlCharactersGo", "a\r\nb\tc\x7F.bmp",
                               "G04 Plotwick, from abc.bmp, 1 x 1 pixels, pitch 0.05 mm*"},
                      NameCase{"NothingLeft", "\xFF**",
                               "G04 Plotwick, 1 x 1 pixels, pitch 0.05 mm*"},
                      NameCase{"NoName", "", "G04 Plotwick, 1 x 1 pixels, pitch 0.05 mm*"}),
    [](const auto& info) { return info.param.name; });

// The picture as the file must draw it: mirrored and negative within its frame as asked.
Grid expectedGrid(const platform::MonoBitmap& picture, const XChoices& x) {
    Grid grid{picture.width(), picture.height(), {}};
    for (std::int32_t row = 0; row < picture.height(); ++row) {
        std::vector<bool> line;
        for (std::int32_t col = 0; col < picture.width(); ++col) {
            const std::int32_t from = x.mirror ? picture.width() - 1 - col : col;
            line.push_back((picture.pixel(from, picture.height() - 1 - row) != kWhite) !=
                           x.negative);
        }
        grid.dark.push_back(line);
    }
    return grid;
}

// What is wrong with the runs of regions, or "": each level once, in order from 1, dark for
// odd levels and clear for even ones, and no region of more than the writer's bound of
// corners unless it is one contour.
std::string regionFaults(const testing::ReadProgram& program) {
    std::ostringstream faults;
    int level = 0;
    for (std::size_t s = 0; s < program.statements.size(); ++s) {
        const auto& statement = program.statements[s];
        if (statement.level != level && statement.level != level + 1)
            faults << "statement " << s << " skips to level " << statement.level << "; ";
        level = statement.level;
        if (statement.dark != (level % 2 == 1))
            faults << "statement " << s << " of level " << level << " has the other polarity; ";
        std::size_t corners = 0;
        for (const auto& contour : statement.contours)
            corners += contour.points.size() - 1;
        if (statement.contours.size() > 1 && corners > RegionSpools::kRegionCorners)
            faults << "statement " << s << " holds " << corners << " corners; ";
    }
    return faults.str();
}

// Writes `picture`, reads the file back and checks it against the picture: the syntax, each
// contour on its own, the levels in alternating polarity, and everything painted together.
void expectDrawsThePicture(const platform::MonoBitmap& picture, const XChoices& x,
                           const std::string& pitch) {
    MemoryOutput out;
    const RegionSummary summary = writeGerberX(out, picture, 10, pitch, "random.bmp", x);
    const auto program = testing::readProgram(out.text());
    ASSERT_EQ(program.problem, "");
    EXPECT_EQ(program.statements.size(), std::size_t(summary.statements));
    EXPECT_EQ(regionFaults(program), "");
    std::uint64_t contours = 0;
    for (const auto& statement : program.statements)
        contours += statement.contours.size();
    EXPECT_EQ(contours, summary.contours);

    const auto half = std::int64_t(ExactPitch::fromFieldText(pitch).halfPitchNanometres());
    const Grid expected = expectedGrid(picture, x);
    std::string problem;
    const auto outlines = testing::latticeOutlines(program, half, problem);
    ASSERT_EQ(problem, "");
    EXPECT_EQ(testing::outlineFaults(outlines, expected), "");
    EXPECT_EQ(testing::levelFaults(outlines, picture.width(), picture.height()), "");
    const Grid painted =
        testing::paintProgram(program, half, picture.width(), picture.height(), problem);
    EXPECT_TRUE(painted.dark == expected.dark) << "the regions do not draw the picture";
}

TEST(RegionsAgainstPixels, RandomPicturesAreDrawnExactly) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (const std::string pitch : {"254", "05", "999", "25E1"}) {
        for (const std::int32_t width : {1, 33, 63, 64, 65, 130}) {
            for (const int variant : {0, 1, 2, 3}) {
                XChoices x;
                x.mirror = variant & 1;
                x.negative = variant & 2;
                SCOPED_TRACE("pitch " + pitch + ", width " + std::to_string(width) + ", mirror " +
                             std::to_string(x.mirror) + ", negative " + std::to_string(x.negative));
                expectDrawsThePicture(testing::randomPicture(width, 17, {kBlack, kWhite}, random),
                                      x, pitch);
                // Pixel by pixel at a random density, so that corners touch everywhere.
                const double density = 0.1 + 0.8 * chance(random);
                std::vector<std::string> rows(23, std::string(std::size_t(width), '.'));
                for (auto& row : rows)
                    for (auto& c : row)
                        c = chance(random) < density ? '#' : '.';
                expectDrawsThePicture(pictureFromRows(rows), x, pitch);
            }
        }
    }
}

// Pixel by pixel at densities from nearly empty to nearly full, and an ordered dither of a
// grey ramp, at sizes that cross the word boundaries.
TEST(RegionsAgainstPixels, DensitiesAndDithersAreDrawnExactly) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (const double density : {0.01, 0.05, 0.5, 0.95, 0.99}) {
        for (const std::int32_t width : {1, 63, 129}) {
            SCOPED_TRACE("density " + std::to_string(density) + ", width " + std::to_string(width));
            std::vector<std::string> rows(70, std::string(std::size_t(width), '.'));
            for (auto& row : rows)
                for (auto& c : row)
                    c = chance(random) < density ? '#' : '.';
            expectDrawsThePicture(pictureFromRows(rows), {}, "254");
        }
    }
    // 8 x 8 Bayer thresholds over a ramp from white at the left to black at the right.
    constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    const int width = 200;
    std::vector<std::string> rows(61, std::string(width, '.'));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < width; ++x)
            rows[y][std::size_t(x)] = x * 64 / width > kBayer[y % 8][x % 8] ? '#' : '.';
    expectDrawsThePicture(pictureFromRows(rows), {}, "254");
}

// A picture of many columns and a few rows is swept along its columns: its file draws it
// exactly all the same, mirrored and negative too.
TEST(RegionsAgainstPixels, AWideLowPictureIsDrawnExactly) {
    const std::int32_t width = kWideColumns + 70;
    ASSERT_TRUE(sweepsAlongColumns(width, 5));
    std::mt19937 random(3);
    std::vector<std::string> rows(5, std::string(std::size_t(width), '.'));
    for (auto& row : rows)
        for (auto& c : row)
            c = random() % 2 == 0 ? '#' : '.';
    for (const int variant : {0, 3}) {
        XChoices x;
        x.mirror = variant & 1;
        x.negative = variant & 2;
        SCOPED_TRACE("variant " + std::to_string(variant));
        expectDrawsThePicture(pictureFromRows(rows), x, "001");
    }
}

// Shapes that touch one another at corners, inside no hole, need one dark run of regions and
// the clear run of the one hole.
TEST(RegionsAgainstPixels, TouchingShapesInsideNoHoleTakeTwoLevels) {
    const auto picture =
        pictureFromRows({"###..#", "#.#..#", "##.#.#", ".#..##", "######", "..####"});
    MemoryOutput out;
    EXPECT_EQ(writeGerberX(out, picture, 10, "254", "").statements, 2);
    expectDrawsThePicture(picture, {}, "254");
}

// A level of more corners than one region may hold goes on in further regions of its
// polarity, without a polarity record between them.
TEST(RegionsAgainstPixels, ALevelOfManyOutlinesTakesSeveralRegions) {
    std::vector<std::string> rows(101, std::string(101, '#'));
    for (std::size_t y = 1; y < rows.size(); y += 2)
        for (std::size_t x = 1; x < rows[y].size(); x += 2)
            rows[y][x] = '.';
    const auto picture = pictureFromRows(rows);
    expectDrawsThePicture(picture, {}, "254");
    MemoryOutput out;
    // 2500 holes of 4 corners: five clear regions after the one dark one.
    EXPECT_EQ(writeGerberX(out, picture, 10, "254", "").statements, 6);
    EXPECT_EQ(out.text().find("%LPC*%"), out.text().rfind("%LPC*%"));
}

TEST(RegionsAgainstPixels, HolesAndIslandsNestInAlternatingStatements) {
    const auto picture = pictureFromRows(
        {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"});
    MemoryOutput out;
    const RegionSummary summary = writeGerberX(out, picture, 10, "254", "");
    EXPECT_EQ(summary.contours, 4u);
    EXPECT_EQ(summary.statements, 4);
    expectDrawsThePicture(picture, {}, "254");
}

TEST(MirrorAndNegative, KeepThePicturesFrame) {
    XChoices mirror;
    mirror.mirror = true;
    XChoices negative;
    negative.negative = true;
    const auto picture = pictureFromRows({"#.."});
    // Mirrored, the pixel moves to the last column; negative, the other two are dark.
    EXPECT_NE(written(picture, mirror).find("X635000Y635000D02*\r\nX889000D01*"),
              std::string::npos);
    EXPECT_NE(written(picture, negative).find("X381000Y635000D02*\r\nX889000D01*"),
              std::string::npos);
    // A white picture turned negative is its whole frame.
    EXPECT_NE(written(pictureFromRows({"...", "..."}), negative)
                  .find("X127000Y889000D02*\r\nX889000D01*\r\nY381000D01*\r\nX127000D01*\r\n"
                        "Y889000D01*"),
              std::string::npos);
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

TEST(CoordinateRange, APictureTooLargeForTheFormatIsRefusedBeforeAnythingIsWritten) {
    // Half a pitch of 500 m: the left edge of column 0 fits, its right edge does not.
    MemoryOutput out;
    try {
        writeGerberX(out, pictureFromRows({"."}), 10, "1e7", "a.bmp");
        FAIL() << "a coordinate past 999999.999999 mm was accepted";
    } catch (const platform::EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'0.1e7' のピッチでは座標が範囲外になります");
    }
    EXPECT_EQ(out.text(), "");
}

TEST(RecordOutput, AFailedWriteEndsTheProgram) {
    // 3000 single pixels, rows apart: more than three chunks of output.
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
