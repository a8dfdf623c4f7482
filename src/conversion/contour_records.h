#pragma once

// The records of one contour of a region statement: a move to its first corner, then a draw
// to each next corner and back to the first, each draw giving only the coordinate that
// changes. They are written in pieces of a bounded number of corners, so that an outline of
// millions of corners never needs its whole text in memory at once.

#include <cstddef>
#include <span>

#include "conversion/edge_coordinates.h"
#include "conversion/outline_sink.h"
#include "conversion/text_block.h"

namespace plotwick::conversion {

class ContourRecords {
  public:
    // The corners most one piece draws to.
    static constexpr std::size_t kPieceCorners = 4096;

    // The contour of `corners`, at least one; both must outlive this.
    ContourRecords(EdgeCoordinates& coordinates, std::span<const Corner> corners)
        : coordinates_(coordinates), count_(corners.size()), piece_(corners) {}

    // The contour of `count` corners, at least one, that come from `pieces`; both must
    // outlive this.
    ContourRecords(EdgeCoordinates& coordinates, std::size_t count, OutlinePieces& pieces)
        : coordinates_(coordinates), count_(count), pieces_(&pieces) {}

    // Whether every record has been written.
    bool done() const { return next_ > count_; }

    // Appends the next piece of records to `out`: the move first, then at most kPieceCorners
    // draws. Throws what EdgeCoordinates throws, `out` then holding none of the piece.
    void writeNext(TextBlock& out);

  private:
    // The corners not yet drawn to of the piece at hand, the next piece once it is used up.
    std::span<const Corner> ahead();

    EdgeCoordinates& coordinates_;
    std::size_t count_;
    std::span<const Corner> piece_;
    std::size_t at_ = 0;               // in piece_
    OutlinePieces* pieces_ = nullptr;  // none: piece_ holds every corner
    Corner first_{};
    Corner previous_{};
    std::size_t next_ = 0;  // the corner drawn to next; count_ is the first again
};

}  // namespace plotwick::conversion
