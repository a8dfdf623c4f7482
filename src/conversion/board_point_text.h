#pragma once

// A place on the board as the user types it, in millimetres with at most six decimals, read
// exactly into whole nanometres: "12.5" is 12 500 000 nm, never 12 499 999.

#include <cstdint>
#include <optional>
#include <string_view>

#include "conversion/x_choices.h"

namespace plotwick::conversion {

// The largest distance from the board's origin the RS-274X coordinates hold, in nanometres.
inline constexpr std::int64_t kMaxBoardNanometres = 999'999'999'999;

// "-3", "12.5", "+0.000001", ".5": an optional sign, digits with at most one point and at
// most six digits after it, at least one digit in all, within kMaxBoardNanometres. nullopt
// for anything else (a seventh decimal, an exponent, spaces, an empty text).
std::optional<std::int64_t> nanometresOfMillimetreText(std::string_view text);

// "X,Y" in those terms: "12.5,-3".
std::optional<BoardPoint> boardPointOfText(std::string_view text);

}  // namespace plotwick::conversion
