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
        InvalidCase{"PitchZero", {"-p", "000", "in.bmp"}, "unusable pitch digits '000'"},
        InvalidCase{"MinimumNotANumber", {"--info", "--min", "thin", "in.bmp"}, "not 'thin'"},
        InvalidCase{"MinimumZero", {"--info", "--min=0", "in.bmp"}, "not '0'"},
        InvalidCase{"MinimumNegative", {"--info", "--min", "-0.1", "in.bmp"}, "not '-0.1'"},
        InvalidCase{"MinimumMissing", {"--info", "in.bmp", "--min"}, "option --min needs a value"},
        InvalidCase{"InfoWithOutput", {"--info", "in.bmp", "out.grb"}, "give no output"},
        InvalidCase{"InfoWithoutPicture", {"--info"}, "no input picture"},
        InvalidCase{
            "InfoPitchNotANumber", {"--info", "-p", "x", "in.bmp"}, "'0.x' is not a number"}),
    [](const auto& info) { return info.param.name; });

TEST(CommandLineRequests, InfoTakesThePitchAndTheMinimum) {
    struct Case {
        std::vector<std::string_view> args;
        std::string pitchDigits;
        double minimum;
    };
    const std::vector<Case> cases = {
        {{"--info", "in.bmp"}, "254", 0.15},
        {{"in.bmp", "--info", "-p", "0254", "--min", "0.1"}, "0254", 0.1},
        {{"--info", "--min=.127", "in.bmp"}, "254", 0.127},
        {{"--info", "--min", "1", "-p05", "in.bmp"}, "05", 1.0},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.args);
        const auto* request = std::get_if<InfoRequest>(&line);
        ASSERT_NE(request, nullptr) << c.args.size();
        EXPECT_EQ(request->input, "in.bmp");
        EXPECT_EQ(request->pitchDigits, c.pitchDigits);
        EXPECT_EQ(request->minimumMillimetres, c.minimum);
    }
}

// Every option that takes a value takes it in each spelling alike: as the next argument,
// joined to a short option or after '=' to a long one. A switch takes nothing joined to it.
TEST(CommandLineRequests, EveryOptionValueIsReadOneWay) {
    struct Case {
        std::vector<std::vector<std::string_view>> spellings;
    };
    const std::vector<Case> cases = {
        {{{"-a", "12"}, {"-a12"}}},
        {{{"-p", "05"}, {"-p05"}}},
        {{{"--format", "x"}, {"--format=x"}}},
        {{{"--format", "x", "--layer", "copper"}, {"--format=x", "--layer=copper"}}},
        {{{"--format", "x", "--side", "bottom"}, {"--format=x", "--side=bottom"}}},
        {{{"--format", "x", "--copper-layers", "4"}, {"--format=x", "--copper-layers=4"}}},
    };
    const auto summary = [](const CommandLine& line) {
        const auto* request = std::get_if<ConvertRequest>(&line);
        if (request == nullptr)
            return std::string("not a conversion");
        return std::to_string(request->aperture) + " " + request->pitchDigits + " " +
               std::to_string(int(request->form)) + " " + std::to_string(int(request->x.layer)) +
               " " + std::to_string(int(request->x.side)) + " " +
               std::to_string(request->x.copperLayers);
    };
    const std::string defaults = summary(parse({"in.bmp"}));
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        for (std::vector<std::string_view> args : c.spellings) {
            args.push_back("in.bmp");
            seen.push_back(summary(parse(args)));
        }
        EXPECT_NE(seen[0], defaults) << c.spellings[0][0];
        EXPECT_NE(seen[0], "not a conversion") << c.spellings[0][0];
        for (const std::string& other : seen)
            EXPECT_EQ(other, seen[0]) << c.spellings[0][0];
    }
    for (const std::string_view joinedSwitch : {"-fx", "--x2=1", "--info=yes", "--formatx"}) {
        const CommandLine line = parse({joinedSwitch, "in.bmp"});
        const auto* error = std::get_if<UsageError>(&line);
        ASSERT_NE(error, nullptr) << joinedSwitch;
        EXPECT_NE(error->message.find("unknown option"), std::string::npos) << joinedSwitch;
    }
}

TEST(CommandLineRequests, HelpAndVersionWinOverTheRest) {
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"-x", "--help"})));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(parse({"in.bmp", "--version"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"-h"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"in.bmp", "out.grb", "-h"})));
    EXPECT_NE(usageText().find("plotwick-convert [-a APERTURE] [-p PITCH_DIGITS] [-f]"),
              std::string::npos);
    EXPECT_NE(usageText().find("plotwick-convert --info [-p PITCH_DIGITS] [--min MM] INPUT.bmp"),
              std::string::npos);
}

}  // namespace
}  // namespace plotwick::cli
