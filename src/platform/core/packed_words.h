#pragma once

// The pixels of a packed one-bit row read 64 at a time, as the word-at-a-time passes over a
// picture take them: pixel x of the row is bit 63 - x % 64 of word x / 64, the leftmost pixel
// in the highest bit, as the bytes of a BMP row hold them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plotwick::platform {

// The 64 pixels that start at `bytes`; all 8 bytes must be readable.
inline std::uint64_t pixelWord(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
#if defined(__GNUC__) || defined(__clang__)
        word = __builtin_bswap64(word);
#else
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i, word >>= 8)
            swapped = swapped << 8 | (word & 0xFF);
        word = swapped;
#endif
    }
    return word;
}

// The 64 pixels that start at byte `offset` of a row whose first `used` bytes hold pixels;
// bytes from `used` on read as zero.
inline std::uint64_t pixelWord(const std::uint8_t* row, std::size_t offset, std::size_t used) {
    if (offset + 8 <= used)
        return pixelWord(row + offset);
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i)
        word = word << 8 | (offset + i < used ? row[offset + i] : 0);
    return word;
}

}  // namespace plotwick::platform
