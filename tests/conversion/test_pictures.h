#pragma once

// Small one-bit pictures for the engine's tests, drawn as text and built the way the BMP
// reader builds them: packed rows, the leftmost pixel in the high bit, rows padded to 4 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/mono_bitmap.h"

namespace plotwick::conversion::testing {

inline constexpr platform::Colour kBlack = 0x000000;

// The picture drawn by `rows`, top row first: '#' is palette index 0 and any other character
// index 1, with the palette {black, white} unless given, so '#' reads as dark and '.' as white.
// Every row must be as long as the first. The padding bits past the width are set, so a scan
// that forgets to mask them finds runs that are not there.
inline platform::MonoBitmap pictureFromRows(const std::vector<std::string>& rows,
                                            std::array<platform::Colour, 2> palette = {
                                                kBlack, platform::kWhite}) {
    const std::int32_t height = std::int32_t(rows.size());
    const std::int32_t width = rows.empty() ? 0 : std::int32_t(rows.front().size());
    const std::size_t stride = (std::size_t(width) + 31) / 32 * 4;
    std::vector<std::uint8_t> bytes(stride * rows.size(), 0xFF);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] == '#')
                bytes[y * stride + x / 8] &= std::uint8_t(~(0x80u >> (x % 8)));
        }
    }
    return platform::MonoBitmap(width, height, palette, std::move(bytes), 0, stride, false);
}

// A random picture of the given size: runs of random lengths (so that both short and long
// runs cross word boundaries), random padding bits, stored bottom-up or top-down with some
// bytes before the pixels and some slack at the end of each row.
inline platform::MonoBitmap randomPicture(std::int32_t width, std::int32_t height,
                                          std::array<platform::Colour, 2> palette,
                                          std::mt19937& random) {
    const std::size_t stride = (std::size_t(width) + 31) / 32 * 4 + (random() % 2) * 4;
    const std::size_t offset = random() % 7;
    std::vector<std::uint8_t> bytes(offset + stride * std::size_t(height));
    for (auto& b : bytes)
        b = std::uint8_t(random());
    // Pixel by pixel, switching value with a probability that differs from row to row:
    // from nearly every pixel (alternating) to rarely (long runs).
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (std::int32_t y = 0; y < height; ++y) {
        const double switchChance = std::array{0.5, 0.1, 0.02, 0.002}[random() % 4];
        bool bit = random() % 2;
        std::uint8_t* row = bytes.data() + offset + std::size_t(y) * stride;
        for (std::int32_t x = 0; x < width; ++x) {
            if (chance(random) < switchChance)
                bit = !bit;
            const std::uint8_t mask = std::uint8_t(0x80u >> (x % 8));
            row[x / 8] = bit ? std::uint8_t(row[x / 8] | mask) : std::uint8_t(row[x / 8] & ~mask);
        }
    }
    const bool bottomUp = random() % 2;
    return platform::MonoBitmap(width, height, palette, std::move(bytes), offset, stride, bottomUp);
}

}  // namespace plotwick::conversion::testing
