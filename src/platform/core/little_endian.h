#pragma once

// Little-endian fields of a file's header, read at an offset the caller has checked to lie
// inside the bytes. The BMP reader and the metafile header checks read their fields this way.

#include <cstddef>
#include <cstdint>
#include <span>

namespace plotwick::platform::le {

inline std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
inline std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
inline std::int16_t i16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::int16_t(u16(b, at));
}
inline std::int32_t i32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::int32_t(u32(b, at));
}

}  // namespace plotwick::platform::le
