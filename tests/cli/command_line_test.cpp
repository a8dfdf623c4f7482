#include "cli/command_line.h"
#include "support/english_messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plotwick::cli {
namespace {

CommandLine parse(const std::vector<std::string_view>& args) {
    return parseCommandLine(args);
}

struct ValidCase {
    std::string name;
    std::vector<std::string_view> args;
    int aperture;
    std::string pitchDigits;
    bool overwrite;
    std::string input;
    std::string output;
    friend void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }
};

class ValidCommandLine : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidCommandLine, GivesTheConversionAskedFor) {
    const ValidCase& c = GetParam();
    const CommandLine line = parse(c.args);
    const auto* request = std::get_if<ConvertRequest>(&line);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->aperture, c.aperture);
    EXPECT_EQ(request->pitchDigits, c.pitchDigits);
    EXPECT_EQ(request->overwrite, c.overwrite);
    EXPECT_EQ(request->input, c.input);
    EXPECT_EQ(request->output, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ValidCommandLine,
    ::testing::Values(
        ValidCase{"InputOnly", {"in.bmp"}, 10, "254", false, "in.bmp", ""},
        ValidCase{"InputAndOutput", {"in.bmp", "out.grb"}, 10, "254", false, "in.bmp", "out.grb"},
        ValidCase{"AllOptions",
                  {"-a", "999", "-p", "05", "-f", "in.bmp", "out.grb"},
                  999,
                  "05",
                  true,
                  "in.bmp",
                  "out.grb"},
        ValidCase{"ValuesJoined", {"-a12", "-p0254", "in.bmp"}, 12, "0254", false, "in.bmp", ""},
        ValidCase{"OptionsAfterFiles", {"in.bmp", "-f", "-a", "10"}, 10, "254", true, "in.bmp", ""},
        ValidCase{
            "PitchWithExponent", {"-p", "254e-1", "in.bmp"}, 10, "254e-1", false, "in.bmp", ""},
        ValidCase{"DashedNameAfterEnd", {"--", "-a.bmp"}, 10, "254", false, "-a.bmp", ""},
        ValidCase{"LoneDashIsAName", {"-"}, 10, "254", false, "-", ""}),
    [](const auto& info) { return info.param.name; });

struct InvalidCase {
    std::string name;
    std::vector<std::string_view> args;
    std::string messagePart;  // the message must say this
    friend void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }
};

class InvalidCommandLine : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidCommandLine, IsRefusedWithAReason) {
    const CommandLine line = parse(GetParam().args);
    const auto* error = std::get_if<UsageError>(&line);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->message.find(GetParam().messagePart), std::string::npos) << error->message;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InvalidCommandLine,
    ::testing::Values(
        InvalidCase{"NoInput", {}, "no input picture"},
        InvalidCase{"OnlyOptions", {"-f", "-a", "10"}, "no input picture"},
        InvalidCase{"ThreeFiles", {"a.bmp", "b.grb", "c.grb"}, "too many file names"},
        InvalidCase{"UnknownOption", {"-x", "in.bmp"}, "unknown option '-x'"},
        InvalidCase{"MissingValue", {"in.bmp", "-a"}, "option -a needs a value"},
        InvalidCase{"ApertureTooSmall", {"-a", "9", "in.bmp"}, "not '9'"},
        InvalidCase{"ApertureTooLarge", {"-a", "1000", "in.bmp"}, "not '1000'"},
        InvalidCase{"ApertureNotANumber", {"-a", "ten", "in.bmp"}, "not 'ten'"},
        InvalidCase{"ApertureWithSign", {"-a", "+20", "in.bmp"}, "not '+20'"},
        InvalidCase{"ApertureWithTail", {"-a", "20x", "in.bmp"}, "not '20x'"},
        InvalidCase{"PitchWithSign", {"-p", "+254", "in.bmp"}, "'0.+254' is not a number"},
        InvalidCase{"PitchWithPoint", {"-p", "2.54", "in.bmp"}, "'0.2.54' is not a number"},
        InvalidCase{"PitchEmpty", {"-p", "", "in.bmp"}, "unusable pitch digits ''"},
        InvalidCase{"PitchZero", {"-p", "000", "in.bmp"}, "unusable pitch digits '000'"}),
    [](const auto& info) { return info.param.name; });

TEST(CommandLineRequests, HelpAndVersionWinOverTheRest) {
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"-x", "--help"})));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(parse({"in.bmp", "--version"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"-h"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"in.bmp", "out.grb", "-h"})));
    EXPECT_NE(usageText().find("plotwick-convert [-a APERTURE] [-p PITCH_DIGITS] [-f]"),
              std::string::npos);
}

}  // namespace
}  // namespace plotwick::cli
