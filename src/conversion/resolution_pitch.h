#pragma once

// The pitch field's digits for a picture's own resolution.

#include <cstdint>
#include <optional>
#include <string>

namespace plotwick::conversion {

// The digits for the pitch field whose pitch "0.<digits>" mm is nearest to the size of one
// pixel at `pixelsPerMetre`, among the texts the field's limits keep: any number of leading
// zeros, then a whole number from 1 to 999 ("0847" for 300 dpi, 11811 pixels per metre). Of
// texts with the same pitch the shortest wins ("5", not "50"). Returns std::nullopt when a
// pixel is 1 mm or more (1000 pixels per metre or fewer), which the field cannot hold.
std::optional<std::string> pitchDigitsForResolution(std::uint32_t pixelsPerMetre);

}  // namespace plotwick::conversion
