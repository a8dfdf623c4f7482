#pragma once

// Byte values with their bit order reversed: a one-bit picture keeps its leftmost pixel in a
// byte's highest bit, the word-wide loops keep the lowest column in the lowest bit.

#include <array>
#include <cstddef>
#include <cstdint>

namespace plotwick::conversion {

inline constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            reversed |= ((value >> bit) & 1) << (7 - bit);
        table[std::size_t(value)] = std::uint8_t(reversed);
    }
    return table;
}();

}  // namespace plotwick::conversion
