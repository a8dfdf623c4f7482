#pragma once

// Closed loops of corners as the tracer finds them, and what it asks of them: whether a loop
// runs round clockwise, and the cutting of a loop that passes a point twice into loops that
// pass it once.

#include <cstddef>
#include <span>
#include <vector>

#include "conversion/outline_sink.h"

namespace plotwick::conversion {

// Whether the loop runs clockwise (seen with y upwards). Requires at least four corners,
// edges axis-parallel, no corner passed twice.
bool isClockwise(std::span<const Corner> loop);

// A loop cut at the points it passes twice: each piece a loop of its own, the pieces in the
// order their last corner comes round, each with its direction and with the piece that each
// edge of the loop went to.
struct LoopPieces {
    std::vector<Corner> corners;      // all pieces one after the other
    std::vector<std::size_t> starts;  // where each piece starts in `corners`, and one past the end
    std::vector<bool> clockwise;      // per piece
    // Per corner of the loop: the piece that its edge to the next corner belongs to.
    std::vector<std::size_t> pieceOfEdge;

    std::span<const Corner> piece(std::size_t p) const {
        return std::span<const Corner>(corners).subspan(starts[p], starts[p + 1] - starts[p]);
    }
};

// Cuts `loop` at `twice`, the points it passes twice (a point passed twice and not listed
// stays uncut). A loop passing no point twice comes back as one piece. At such a point the
// loop turns both times (the corner of four pixels of which two diagonal ones are dark), so
// every piece still turns at each of its corners. Time grows with the corners of the loop
// and with the points times their logarithm.
void cutAtCorners(std::span<const Corner> loop, std::vector<Corner> twice, LoopPieces& pieces);

}  // namespace plotwick::conversion
