#pragma once

// The rows of a picture in memory, counting those handed out: what a test of when something
// happens during a conversion compares with.

#include <array>
#include <cstdint>
#include <span>

#include "platform/core/mono_bitmap.h"
#include "platform/core/picture_rows.h"

namespace plotwick::testsupport {

class CountingRows final : public platform::PictureRows {
  public:
    explicit CountingRows(const platform::MonoBitmap& picture) : rows_(picture) {}

    std::int32_t width() const override { return rows_.width(); }
    std::int32_t height() const override { return rows_.height(); }
    const std::array<platform::Colour, 2>& palette() const override { return rows_.palette(); }
    std::span<const std::uint8_t> nextRowUp() override {
        ++read;
        return rows_.nextRowUp();
    }

    int read = 0;

  private:
    platform::MonoBitmapRows rows_;
};

}  // namespace plotwick::testsupport
