#pragma once

// A one-bit-per-pixel picture held as the packed rows of its BMP file, never widened:
// a 20000 x 20000 picture takes 50 MB, not 1.6 GB.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/byte_buffer.h"

namespace plotwick::platform {

// A colour as 0x00BBGGRR; pure white is 0xFFFFFF.
using Colour = std::uint32_t;
inline constexpr Colour kWhite = 0xFFFFFF;

class MonoBitmap {
  public:
    // The empty 0 x 0 bitmap.
    MonoBitmap() = default;

    // Takes `storage` whole (the bytes of the BMP file, or of its pixel array) without copying
    // it.
    // Rows are `stride` bytes apart starting at `pixelOffset`; `bottomUp` says whether the
    // first stored row is the bottom one, as in most BMP files. In each byte the leftmost
    // pixel is the highest bit. Requires width, height >= 0, stride >= (width + 7) / 8 and
    // storage.size() >= pixelOffset + height * stride; throws std::invalid_argument otherwise.
    MonoBitmap(std::int32_t width, std::int32_t height, std::array<Colour, 2> palette,
               ByteBuffer storage, std::size_t pixelOffset, std::size_t stride, bool bottomUp);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::size_t stride() const { return stride_; }
    // The colours of palette index 0 and 1.
    const std::array<Colour, 2>& palette() const { return palette_; }

    // The packed bytes of row y, y = 0 being the top row; stride() bytes, of which the bits
    // past width() are padding of any value. Unchecked: requires 0 <= y < height().
    std::span<const std::uint8_t> rowUnchecked(std::int32_t y) const {
        const std::size_t stored = bottomUp_ ? std::size_t(height_ - 1 - y) : std::size_t(y);
        return {storage_.data() + pixelOffset_ + stored * stride_, stride_};
    }

    // The palette index (0 or 1) of pixel (x, y), (0, 0) the top-left pixel.
    // Checked: throws std::out_of_range outside the picture.
    int index(std::int32_t x, std::int32_t y) const;

    // The colour of pixel (x, y) as its palette entry. Checked like index().
    Colour pixel(std::int32_t x, std::int32_t y) const { return palette_[index(x, y)]; }

  private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::array<Colour, 2> palette_{0, kWhite};
    ByteBuffer storage_;
    std::size_t pixelOffset_ = 0;
    std::size_t stride_ = 0;
    bool bottomUp_ = true;
};

}  // namespace plotwick::platform
