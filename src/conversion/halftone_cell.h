#pragma once

// The board house's halftone: a screen of square cells, each drawn as one square dot (or one
// square hole in a dark cell) whose size follows the cell's mean tone. Each cell is chosen
// whole, never pixel by pixel, and only from shapes that the board house can make: every dark
// part and every white part of a cell holds a k x k square of its own colour inside the cell,
// k being the board house's minimum in pixels. Neighbouring cells then never matter, and the
// minimum-feature check finds nothing too thin and nothing too narrow, whatever the tones.

#include <cstdint>
#include <vector>

namespace plotwick::conversion {

// The side P of the screen's cells for a minimum of `minimumSide` = k pixels (k >= 1): 7 k,
// the smallest multiple of k whose dot of half the cell's area, P / sqrt(2) wide, still
// leaves a white margin of k on each side (P - 2k >= P / sqrt(2) needs P >= 6.83 k), so that
// every tone from light to dark has a shape. Held to what 32 bits can count.
std::int32_t halftoneCellSide(std::int32_t minimumSide);

enum class CellShape {
    white,
    dot,   // a dark square of `side`, centred, on white
    hole,  // a white square of `side`, centred, in dark
    dark,
};

struct CellChoice {
    CellShape shape = CellShape::white;
    std::int32_t side = 0;  // of the dot or the hole; 0 for white and dark
};

// The shapes a cell `width` x `height` pixels (a whole cell, or one cut by the picture's right
// or bottom edge) may take, and the choice among them from the cell's grey levels. With s the
// smaller of the two sides and k the minimum, the shapes are: white; a dot or a hole of side
// k .. s - 2k (so that the margin or the dark frame around it is k or more); dark, when
// s >= k. A cell less than k on a side is white: the white around the picture joins it.
class CellShapes {
  public:
    CellShapes(std::int32_t width, std::int32_t height, std::int32_t minimumSide);

    // The shape whose dark area comes nearest to the darkness of a cell whose grey levels add
    // up to `greySum` (width x height - greySum / 255 pixels), the lighter one on a tie.
    CellChoice nearest(std::uint64_t greySum) const;

  private:
    struct Shape {
        std::int64_t darkArea;
        CellChoice choice;
    };
    std::int64_t area_;
    std::vector<Shape> shapes_;  // by dark area, white first
};

// CellShapes(width, height, minimumSide).nearest(greySum).
CellChoice chooseCell(std::int32_t width, std::int32_t height, std::int32_t minimumSide,
                      std::uint64_t greySum);

// The dark pixels of row y (0 .. height - 1) of a cell `width` x `height` drawn as `choice`:
// up to two spans of columns [from, to) of the cell. The square of a dot or a hole starts at
// ((width - side) / 2, (height - side) / 2), rounded down.
struct Span {
    std::int32_t from = 0;
    std::int32_t to = 0;
};
struct RowSpans {
    int count = 0;
    Span spans[2];
};
RowSpans darkSpansOfRow(const CellChoice& choice, std::int32_t width, std::int32_t height,
                        std::int32_t y);

}  // namespace plotwick::conversion
