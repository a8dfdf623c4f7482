#pragma once

// A picture of grey levels made one-bit before it is converted: by a threshold (the
// automatic one by default), an ordered dither, an error diffusion, or the board house's
// halftone. The grey rows are read from the top once (twice for the automatic threshold,
// which must see every level first); what is kept is the one-bit picture and a few rows of
// state, so that a picture costs about its one-bit form in memory whatever its file holds.
// The result is a one-bit picture like a one-bit BMP's, which the writers take as they take a
// BMP's: a one-bit file of any format gives the same output as the same picture as a BMP.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "conversion/progress.h"
#include "platform/core/grey_rows.h"
#include "platform/core/mono_bitmap.h"

namespace plotwick::conversion {

enum class ReductionMethod {
    threshold,  // dark when grey < t
    ordered,    // dark when grey < 4 M + 2, M the 8 x 8 Bayer matrix from the top-left pixel
    diffusion,  // Floyd-Steinberg, 7 3 5 1 sixteenths, serpentine, the top row left to right
    halftone,   // cells of 7 k pixels, one dot or hole each from the cell's mean tone
};

struct Reduction {
    ReductionMethod method = ReductionMethod::threshold;
    // The threshold method's t, 1 .. 255; std::nullopt for Otsu's, found from the picture.
    std::optional<std::uint8_t> threshold;
    // The halftone's k: the board house's minimum in pixels at the pitch, at least 1.
    std::int32_t minimumSide = 1;
    // How many bytes of the automatic threshold's first pass may be kept, as runs of equal
    // levels, for its second pass; a picture whose runs take more is read again. Well inside
    // the 64 MiB a conversion may use beside its one-bit picture.
    std::size_t keptRunsBudget = std::size_t(32) << 20;
};

struct ReducedPicture {
    platform::MonoBitmap picture;
    // The threshold the picture was reduced at: the method's, Otsu's when it was automatic,
    // 255 for a picture stored one-bit. Absent for the other methods.
    std::optional<std::uint8_t> threshold;
};

// The one-bit form of `picture`. A picture stored one-bit (facts().oneBit) is taken as it is,
// whatever `reduction` says: dark where its grey level is below 255. Otherwise:
// - threshold: dark where grey < t;
// - ordered: dark where grey < 4 M[y % 8][x % 8] + 2;
// - diffusion: each pixel's value is its grey level plus the errors diffused to it (each
//   neighbour's error times 7, 3, 5 or 1, summed, divided by 16 and rounded, halves up),
//   held to 0 .. 255; dark when that is below 128; its error, the value less 0 or 255, goes
//   7 to the next pixel along the row, 3, 5 and 1 to the pixels below behind, below and
//   below ahead. Even rows (the top one first) go left to right, odd rows right to left.
//   Error that would leave the picture is dropped.
// - halftone: cells of halftoneCellSide(k) pixels from the top-left corner, each drawn as
//   chooseCell() says from the sum of its grey levels.
// The result's rows are top-down, palette {white, black}: index 1 is dark. `progress`, when
// given, is told of every row read (over both passes of the automatic threshold) and may stop
// the reduction with ConversionCancelled. Throws what the picture's rows throw, and
// std::bad_alloc when the one-bit picture does not fit.
ReducedPicture reduceToOneBit(platform::GreyRows& picture, const Reduction& reduction,
                              ConversionProgress* progress = nullptr);

}  // namespace plotwick::conversion
