#pragma once

// The text of one Gerber coordinate: a whole number of pixels times the pitch, written as
// micrometres (three implied decimals of a millimetre), at least four digits, no point.

#include <cstdint>
#include <string>
#include <string_view>

namespace plotwick::conversion {

// The size of one pixel in millimetres, read from the pitch field's text: "0." followed by
// that text (the field holds the digits after the point; leading zeros count).
class Pitch {
public:
    // Throws platform::EConvertError "'0.<text>' は浮動小数点数ではありません" when "0." and the
    // text do not make a number (digits, an optional exponent, trailing spaces).
    static Pitch fromFieldText(std::string_view fieldText);

    bool isZero() const;

    // The pitch as written: "0." and the field's text.
    const std::string& text() const;

    // Appends the coordinate text of n pixels: "0000" when n <= 0. Throws
    // platform::EConvertError when the distance is not a plain number below 1e18 mm.
    void appendCoordinate(std::string& out, std::int32_t n) const;
    std::string coordinate(std::int32_t n) const;

private:
    // Implementation-defined representation, chosen by coordinate_text.cpp.
    std::string text_;
    std::uint32_t digitsValue_ = 0;  // the plain one-to-three-digit case, in thousandths
    bool plain_ = false;
    long double value_ = 0;
};

// The whole rule: "0000" for n <= 0 without reading the text at all; otherwise the
// coordinate of n pixels at the pitch the text gives.
std::string coordinateText(std::int32_t n, std::string_view pitchFieldText);

}  // namespace plotwick::conversion
