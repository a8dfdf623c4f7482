#pragma once

// A wide, low picture swept along its columns instead of its rows: the sweep's memory grows
// with the length of its lines, so a picture of millions of columns and a few rows is held
// whole (no more than its file) and turned a quarter turn, and the sweep then keeps state for
// a few rows only. The turn is anticlockwise, so every outline keeps its sense of rotation
// and its corners map back one to one.

#include <cstdint>
#include <span>
#include <vector>

#include "conversion/dark_rows.h"
#include "conversion/outline_sink.h"

namespace plotwick::conversion {

// The picture of `rows` turned anticlockwise: its column x, read from the bottom up, is the
// turned picture's row x, and pixel (x, y) is the turned picture's pixel (height - 1 - y, x).
class TurnedPicture {
  public:
    // Reads every row of `rows`. Throws what they throw.
    explicit TurnedPicture(DarkRows& rows);

    // The turned picture's size: its width is the picture's height.
    std::int32_t width() const { return height_; }
    std::int32_t height() const { return width_; }
    // Words per turned row, with every bit from column width() on 0, as DarkRows gives them.
    std::size_t words() const { return std::size_t(height_) / 64 + 1; }

    // Turned row `y`, the picture's column y, into `out` of words() words.
    void row(std::int32_t y, std::span<std::uint64_t> out) const;

  private:
    std::int32_t width_;
    std::int32_t height_;
    std::size_t rowWords_;
    std::vector<std::uint64_t> bits_;  // the picture's rows, the bottom one first
};

// Hands the outlines traced on the turned picture to `sink` with their corners turned back:
// corner (x, y) there is corner (y, height - x) of the picture `height` rows high.
class TurnedBackSink final : public OutlineSink {
  public:
    TurnedBackSink(OutlineSink& sink, std::int32_t height) : sink_(sink), height_(height) {}
    void outline(int level, std::span<const Corner> corners) override;
    void outlineInPieces(int level, std::size_t count, OutlinePieces& pieces) override;

  private:
    std::span<const Corner> turnedBack(std::span<const Corner> corners);

    OutlineSink& sink_;
    std::int32_t height_;
    std::vector<Corner> corners_;
};

}  // namespace plotwick::conversion
