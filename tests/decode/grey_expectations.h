#pragma once

// What a picture's grey levels must be, worked out here from the pixel values a test wrote,
// by the rules written out once more: 16-bit samples to 8 bits by round(v / 257), alpha laid
// over white by round((c a + 255 (255 - a)) / 255), and the luma 0.299 R + 0.587 G + 0.114 B
// rounded to the nearest level, a half rounded up. A one-bit picture is 0 for any colour but
// pure white and 255 for white.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/grey_rows.h"

namespace plotwick::testsupport {

// A pixel in 8-bit samples, alpha 255 when the picture has none.
struct Rgba {
    unsigned r = 0, g = 0, b = 0, a = 255;
};

// A spread of sample values in 0 .. 2^depth - 1, different for each pixel and channel.
inline unsigned spreadSample(int x, int y, int channel, int depth) {
    const std::uint32_t mixed = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^
                                std::uint32_t(channel + 1) * 83492791u;
    return (mixed * 2654435761u >> 7) % (1u << depth);
}

inline unsigned from16(unsigned v) {
    // The nearest integer to v / 257, by the remainder: 257 is odd, so no tie.
    const unsigned whole = v / 257;
    return v % 257 > 128 ? whole + 1 : whole;
}

inline unsigned laidOverWhite(unsigned c, unsigned a) {
    const unsigned numerator = c * a + 255 * (255 - a);
    return numerator / 255 + (numerator % 255 > 127 ? 1 : 0);
}

inline std::uint8_t expectedGrey(const Rgba& p) {
    const unsigned r = laidOverWhite(p.r, p.a);
    const unsigned g = laidOverWhite(p.g, p.a);
    const unsigned b = laidOverWhite(p.b, p.a);
    const unsigned thousandths = 299 * r + 587 * g + 114 * b;
    return std::uint8_t(thousandths / 1000 + (thousandths % 1000 >= 500 ? 1 : 0));
}

inline std::uint8_t expectedOneBit(const Rgba& p) {
    const bool white = laidOverWhite(p.r, p.a) == 255 && laidOverWhite(p.g, p.a) == 255 &&
                       laidOverWhite(p.b, p.a) == 255;
    return white ? 255 : 0;
}

// Every row of the picture, top first, width bytes each, row after row.
inline std::vector<std::uint8_t> allRows(platform::GreyRows& rows) {
    const auto& facts = rows.facts();
    std::vector<std::uint8_t> grey(std::size_t(facts.width) * std::size_t(facts.height));
    for (std::int32_t y = 0; y < facts.height; ++y)
        rows.nextRowDown(std::span(grey.data() + std::size_t(y) * std::size_t(facts.width),
                                   std::size_t(facts.width)));
    return grey;
}

}  // namespace plotwick::testsupport
