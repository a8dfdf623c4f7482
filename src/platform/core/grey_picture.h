#pragma once

// A picture's grey levels held whole in memory, read as grey rows: the window keeps one so
// that a change of the reduction is redrawn without reading the file again, and tests build
// small pictures with it.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/grey_rows.h"

namespace plotwick::platform {

class GreyPicture final : public GreyRows {
  public:
    // `levels` holds facts.width x facts.height grey levels, the top row first; throws
    // std::invalid_argument when it does not.
    GreyPicture(PictureFacts facts, std::vector<std::uint8_t> levels);

    // Every row of `rows` from its next one down, kept. Throws what the rows throw, and
    // std::bad_alloc.
    static GreyPicture readWhole(GreyRows& rows);

    const PictureFacts& facts() const override { return facts_; }
    void nextRowDown(std::span<std::uint8_t> grey) override;
    void rewind() override { next_ = 0; }

    // Row y, the top row 0. Unchecked: requires 0 <= y < height.
    std::span<const std::uint8_t> row(std::int32_t y) const {
        return {levels_.data() + std::size_t(y) * std::size_t(facts_.width),
                std::size_t(facts_.width)};
    }

  private:
    PictureFacts facts_;
    std::vector<std::uint8_t> levels_;
    std::int32_t next_ = 0;
};

}  // namespace plotwick::platform
