#include "conversion/pitch_reading.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/number_text.h"

namespace plotwick::conversion {

namespace {

// Exponents beyond this put the pitch far outside every coordinate format either way; reading
// them saturated keeps the arithmetic in range.
constexpr std::int64_t kExponentLimit = 1'000'000;

// The exponent after E or e: an optional sign and digits, which the number rule has checked.
std::int64_t exponentOf(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    std::int64_t exponent = 0;
    for (const char c : text)
        exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
    return negative ? -exponent : exponent;
}

}  // namespace

PitchReading readPitchField(std::string_view fieldText) {
    PitchReading reading;
    reading.text.reserve(fieldText.size() + 2);
    reading.text = "0.";
    reading.text.append(fieldText);
    reading.millimetres = platform::parseExtended(reading.text);
    if (!reading.millimetres)
        return reading;

    // A number here is digits, an optional exponent, then spaces: "0." takes any sign or
    // point the text could have held.
    std::string_view text = fieldText;
    while (text.ends_with(' '))
        text.remove_suffix(1);
    const std::size_t e = std::min(text.find_first_of("Ee"), text.size());
    reading.digits = text.substr(0, e);
    if (e != text.size())
        reading.exponent = exponentOf(text.substr(e + 1));
    return reading;
}

}  // namespace plotwick::conversion
