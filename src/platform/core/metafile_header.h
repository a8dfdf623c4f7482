#pragma once

// The header checks of the two metafile kinds the open dialog offers beside BMP pictures.
// The window shows a metafile only by its size (it is never converted), so only its header
// is read: from bytes, never from a path, like the BMP reader, so that tests and the fuzz
// target call exactly what the window calls.

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace plotwick::platform {

// A metafile's size in screen pixels (96 per inch); 0 x 0 where the file states none.
struct MetafileSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The size, or the user's sentence (from the message catalogue) saying what is wrong.
using MetafileHeaderResult = std::variant<MetafileSize, std::string>;

// An enhanced metafile starts with its header record: type 1, a record size of at least 88
// bytes that is a multiple of 4 and fits the file, and the signature " EMF" at byte 40. Its
// size is that of its bounds rectangle in device pixels, each side within 0 .. 2^30.
MetafileHeaderResult readEmfHeader(std::span<const std::uint8_t> bytes);

// A Windows metafile: an optional placeable header (key 0x9AC6CDD7, a checksum over its
// first ten words, the picture's bounds and units per inch), then the metafile header of 9
// words, type 1 or 2, version 0x100 or 0x300. Without a placeable header it states no size.
MetafileHeaderResult readWmfHeader(std::span<const std::uint8_t> bytes);

}  // namespace plotwick::platform
