#pragma once

// Closed loops of corners as the tracer finds them, and what it asks of them: whether a loop
// runs round clockwise, whether a pixel lies inside it, and the cutting of a loop that
// passes a point twice into loops that pass it once.

#include <cstddef>
#include <span>
#include <vector>

#include "conversion/outline_tracer.h"

namespace plotwick::conversion {

// Whether the loop runs clockwise (seen with y upwards). Requires at least four corners,
// edges axis-parallel, no corner passed twice.
bool isClockwise(std::span<const Corner> loop);

// Whether the pixel whose lower left corner is `pixel` lies inside `loop`. A pixel's centre is
// never on an edge, so the answer is exact even where loops touch.
bool containsPixel(std::span<const Corner> loop, Corner pixel);

// A loop cut at the points it passes twice: each piece a loop of its own, the pieces in the
// order their last corner comes round.
struct LoopPieces {
    std::vector<Corner> corners;      // all pieces one after the other
    std::vector<std::size_t> starts;  // where each piece starts in `corners`, and one past the end
};

// Cuts `loop` at every point it passes twice. A loop passing no point twice comes back as one
// piece. At such a point the loop turns both times (the corner of four pixels of which two
// diagonal ones are dark), so every piece still turns at each of its corners.
void cutAtRepeatedCorners(std::span<const Corner> loop, LoopPieces& pieces);

}  // namespace plotwick::conversion
