#pragma once

// The picture's rows as the outline tracer reads them: one bit per column, set for a dark
// pixel, column c in bit c % 64 of word c / 64, rows from the bottom up. Mirroring and the
// negative are applied here, so the tracer sees the art as it is to be drawn. Both keep the
// picture's frame: a mirrored column c is column width - 1 - c of the picture, and the
// negative turns only the pixels inside the frame; outside it everything stays white.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/picture_rows.h"

namespace plotwick::conversion {

class DarkRows {
  public:
    DarkRows(platform::PictureRows& picture, bool mirror, bool negative);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // Words per row: enough for the bits of columns 0 .. width, so that the edge right of
    // the last column can be looked at like any other; every bit from column `width` on is 0.
    std::size_t words() const { return words_; }

    // The next row up, the bottom row first; valid until the next call. Requires fewer than
    // height() calls before. Throws what the picture's rows throw.
    std::span<const std::uint64_t> nextRowUp();

  private:
    static std::uint64_t wordAt(const std::uint8_t* bytes);
    void unpack(std::span<const std::uint8_t> bytes);
    void mirrorRow();

    platform::PictureRows& picture_;
    std::int32_t width_;
    std::int32_t height_;
    std::size_t words_;
    bool mirror_;
    bool negative_;
    bool invert_;    // the stored bit is 0 for a dark pixel
    bool allDark_;   // both palette entries are dark
    bool allWhite_;  // neither is
    std::vector<std::uint64_t> row_;
    std::vector<std::uint64_t> scratch_;
};

}  // namespace plotwick::conversion
