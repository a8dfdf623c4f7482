#pragma once

// Builds BMP files byte by byte for the reader's tests, so that each case states only the
// fields it is about and every other field is that of a plain, valid one-bit picture.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plotwick::platform::testing {

struct BmpLayout {
    std::uint32_t headerSize = 40;  // 12 writes the OS/2 1.x core header
    std::int32_t height = 0;        // 0: the number of rows; negated when topDown
    bool topDown = false;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 1;
    std::uint32_t compression = 0;
    // Palette entries as 0x00RRGGBB, written blue, green, red (and a zero byte unless core).
    std::vector<std::uint32_t> palette{0x000000, 0xFFFFFF};
    std::uint32_t coloursUsed = 0;  // written as given; 0 means the default table
    // One-bit rows from the top: '#' is index 1, anything else index 0. Their length is the
    // width unless `width` is set.
    std::vector<std::string> rows;
    std::optional<std::int32_t> width;
    std::uint8_t padding = 0;                  // the value of every padding bit (0x00 or 0xFF)
    std::optional<std::uint32_t> pixelOffset;  // default: right after the palette
    std::optional<std::uint32_t> fileSizeField;
    std::uint32_t imageSizeField = 0;
    std::int32_t pixelsPerMetre = 2835;
    std::optional<std::int32_t> yPixelsPerMetre;  // default: pixelsPerMetre
    std::size_t cutTo = SIZE_MAX;                 // truncate the file to this many bytes
    std::size_t dropFromEnd = 0;
};

inline void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
inline void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// The file's bytes. The pixel rows are written bottom-up unless topDown.
inline std::vector<std::uint8_t> buildBmp(const BmpLayout& s) {
    const bool core = s.headerSize == 12;
    const std::int32_t width =
        s.width ? *s.width : (s.rows.empty() ? 0 : std::int32_t(s.rows[0].size()));
    const std::int32_t rows = s.height != 0 ? s.height : std::int32_t(s.rows.size());
    const std::size_t entrySize = core ? 3 : 4;
    const std::size_t paletteOffset = 14 + s.headerSize;
    const std::size_t naturalOffset = paletteOffset + entrySize * s.palette.size();
    const std::size_t offset = s.pixelOffset ? *s.pixelOffset : naturalOffset;
    const std::size_t stride = width > 0 ? (std::size_t(width) * s.bitCount + 31) / 32 * 4 : 0;
    const std::size_t pixelBytes = s.rows.empty() ? 0 : stride * s.rows.size();

    std::vector<std::uint8_t> b(std::max(naturalOffset, offset + pixelBytes), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, s.fileSizeField ? *s.fileSizeField : std::uint32_t(b.size()));
    put32(b, 10, std::uint32_t(offset));
    put32(b, 14, s.headerSize);
    if (core) {
        put16(b, 18, std::uint32_t(width));
        put16(b, 20, std::uint32_t(rows));
        put16(b, 22, s.planes);
        put16(b, 24, s.bitCount);
    } else {
        put32(b, 18, std::uint32_t(width));
        put32(b, 22, std::uint32_t(s.topDown ? -rows : rows));
        put16(b, 26, s.planes);
        put16(b, 28, s.bitCount);
        if (s.headerSize >= 40) {
            put32(b, 30, s.compression);
            put32(b, 34, s.imageSizeField);
            put32(b, 38, std::uint32_t(s.pixelsPerMetre));
            put32(b, 42, std::uint32_t(s.yPixelsPerMetre.value_or(s.pixelsPerMetre)));
            put32(b, 46, s.coloursUsed);
        }
    }
    for (std::size_t i = 0; i < s.palette.size(); ++i) {
        const std::size_t at = paletteOffset + i * entrySize;
        b[at] = std::uint8_t(s.palette[i]);            // blue
        b[at + 1] = std::uint8_t(s.palette[i] >> 8);   // green
        b[at + 2] = std::uint8_t(s.palette[i] >> 16);  // red
    }
    for (std::size_t r = 0; stride != 0 && r < s.rows.size(); ++r) {
        const std::size_t stored = s.topDown ? r : s.rows.size() - 1 - r;
        std::uint8_t* row = b.data() + offset + stored * stride;
        std::fill(row, row + stride, s.padding);
        for (std::size_t x = 0; x < std::size_t(width); ++x) {
            const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
            const bool set = x < s.rows[r].size() && s.rows[r][x] == '#';
            row[x / 8] = std::uint8_t(set ? row[x / 8] | bit : row[x / 8] & ~bit);
        }
    }
    if (s.cutTo < b.size())
        b.resize(s.cutTo);
    b.resize(b.size() - std::min(s.dropFromEnd, b.size()));
    return b;
}

}  // namespace plotwick::platform::testing
