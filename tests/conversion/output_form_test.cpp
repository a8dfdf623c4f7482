#include "conversion/output_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "conversion/exact_pitch.h"
#include "conversion/gerber_writer.h"
#include "conversion/gerber_x_writer.h"
#include "platform/core/errors.h"
#include "platform/core/file_commit.h"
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

TEST(OutputFormNames, AreOneLetterEachAndNothingElse) {
    for (const OutputForm form : {OutputForm::Rs274D, OutputForm::Rs274X})
        EXPECT_EQ(outputFormOfLetter(letterOf(form)), form);
    EXPECT_EQ(letterOf(OutputForm::Rs274D), "d");
    EXPECT_EQ(letterOf(OutputForm::Rs274X), "x");
    for (const std::string_view other : {"", "X", "D", "dx", "274x", " x"})
        EXPECT_EQ(outputFormOfLetter(other), std::nullopt) << "'" << other << "'";
}

TEST(OutputFormExtensions, AreTheOldOneAndTheCurrentOne) {
    EXPECT_EQ(defaultExtension(OutputForm::Rs274D), ".grb");
    EXPECT_EQ(defaultExtension(OutputForm::Rs274X), ".gbr");
}

struct PitchProblemCase {
    std::string name;
    OutputForm form;
    std::string pitchText;
    std::optional<std::string> problem;
    friend void PrintTo(const PitchProblemCase& c, std::ostream* os) { *os << c.name; }
};

class PitchProblems : public ::testing::TestWithParam<PitchProblemCase> {};

TEST_P(PitchProblems, AreTheMessagesTheConversionWouldRaise) {
    const PitchProblemCase& c = GetParam();
    EXPECT_EQ(pitchProblem(c.form, c.pitchText), c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PitchProblems,
    ::testing::Values(
        PitchProblemCase{"StrokesPlain", OutputForm::Rs274D, "254", std::nullopt},
        PitchProblemCase{"StrokesTakeAFinePitchTheRegionsCannotHalve", OutputForm::Rs274D,
                         "0010001", std::nullopt},
        PitchProblemCase{"StrokesRefuseAPitchBelowAMicrometre", OutputForm::Rs274D, "000001",
                         "'0.000001' のピッチは 0.001 mm より小さく、隣り合う画素を区別できません"},
        PitchProblemCase{"RegionsRefuseAPitchBelowAMicrometre", OutputForm::Rs274X, "00001",
                         "'0.00001' のピッチは 0.001 mm より小さく、隣り合う画素を区別できません"},
        PitchProblemCase{"StrokesRefuseText", OutputForm::Rs274D, "2.54",
                         "'0.2.54' は浮動小数点数ではありません"},
        PitchProblemCase{"StrokesRefuseZero", OutputForm::Rs274D, "", "'0.' のピッチは 0 です"},
        PitchProblemCase{"RegionsPlain", OutputForm::Rs274X, "254", std::nullopt},
        PitchProblemCase{"RegionsRefuseText", OutputForm::Rs274X, "2.54",
                         "'0.2.54' は浮動小数点数ではありません"},
        PitchProblemCase{"RegionsRefuseZero", OutputForm::Rs274X, "0", "'0.0' のピッチは 0 です"},
        PitchProblemCase{"RegionsRefuseTooFineAHalf", OutputForm::Rs274X, "0010001",
                         "'0.0010001' のピッチは半分が 0.000001 mm 単位で表せないため RS-274X "
                         "形式では書けません"}),
    [](const auto& info) { return info.param.name; });

TEST(OutputFormWriters, AreTheWritersOfEachForm) {
    std::mt19937 random(2);
    const auto picture = testing::randomPicture(70, 12, {kBlack, kWhite}, random);
    platform::MonoBitmapRows strokeRows(picture), regionRows(picture);

    MemoryOutput strokes, expectedStrokes;
    writeGerberIn(OutputForm::Rs274D, strokes,
                  GerberJob{strokeRows, 12, "0254", "random.bmp", {}, {}});
    writeGerber(expectedStrokes, picture, 12, "0254");
    EXPECT_EQ(strokes.text(), expectedStrokes.text());

    MemoryOutput regions, expectedRegions;
    writeGerberIn(OutputForm::Rs274X, regions,
                  GerberJob{regionRows, 12, "0254", "random.bmp", {}, {}});
    writeGerberX(expectedRegions, picture, 12, "0254", "random.bmp");
    EXPECT_EQ(regions.text(), expectedRegions.text());
    EXPECT_NE(regions.text(), strokes.text());
}

// Each form through the commit of a file, as the window and the converter write it.
class FormFile : public testsupport::ScratchFolderTest {
  protected:
    platform::CommitResult commit(OutputForm form, const std::string& name,
                                  std::string_view pitchText) const {
        platform::MonoBitmapRows rows(picture_);
        const GerberJob job{rows, 10, pitchText, "picture.bmp", {}, {}};
        return platform::commitFile(
            folder_ / name, platform::Replacing::allowed,
            [&](platform::TextOutput& out) { writeGerberIn(form, out, job); });
    }
    const platform::MonoBitmap picture_ = pictureFromRows({".....", ".##..", "#...#"});
};

TEST_F(FormFile, EachFormIsWrittenWholeInPlaceOfTheOldFile) {
    for (const OutputForm form : {OutputForm::Rs274D, OutputForm::Rs274X}) {
        SCOPED_TRACE(std::string(letterOf(form)));
        writeFile(folder_ / "out", "old contents");
        ASSERT_TRUE(std::holds_alternative<platform::Written>(commit(form, "out", "254")));
        platform::MonoBitmapRows expectedRows(picture_);
        MemoryOutput expected;
        writeGerberIn(form, expected, GerberJob{expectedRows, 10, "254", "picture.bmp", {}, {}});
        EXPECT_EQ(readFile(folder_ / "out"), expected.text());
        EXPECT_EQ(entries(), std::vector<std::string>{"out"});
    }
}

TEST_F(FormFile, ARefusedPitchLeavesTheOldFileUntouched) {
    writeFile(folder_ / "out.gbr", "old contents");
    EXPECT_THROW(commit(OutputForm::Rs274X, "out.gbr", "000001"), platform::EConvertError);
    EXPECT_EQ(readFile(folder_ / "out.gbr"), "old contents");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.gbr"});
}

}  // namespace
}  // namespace plotwick::conversion
