#pragma once

// A one-bit picture made smaller for display so that thin lines never vanish: each pixel of
// the smaller picture stands for a square of 2^step x 2^step pixels of the original and is
// dark when any of them is.

#include <cstdint>

#include "platform/core/mono_bitmap.h"

namespace plotwick::platform {

// The picture reduced by 2^step on both axes (step >= 0; 0 gives a copy): ceil(width / 2^step)
// x ceil(height / 2^step) pixels, the squares at the right and bottom edges cut by the picture.
// A pixel is palette index 1 when any pixel of its square is dark, index 0 otherwise; the
// palette is {the light colour, the dark colour} of the original. A picture whose two colours
// are both dark, or both white, has no light or no dark one: index 1 then stands for the
// original's index 1, and the palette is the original's. Rows are stored top-down.
//
// Reads the packed rows a 64-bit word at a time: the rows of a square are ORed together, then
// each word is folded and compacted by halves, so the cost is about one pass over the picture
// whatever the step.
MonoBitmap reduceDarkWins(const MonoBitmap& picture, int step);

}  // namespace plotwick::platform
