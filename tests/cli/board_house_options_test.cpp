// The command line's choices for a board house: the set, the names, the house's presets and
// the board, read into the request; the presets as the table gives them.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "support/english_messages.h"

namespace plotwick::cli {
namespace {

using conversion::BoardHouse;
using conversion::Layer;

CommandLine parse(const std::vector<std::string_view>& args) {
    return parseCommandLine(args);
}

TEST(BoardHouseOptions, FillTheRequest) {
    const CommandLine line =
        parse({"--format=x", "--set", "board 1", "--names=protel", "--house", "aisler", "--board",
               "100x80.5", "--min", "0.2", "--origin", "12.5,-3.000001", "in.bmp"});
    const auto* request = std::get_if<ConvertRequest>(&line);
    ASSERT_NE(request, nullptr) << std::get<UsageError>(line).message;
    EXPECT_EQ(request->x.setName, "board 1");
    EXPECT_EQ(request->names, conversion::NameStyle::protel);
    ASSERT_NE(request->check.house, nullptr);
    EXPECT_EQ(request->check.house->word, "aisler");
    ASSERT_TRUE(request->check.board);
    EXPECT_EQ(request->check.board->width, 100);
    EXPECT_EQ(request->check.board->height, 80.5);
    EXPECT_EQ(request->check.minimumMillimetres, 0.2);
    EXPECT_EQ(request->x.origin, (conversion::BoardPoint{12'500'000, -3'000'001}));
}

// The house only sets the minimum, so the stroke form takes it; --names gbr is that form's
// own naming.
TEST(BoardHouseOptions, HouseAndGbrNamesGoWithTheStrokeForm) {
    const CommandLine line = parse({"--house", "jlcpcb", "--names", "gbr", "in.bmp"});
    const auto* request = std::get_if<ConvertRequest>(&line);
    ASSERT_NE(request, nullptr) << std::get<UsageError>(line).message;
    EXPECT_EQ(request->form, conversion::OutputForm::Rs274D);
    EXPECT_EQ(request->names, conversion::NameStyle::gbr);
    EXPECT_TRUE(request->check.asked());
}

TEST(BoardHouseOptions, RefuseWhatTheyCannotFollow) {
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{"--house", "acme", "in.bmp"}, "the board house must be one of jlcpcb, "},
        {{"--format=x", "--names", "eagle", "in.bmp"}, "the names must be gbr or protel"},
        {{"--format=x", "--set=", "in.bmp"}, "the set's name is empty"},
        {{"--format=x", "--origin", "1.0000001,2", "in.bmp"}, "the origin must be X,Y"},
        {{"--format=x", "--origin=12.5", "in.bmp"}, "the origin must be X,Y"},
        {{"--board", "100", "in.bmp"}, "the board must be WxH"},
        {{"--board", "100x0", "in.bmp"}, "the board must be WxH"},
        {{"--board", "x80", "in.bmp"}, "the board must be WxH"},
    };
    for (const auto& [args, message] : cases) {
        const CommandLine line = parse(args);
        const auto* error = std::get_if<UsageError>(&line);
        ASSERT_NE(error, nullptr) << args[0];
        EXPECT_NE(error->message.find(message), std::string::npos) << error->message;
    }
}

// Each house's minimum for --info is the one its table entry gives for the layer (the larger
// of line and gap, which the one check measures alike), and a typed --min still wins.
TEST(BoardHousePresets, SetTheMinimumFromTheTable) {
    for (const BoardHouse& house : conversion::boardHouses()) {
        for (const auto& [word, rules] :
             {std::pair{"legend", house.silkscreen}, std::pair{"copper", house.copper}}) {
            const CommandLine line =
                parse({"--info", "--house", house.word, "--layer", word, "in.bmp"});
            const auto* request = std::get_if<InfoRequest>(&line);
            ASSERT_NE(request, nullptr) << house.word;
            double expected = 0.15;
            if (rules.line && rules.gap)
                expected = std::max(*rules.line, *rules.gap);
            else if (rules.line || rules.gap)
                expected = rules.line ? *rules.line : *rules.gap;
            EXPECT_EQ(request->minimumMillimetres, expected) << house.word << " " << word;
            const CommandLine typed =
                parse({"--info", "--house", house.word, "--min", "0.3", "in.bmp"});
            EXPECT_EQ(std::get<InfoRequest>(typed).minimumMillimetres, 0.3) << house.word;
        }
    }
}

// The table holds the houses the users ask for, each value a plausible size in millimetres,
// and each entry the address of the page it was read from.
TEST(BoardHousePresets, TableNamesItsSources) {
    std::set<std::string_view> words;
    for (const BoardHouse& house : conversion::boardHouses()) {
        EXPECT_TRUE(words.insert(house.word).second) << house.word;
        for (const auto& value : {house.silkscreen.line, house.silkscreen.gap, house.copper.line,
                                  house.copper.gap, house.textHeight}) {
            if (value) {
                EXPECT_GT(*value, 0.05) << house.word;
                EXPECT_LT(*value, 1.5) << house.word;
            }
        }
    }
    for (const std::string_view needed :
         {"jlcpcb", "jlcpcb-fine", "pcbway", "oshpark", "aisler", "eurocircuits", "seeed"})
        EXPECT_TRUE(words.contains(needed)) << needed;
    ASSERT_NE(conversion::boardHouseNamed("aisler"), nullptr);
    EXPECT_EQ(conversion::boardHouseNamed("aisler")->silkscreenCoverageLimit, 0.25);

    // In the table's file, the comment above each entry names an address and the date the
    // pages were read.
    std::ifstream file(PLOTWICK_SOURCE_DIR "/src/conversion/board_houses.cpp");
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    EXPECT_NE(source.find("read on 2026-12-17"), std::string::npos);
    const std::regex entry(R"(((?://[^\n]*\n\s*)+)\{\"([a-z-]+)\",)");
    std::set<std::string> sourced;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), entry);
         it != std::sregex_iterator(); ++it) {
        if ((*it)[1].str().find("http") != std::string::npos)
            sourced.insert((*it)[2].str());
    }
    for (const std::string_view word : words)
        EXPECT_TRUE(sourced.contains(std::string(word))) << word << " names no address";
}

}  // namespace
}  // namespace plotwick::cli
