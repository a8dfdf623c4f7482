// The --format option of plotwick-convert: the choice of output form on the command line,
// the extension an unnamed output gets, and the file each form leaves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/convert_command.h"
#include "conversion/exact_pitch.h"
#include "conversion/gerber_x_writer.h"
#include "platform/core/bmp_reader.h"
#include "platform/core/text_file.h"
#include "support/english_messages.h"
#include "support/memory_output.h"
#include "support/scratch_folder.h"

namespace plotwick::cli {
namespace {

namespace fs = std::filesystem;
using conversion::OutputForm;
using testsupport::readFile;

struct FormCase {
    std::string name;
    std::vector<std::string_view> args;
    OutputForm form;
    friend void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }
};

class FormOption : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormOption, ChoosesTheOutputForm) {
    const CommandLine line = parseCommandLine(GetParam().args);
    const auto* request = std::get_if<ConvertRequest>(&line);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->form, GetParam().form);
    EXPECT_EQ(request->input, "in.bmp");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FormOption,
    ::testing::Values(
        FormCase{"Default", {"in.bmp"}, OutputForm::Rs274D},
        FormCase{"Old", {"--format", "d", "in.bmp"}, OutputForm::Rs274D},
        FormCase{"Extended", {"--format", "x", "in.bmp"}, OutputForm::Rs274X},
        FormCase{"Joined", {"--format=x", "in.bmp"}, OutputForm::Rs274X},
        FormCase{"AfterTheFile", {"in.bmp", "--format", "x"}, OutputForm::Rs274X},
        FormCase{"LastWins", {"--format=x", "--format=d", "in.bmp"}, OutputForm::Rs274D},
        FormCase{"FinePitchForStrokes", {"-p", "0010001", "in.bmp"}, OutputForm::Rs274D}),
    [](const auto& info) { return info.param.name; });

struct RefusedCase {
    std::string name;
    std::vector<std::string_view> args;
    std::string message;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedFormOption : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFormOption, IsAUsageErrorThatSaysWhy) {
    const CommandLine line = parseCommandLine(GetParam().args);
    const auto* error = std::get_if<UsageError>(&line);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, GetParam().message + " (see plotwick-convert --help)");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedFormOption,
    ::testing::Values(
        RefusedCase{"UnknownForm",
                    {"--format", "y", "in.bmp"},
                    "the format must be d (RS-274-D) or x (RS-274X), not 'y'"},
        RefusedCase{"CapitalLetter",
                    {"--format=X", "in.bmp"},
                    "the format must be d (RS-274-D) or x (RS-274X), not 'X'"},
        RefusedCase{"EmptyJoined",
                    {"--format=", "in.bmp"},
                    "the format must be d (RS-274-D) or x (RS-274X), not ''"},
        RefusedCase{"MissingValue", {"in.bmp", "--format"}, "option --format needs a value"},
        RefusedCase{"PitchTooFineForRegions",
                    {"-p", "0010001", "--format", "x", "in.bmp"},
                    "unusable pitch digits '0010001': half of the pitch "
                    "'0.0010001' is not a whole number of 0.000001 mm, so the "
                    "RS-274X form cannot hold it"},
        RefusedCase{"ChoiceWithTheOldForm",
                    {"--layer", "copper", "--format", "d", "in.bmp"},
                    "option --layer is for --format x only"},
        RefusedCase{"ChoiceWithoutAForm",
                    {"in.bmp", "--negative"},
                    "option --negative is for --format x only"},
        RefusedCase{"ProtelNamesWithTheOldForm",
                    {"--names", "protel", "in.bmp"},
                    "option --names protel is for --format x only"},
        RefusedCase{"OriginWithTheOldForm",
                    {"--origin", "12.5,-3", "in.bmp"},
                    "option --origin is for --format x only"},
        RefusedCase{"SetWithTheOldForm",
                    {"--format=d", "--set=board", "in.bmp"},
                    "option --set is for --format x only"},
        RefusedCase{"JoinedChoiceWithTheOldForm",
                    {"--side=bottom", "in.bmp"},
                    "option --side is for --format x only"},
        RefusedCase{"UnknownLayer",
                    {"--format", "x", "--layer", "silk", "in.bmp"},
                    "the layer must be legend, copper, soldermask or other, not 'silk'"},
        RefusedCase{"UnknownSide",
                    {"--format", "x", "--side=left", "in.bmp"},
                    "the side must be top or bottom, not 'left'"},
        RefusedCase{"NoCopperLayers",
                    {"--format", "x", "--copper-layers", "0", "in.bmp"},
                    "the copper layers must be a whole number from 1 to 99, not '0'"},
        RefusedCase{"TooManyCopperLayers",
                    {"--format", "x", "--copper-layers=100", "in.bmp"},
                    "the copper layers must be a whole number from 1 to 99, not '100'"},
        RefusedCase{"LayerWithoutValue",
                    {"--format", "x", "in.bmp", "--layer"},
                    "option --layer needs a value"},
        RefusedCase{"PitchTooFineBeforeTheFormat",
                    {"--format", "x", "-p0010002", "in.bmp"},
                    "unusable pitch digits '0010002': half of the pitch "
                    "'0.0010002' is not a whole number of 0.000001 mm, so the "
                    "RS-274X form cannot hold it"},
        RefusedCase{"PitchBelowAMicrometreInEitherForm",
                    {"-p", "00001", "in.bmp"},
                    "unusable pitch digits '00001': the pitch '0.00001' is below "
                    "0.001 mm, too small to tell neighbouring pixels apart"}),
    [](const auto& info) { return info.param.name; });

