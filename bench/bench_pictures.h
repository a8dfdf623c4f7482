#pragma once

// The pictures the benchmarks measure, drawn in memory: a realistic drawing (lettering,
// traces, pads, filled areas), the worst case for output (alternating pixels), and pictures
// all dark or all white. Every one has a black and a white palette entry, so the scan does
// its real work on the bits.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/core/mono_bitmap.h"

namespace plotwick::bench {

// Lettering, traces in three directions, round pads and filled rectangles, about a fifth of
// the area dark: what a board picture looks like.
platform::MonoBitmap realisticDrawing(std::int32_t size);

// Every other pixel dark, shifted by one in every row: one run per two pixels.
platform::MonoBitmap alternatingPixels(std::int32_t size);

// Every other pixel dark, shifted by one in every row, in a picture of any shape: the
// 2^26 x 2 one is the widest case for the outline form's memory.
platform::MonoBitmap alternatingPixels(std::int32_t width, std::int32_t height);

// Random pixels, each dark with probability 1/2, the same for the same seed.
platform::MonoBitmap randomPixels(std::int32_t size, std::uint64_t seed = 1);

// An 8 x 8 ordered (Bayer) dither of a grey ramp from white at the left to black at the right:
// every density from none to full, in the fine pattern that halftoned art has.
platform::MonoBitmap orderedDither(std::int32_t size);

// A comb: a bar up the left edge with teeth two pixels thick running up and to the right at
// 45 degrees, one every four rows, so that one outline stays open from the bottom row to the
// top and gathers the corners of every tooth.
platform::MonoBitmap comb(std::int32_t size);

// A line of bold capitals `letterHeight` pixels high, drawn with a round pen about a sixth of
// that wide as a lettering program draws them: straight, slanted and curved strokes with
// round ends, so that their edges step as real lettering does. `letters` of them on a white
// band a quarter of the height above and below.
platform::MonoBitmap boldText(std::int32_t letterHeight, std::int32_t letters);

// Every pixel dark, or every pixel white; stored bottom-up as most BMP files are, or top-down.
platform::MonoBitmap uniformPicture(std::int32_t size, bool dark, bool bottomUp = true);

// Writes `picture` as an uncompressed one-bit BMP file (BITMAPINFOHEADER), its rows stored
// bottom-up as most files have them, or top-down. Returns false when the file cannot be
// written.
bool writeBmpFile(const std::filesystem::path& path, const platform::MonoBitmap& picture,
                  bool topDown = false);

}  // namespace plotwick::bench
