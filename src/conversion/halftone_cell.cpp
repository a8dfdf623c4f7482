#include "conversion/halftone_cell.h"

#include <algorithm>
#include <limits>

namespace plotwick::conversion {

namespace {

constexpr std::int64_t kCellPerMinimum = 7;
constexpr std::int64_t kFullTone = 255;

}  // namespace

std::int32_t halftoneCellSide(std::int32_t minimumSide) {
    const std::int64_t side = kCellPerMinimum * std::max<std::int64_t>(minimumSide, 1);
    return std::int32_t(std::min<std::int64_t>(side, std::numeric_limits<std::int32_t>::max()));
}

CellShapes::CellShapes(std::int32_t width, std::int32_t height, std::int32_t minimumSide)
    : area_(std::int64_t(width) * height) {
    const std::int64_t k = std::max<std::int64_t>(minimumSide, 1);
    const std::int64_t s = std::min(width, height);
    shapes_.push_back({0, {CellShape::white, 0}});
    for (std::int64_t side = k; side <= s - 2 * k; ++side) {
        shapes_.push_back({side * side, {CellShape::dot, std::int32_t(side)}});
        shapes_.push_back({area_ - side * side, {CellShape::hole, std::int32_t(side)}});
    }
    if (s >= k)
        shapes_.push_back({area_, {CellShape::dark, 0}});
    // The lighter of two shapes of one dark area stays first.
    std::stable_sort(shapes_.begin(), shapes_.end(),
                     [](const Shape& a, const Shape& b) { return a.darkArea < b.darkArea; });
}

CellChoice CellShapes::nearest(std::uint64_t greySum) const {
    // In 255ths of a pixel, so that the comparison is exact.
    const std::int64_t wanted = kFullTone * area_ - std::int64_t(greySum);
    // The first shape at least as dark as wanted, and the one before it.
    const auto after = std::lower_bound(
        shapes_.begin(), shapes_.end(), wanted,
        [](const Shape& shape, std::int64_t w) { return kFullTone * shape.darkArea < w; });
    if (after == shapes_.begin())
        return after->choice;
    const auto before = after - 1;
    if (after == shapes_.end())
        return before->choice;
    const std::int64_t above = kFullTone * after->darkArea - wanted;
    const std::int64_t below = wanted - kFullTone * before->darkArea;
    return above < below ? after->choice : before->choice;
}

CellChoice chooseCell(std::int32_t width, std::int32_t height, std::int32_t minimumSide,
                      std::uint64_t greySum) {
    return CellShapes(width, height, minimumSide).nearest(greySum);
}

RowSpans darkSpansOfRow(const CellChoice& choice, std::int32_t width, std::int32_t height,
                        std::int32_t y) {
    RowSpans row;
    const auto add = [&](std::int32_t from, std::int32_t to) {
        if (from < to)
            row.spans[row.count++] = {from, to};
    };
    const std::int32_t left = (width - choice.side) / 2;
    const std::int32_t top = (height - choice.side) / 2;
    const bool squareRow = y >= top && y < top + choice.side;
    switch (choice.shape) {
        case CellShape::white:
            break;
        case CellShape::dark:
            add(0, width);
            break;
        case CellShape::dot:
            if (squareRow)
                add(left, left + choice.side);
            break;
        case CellShape::hole:
            if (squareRow) {
                add(0, left);
                add(left + choice.side, width);
            } else {
                add(0, width);
            }
            break;
    }
    return row;
}

}  // namespace plotwick::conversion
