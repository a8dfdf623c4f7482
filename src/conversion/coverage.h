#pragma once

// How much of a layer the art covers: a board house that prints silkscreen by ink may refuse
// large filled areas, and states its limit as a share of a side of the board.

#include <cstdint>
#include <optional>

#include "platform/core/mono_bitmap.h"

namespace plotwick::conversion {

// The dark pixels of `picture` (any palette colour but pure white, as the conversion takes
// them).
std::uint64_t darkPixelCount(const platform::MonoBitmap& picture);

// The share, 0 to 1, of the area that the dark area covers: of the picture's frame, or of a
// board of `boardWidth` x `boardHeight` mm (capped at 1 for art larger than the board).
// `negative` counts the white pixels instead, as the negative choice draws them.
double coveredShare(const platform::MonoBitmap& picture, bool negative, double pitchMillimetres,
                    std::optional<double> boardWidth, std::optional<double> boardHeight);

}  // namespace plotwick::conversion
