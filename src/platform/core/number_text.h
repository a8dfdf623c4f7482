#pragma once

// Number text that never looks at the locale: the integer reading shared by the spin edits
// and the settings file, the floating-point reading of the pitch, and the "0.000" pattern of
// the coordinates. The decimal separator is always the full stop.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plotwick::platform {

// Reads a signed 32-bit integer: leading spaces, at most one sign ("+" or "-"), then either
// decimal digits or a hexadecimal number introduced by "$", "x" or "0x" (any case, the sign
// standing before the prefix); nothing may follow. Returns std::nullopt for any other text,
// for an empty one, and for a value outside -2147483648..2147483647; a hexadecimal magnitude
// above 0x7FFFFFFF is outside too (it never wraps to a negative value).
std::optional<std::int32_t> parseInteger32(std::string_view text);

// Reads a decimal floating-point text into extended precision (the x86-64 64-bit-mantissa
// long double), correctly rounded to nearest. The text is: an optional sign, digits with at
// most one full stop among them (at least one digit in all), an optional exponent (E or e, an
// optional sign, at least one digit), then nothing but spaces. Returns std::nullopt for any
// other text. A value too large for long double reads as infinity (with its sign); a value
// below the smallest normal long double reads as zero (with its sign).
std::optional<long double> parseExtended(std::string_view text);

// A value written with the pattern "0.000": every digit before the decimal point and at
// least one, a full stop, exactly three decimals. Held in place, so that formatting never
// allocates.
class Fixed3Text {
  public:
    std::string_view view() const { return {chars_.data(), size_}; }

  private:
    friend std::optional<Fixed3Text> formatFixed3(double value);
    // 18 digits before the point at most, the point and three decimals.
    std::array<char, 24> chars_{};
    std::size_t size_ = 0;
};

// Formats value with the pattern "0.000" as the platform's float-to-text does: the value is
// first written to 18 significant decimal digits (round to nearest on its exact binary value,
// ties to even), then that digit string is rounded at the third decimal, a fourth decimal of
// 5 or more rounding up. Returns std::nullopt unless 0 <= value < 1e18: larger values would
// need an exponent, which the pattern cannot hold.
std::optional<Fixed3Text> formatFixed3(double value);

// The text formatFixed3 gives, read without its point as a whole number of thousandths:
// formatFixed3(12.3456) is "12.346", so this is 12346. Decided on the exact value where the
// 18-digit step cannot matter, which is nearly always, and by formatFixed3 otherwise.
// Returns std::nullopt unless 0 <= value < 1e15.
std::optional<std::uint64_t> fixed3Thousandths(double value);

// A length in millimetres to three significant digits and at least one decimal, for the user
// to read: "32.3", "5080.0", "3.05", "0.254", "0.0847". Not a number or below 0 reads "0.0".
std::string millimetreText(double value);

// A number in the fewest digits that read back as the same value: "0.15", "0.127", "1".
std::string shortestDecimalText(double value);

// A share of 0..1 in per cent to one decimal, in the fewest digits: "12.5", "25", "0".
std::string percentText(double share);

// A resolution in dots per inch for the user to read: a whole number from 10 dpi up ("300"),
// two decimals below ("2.54").
std::string dotsPerInchText(double dpi);

// A count for the user to read, its digits in groups of three: "64", "4,764", "20,000,000".
std::string groupedCountText(std::uint64_t count);

}  // namespace plotwick::platform
