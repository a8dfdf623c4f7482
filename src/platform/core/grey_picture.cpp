#include "platform/core/grey_picture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace plotwick::platform {

GreyPicture::GreyPicture(PictureFacts facts, std::vector<std::uint8_t> levels)
    : facts_(std::move(facts)), levels_(std::move(levels)) {
    if (facts_.width < 0 || facts_.height < 0 ||
        levels_.size() != std::size_t(facts_.width) * std::size_t(facts_.height))
        throw std::invalid_argument("GreyPicture: the levels do not make width x height");
}

GreyPicture GreyPicture::readWhole(GreyRows& rows) {
    const PictureFacts& facts = rows.facts();
    const std::size_t width = std::size_t(std::max(facts.width, 0));
    std::vector<std::uint8_t> levels(width * std::size_t(std::max(facts.height, 0)));
    for (std::int32_t y = 0; y < facts.height; ++y)
        rows.nextRowDown(std::span(levels).subspan(std::size_t(y) * width, width));
    return GreyPicture(facts, std::move(levels));
}

void GreyPicture::nextRowDown(std::span<std::uint8_t> grey) {
    if (next_ >= facts_.height)
        throw std::logic_error("GreyPicture: read past the bottom row");
    const std::span<const std::uint8_t> levels = row(next_++);
    std::copy(levels.begin(), levels.end(), grey.begin());
}

}  // namespace plotwick::platform