TEST(FormHelp, NamesTheOptions) {
    for (const std::string option :
         {"--format d|x", "--layer L", "--side S", "--mirror, --no-mirror", "--negative", "--x2",
          "--copper-layers N"})
        EXPECT_NE(usageText().find(option), std::string::npos) << option;
}

struct ChoiceCase {
    std::string name;
    std::vector<std::string_view> args;  // before "--format x in.bmp"
    conversion::Layer layer;
    conversion::Side side;
    bool mirror;
    bool negative;
    bool x2;
    int copperLayers;
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class XChoiceOptions : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(XChoiceOptions, FillTheChoices) {
    const ChoiceCase& c = GetParam();
    std::vector<std::string_view> args = c.args;
    args.insert(args.end(), {"--format", "x", "in.bmp"});
    const CommandLine line = parseCommandLine(args);
    const auto* request = std::get_if<ConvertRequest>(&line);
    ASSERT_NE(request, nullptr) << std::get<UsageError>(line).message;
    EXPECT_EQ(request->x.layer, c.layer);
    EXPECT_EQ(request->x.side, c.side);
    EXPECT_EQ(request->x.mirror, c.mirror);
    EXPECT_EQ(request->x.negative, c.negative);
    EXPECT_EQ(request->x.x2Attributes, c.x2);
    EXPECT_EQ(request->x.copperLayers, c.copperLayers);
}

using conversion::Layer;
using conversion::Side;

INSTANTIATE_TEST_SUITE_P(
    Lines, XChoiceOptions,
    ::testing::Values(
        ChoiceCase{"Defaults", {}, Layer::legend, Side::top, false, false, false, 2},
        ChoiceCase{
            "Copper", {"--layer", "copper"}, Layer::copper, Side::top, false, false, false, 2},
        ChoiceCase{"Joined",
                   {"--layer=soldermask", "--side=bottom", "--copper-layers=6"},
                   Layer::soldermask,
                   Side::bottom,
                   true,
                   false,
                   false,
                   6},
        ChoiceCase{"BottomMirrors",
                   {"--side", "bottom"},
                   Layer::legend,
                   Side::bottom,
                   true,
                   false,
                   false,
                   2},
        ChoiceCase{"BottomUnmirrored",
                   {"--no-mirror", "--side", "bottom"},
                   Layer::legend,
                   Side::bottom,
                   false,
                   false,
                   false,
                   2},
        ChoiceCase{"TopMirrored", {"--mirror"}, Layer::legend, Side::top, true, false, false, 2},
        ChoiceCase{"LastMirrorWins",
                   {"--mirror", "--no-mirror"},
                   Layer::legend,
                   Side::top,
                   false,
                   false,
                   false,
                   2},
        ChoiceCase{"NegativeAndX2",
                   {"--negative", "--x2", "--layer", "other"},
                   Layer::other,
                   Side::top,
                   false,
                   true,
                   true,
                   2},
        ChoiceCase{"FourCopperLayers",
                   {"--copper-layers", "4", "--layer", "copper"},
                   Layer::copper,
                   Side::top,
                   false,
                   false,
                   false,
                   4}),
    [](const auto& info) { return info.param.name; });

void setSourceDateEpoch(const char* seconds) {
#ifdef _WIN32
    _putenv_s("SOURCE_DATE_EPOCH", seconds);
#else
    setenv("SOURCE_DATE_EPOCH", seconds, 1);
#endif
}

class FormConversion : public testsupport::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::copy_file(fs::path(PLOTWICK_TEST_DATA) / "bmpsuite" / "g" / "pal1.bmp",
                      folder_ / "pal1.bmp");
    }

    int convert(std::vector<std::string> args) {
        const std::string input = (folder_ / "pal1.bmp").string();
        std::vector<std::string_view> views(args.begin(), args.end());
        views.push_back(input);
        std::ostringstream out;
        return runCommandLine(views, out, errors_);
    }
    std::ostringstream errors_;
};

