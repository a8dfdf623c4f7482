/*
 * Checks a packed one-bit picture's geometry against its shared byte buffer once, in the
 * constructor, so that rowUnchecked can index without checks later. index() reads one bit of such
 * a row.
 */
#include "mono_bitmap.h"

#include <stdexcept>
#include <utility>

namespace plotwick::platform {

MonoBitmap::MonoBitmap(std::int32_t width, std::int32_t height, std::array<Colour, 2> palette,
                       ByteBuffer storage, std::size_t pixelOffset, std::size_t stride,
                       bool bottomUp)
    : width_(width),
      height_(height),
      palette_(palette),
      storage_(std::move(storage)),
      pixelOffset_(pixelOffset),
      stride_(stride),
      bottomUp_(bottomUp) {
    if (width < 0 || height < 0 || stride < (std::size_t(width) + 7) / 8)
        throw std::invalid_argument("MonoBitmap: bad width, height or stride");
    const std::size_t rows = std::size_t(height);
    // Dividing rather than multiplying height by stride avoids overflow: 100 bytes with offset 10
    // and 9 rows allow a stride of up to 90 / 9 = 10.
    if (pixelOffset > storage_.size() ||
        (rows != 0 && stride > (storage_.size() - pixelOffset) / rows))
        throw std::invalid_argument("MonoBitmap: storage shorter than its rows");
}

int MonoBitmap::index(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("MonoBitmap: pixel outside the picture");
    const std::uint8_t byte = rowUnchecked(y)[std::size_t(x) / 8];
    // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 5.
    return (byte >> (7 - x % 8)) & 1;
}

}  // namespace plotwick::platform
