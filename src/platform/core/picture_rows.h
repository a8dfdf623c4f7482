#pragma once

// The rows of a one-bit picture as a conversion reads them: once each, from the bottom row
// up, the order in which every writer scans. A picture held in memory and a file read row by
// row through a small buffer look the same to the writers, so the converter need not hold
// the picture whole while the window, which shows it, does.

#include <array>
#include <cstdint>
#include <span>

#include "platform/core/mono_bitmap.h"

namespace plotwick::platform {

class PictureRows {
  public:
    virtual ~PictureRows() = default;

    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;
    // The colours of palette index 0 and 1.
    virtual const std::array<Colour, 2>& palette() const = 0;

    // The packed bytes of the next row up, the bottom row first: at least (width() + 7) / 8
    // bytes, the leftmost pixel in the highest bit of the first byte, the bits past width()
    // of any value. Valid until the next call. Requires fewer than height() calls before.
    // Throws EInvalidGraphic when the rows cannot be read any more (a file that shrank or
    // failed while it was read), and whatever a wrapper that watches the reading throws.
    virtual std::span<const std::uint8_t> nextRowUp() = 0;
};

// The rows of a picture held in memory, which must outlive this.
class MonoBitmapRows final : public PictureRows {
  public:
    explicit MonoBitmapRows(const MonoBitmap& picture) : picture_(picture) {}

    std::int32_t width() const override { return picture_.width(); }
    std::int32_t height() const override { return picture_.height(); }
    const std::array<Colour, 2>& palette() const override { return picture_.palette(); }
    std::span<const std::uint8_t> nextRowUp() override;

  private:
    const MonoBitmap& picture_;
    std::int32_t rowsRead_ = 0;
};

}  // namespace plotwick::platform
