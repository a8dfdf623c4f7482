#pragma once

// What the window system can hold of a window's place and size. X11 keeps both in 16 bits
// (positions signed, sizes unsigned, and its servers take sizes up to 32767), and a window of
// no size is never mapped: such a window would run unseen, with nothing to close it by.

#include <algorithm>
#include <cstdint>

namespace plotwick {

inline constexpr std::int32_t kLowestPosition = -32768;
inline constexpr std::int32_t kHighestPosition = 32767;
inline constexpr std::int32_t kSmallestSize = 1;
inline constexpr std::int32_t kLargestSize = 32767;

// A position brought into the range the window system holds; any position within it, on the
// screen or off it, stays as it is.
constexpr std::int32_t heldPosition(std::int32_t position) {
    return std::clamp(position, kLowestPosition, kHighestPosition);
}

// A size brought into 1..32767.
constexpr std::int32_t heldSize(std::int32_t size) {
    return std::clamp(size, kSmallestSize, kLargestSize);
}

}  // namespace plotwick
