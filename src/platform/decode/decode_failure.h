#pragma once

// How every decoder refuses: an EInvalidGraphic whose message names the format and the
// reason, the true one where the file failed or ended rather than the library's guess.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/decode/file_reader.h"

namespace plotwick::platform::decode {

// Throws EInvalidGraphic with `reason`.
[[noreturn]] void refuse(std::string reason);

// Throws EInvalidGraphic for a decoding library that gave up with `detail`: the read's
// failure when the file failed, the end of the file when it ended early, else damage.
[[noreturn]] void refuseDecoding(const FileReader& reader, std::string_view format,
                                 std::string_view detail);

// The largest side any decoder takes, whatever its format allows: a picture of more pixels
// than this on a side has no use on a board, and every product of sides fits 64 bits.
inline constexpr std::uint64_t kMaxSide = 1u << 20;

// Refuses a size of 0 or above kMaxSide on a side, and a picture whose one-bit form
// (width x height / 8 bytes) plus `stateBytes` exceeds `memoryLimit`. Allocates nothing.
void checkSize(std::string_view format, std::uint64_t width, std::uint64_t height,
               std::uint64_t stateBytes, std::uint64_t memoryLimit);

}  // namespace plotwick::platform::decode
