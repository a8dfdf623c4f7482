#pragma once

// The grey level of a pixel, in one place for every format: a 16-bit sample is first made
// 8-bit, a pixel with alpha is laid over white, then the luma is taken, each step rounded to
// the nearest integer. Integer arithmetic throughout, so that no rounding of a fraction in
// binary decides a tie.

#include <cstdint>

namespace plotwick::platform::decode {

// round(v / 257): 65535 -> 255, 128 -> 0, 129 -> 1. 257 is odd, so no tie arises.
inline unsigned eightBitOf(unsigned sample16) {
    return (sample16 + 128) / 257;
}

// round((c a + 255 (255 - a)) / 255): the colour c under alpha a laid over white.
inline unsigned overWhite(unsigned colour, unsigned alpha) {
    return (colour * alpha + 255 * (255 - alpha) + 127) / 255;
}

// round(0.299 R + 0.587 G + 0.114 B), a tie rounded up.
inline std::uint8_t lumaOf(unsigned red, unsigned green, unsigned blue) {
    return std::uint8_t((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

// A one-bit picture's level: dark (0) for any colour but pure white (255).
inline std::uint8_t oneBitLevelOf(unsigned red, unsigned green, unsigned blue) {
    return red == 255 && green == 255 && blue == 255 ? 255 : 0;
}

}  // namespace plotwick::platform::decode
