#pragma once

// The words both Gerber forms share: how a record ends, the two operation codes that move
// and draw, and whole numbers in plain decimal.

#include <charconv>
#include <string>
#include <string_view>

namespace plotwick::conversion::gerber {

// Each record is followed by a carriage return and a line feed.
inline constexpr std::string_view kRecordEnd = "\r\n";
// D02 moves with the light off; D01 draws to the point.
inline constexpr std::string_view kMove = "D02*";
inline constexpr std::string_view kDraw = "D01*";

// Appends `value` in decimal, without leading zeros.
inline void appendInteger(std::string& out, int value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

}  // namespace plotwick::conversion::gerber