TEST_F(FormConversion, ExtendedFormGoesToGbrAndIsTheExtendedWritersProgram) {
    setSourceDateEpoch("1700000000");
    const int status = convert(
        {"--format", "x", "-a", "12", "-p", "05", "--layer", "copper", "--side", "bottom", "--x2"});
    setSourceDateEpoch("");
    ASSERT_EQ(status, kExitWritten) << errors_.str();
    EXPECT_FALSE(fs::exists(folder_ / "pal1.grb"));
    platform::BmpReadResult read = platform::loadBmpFile(folder_ / "pal1.bmp");
    const auto& picture = std::get<platform::BmpPicture>(read);
    ASSERT_TRUE(picture.mono.has_value());
    conversion::XChoices x;
    x.layer = conversion::Layer::copper;
    x.side = conversion::Side::bottom;
    x.mirror = true;
    x.x2Attributes = true;
    testsupport::MemoryOutput expected;
    conversion::writeGerberX(expected, *picture.mono, 12, "05", "pal1.bmp", x,
                             {"plotwick-convert", PLOTWICK_VERSION, "2023-11-14T22:13:20+00:00"});
    EXPECT_EQ(readFile(folder_ / "pal1.gbr"), expected.text());
    EXPECT_TRUE(expected.text().starts_with(
        "G04 Plotwick, from pal1.bmp, 127 x 64 pixels, pitch 0.05 mm*\r\n"
        "%TF.GenerationSoftware,Plotwick,plotwick-convert," PLOTWICK_VERSION
        "*%\r\n"
        "%TF.CreationDate,2023-11-14T22:13:20+00:00*%\r\n"
        "%TF.FileFunction,Copper,L2,Bot*%\r\n"));
}

TEST_F(FormConversion, OldFormIsTheGoldenByteForByte) {
    ASSERT_EQ(convert({"--format", "d"}), kExitWritten) << errors_.str();
    EXPECT_FALSE(fs::exists(folder_ / "pal1.gbr"));
    EXPECT_EQ(readFile(folder_ / "pal1.grb"),
              readFile(fs::path(PLOTWICK_TEST_DATA) / "golden" / "pal1.grb"));
}

}  // namespace
}  // namespace plotwick::cli
