#include "conversion/board_point_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace plotwick::conversion {
namespace {

TEST(BoardPointText, ReadsMillimetresExactlyIntoNanometres) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"12.5", 12'500'000},
        {"-3", -3'000'000},
        {"+0.000001", 1},
        {"-0.000001", -1},
        {".5", 500'000},
        {"5.", 5'000'000},
        {"0", 0},
        {"999999.999999", 999'999'999'999},
        // 0.1 + 0.2 in binary is not 0.3; here it is.
        {"0.3", 300'000},
        {"1.0000001", std::nullopt},  // a seventh decimal
        {"1000000", std::nullopt},    // beyond the coordinates' range
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e3", std::nullopt},
        {"1.2.3", std::nullopt},
        {" 1", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& [text, nanometres] : cases)
        EXPECT_EQ(nanometresOfMillimetreText(text), nanometres) << "'" << text << "'";
}

TEST(BoardPointText, ReadsAPlaceAsXCommaY) {
    EXPECT_EQ(boardPointOfText("12.5,-3"), (BoardPoint{12'500'000, -3'000'000}));
    EXPECT_EQ(boardPointOfText("0,0"), (BoardPoint{0, 0}));
    for (const char* refused : {"12.5", "12.5;-3", "12.5,", ",3", "1,2,3", "1, 2"})
        EXPECT_EQ(boardPointOfText(refused), std::nullopt) << refused;
}

}  // namespace
}  // namespace plotwick::conversion
