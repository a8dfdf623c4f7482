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

CellChoice chooseCell(std::int32_t width, std::int32_t height, std::int32_t minimumSide,
                      std::uint64_t greySum) {
    const std::int64_t k = std::max<std::int64_t>(minimumSide, 1);
    const std::int64_t s = std::min(width, height);
    const std::int64_t area = std::int64_t(width) * height;
    // Everything in 255ths of a pixel, so that the comparison is exact: the darkness wanted
    // and, for each shape, its dark area.
    const std::int64_t wanted = kFullTone * area - std::int64_t(greySum);
    CellChoice best{CellShape::white, 0};
    std::int64_t bestMiss = wanted < 0 ? -wanted : wanted;
    const auto consider = [&](CellShape shape, std::int64_t side, std::int64_t darkArea) {
        const std::int64_t miss = kFullTone * darkArea - wanted;
        const std::int64_t size = miss < 0 ? -miss : miss;
        const std::int64_t bestDark =
            best.shape == CellShape::white  ? 0
            : best.shape == CellShape::dot  ? std::int64_t(best.side) * best.side
            : best.shape == CellShape::hole ? area - std::int64_t(best.side) * best.side
                                            : area;
        if (size < bestMiss || (size == bestMiss && darkArea < bestDark)) {
            best = {shape, std::int32_t(side)};
            bestMiss = size;
        }
    };
    for (std::int64_t side = k; side <= s - 2 * k; ++side) {
        consider(CellShape::dot, side, side * side);
        consider(CellShape::hole, side, area - side * side);
    }
    if (s >= k)
        consider(CellShape::dark, 0, area);
    return best;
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
