#pragma once

// The board house's minimum: the narrowest line and the narrowest gap it can make, one width
// in millimetres for both. At a given pitch that width is a square of k x k pixels. A dark
// pixel is too thin when no k x k square of dark pixels contains it; a white pixel is too
// narrow a gap when no k x k square of white pixels contains it. The world outside the
// picture is white, so the margin around a drawing is never a gap, and nothing outside is
// dark.

#include <cstdint>
#include <optional>

#include "platform/core/mono_bitmap.h"

namespace plotwick::conversion {

// The side k, in pixels, of the square that `widthMillimetres` covers at `pitchMillimetres`
// per pixel: the quotient rounded up, at least 1. A quotient within a billionth of a whole
// number counts as that number, so that 0.3 mm at 0.1 mm is 3 pixels although the binary
// quotient lies just above 3. Returns std::nullopt when either value is not a positive
// finite number, or when the side would not fit in 32 bits.
std::optional<std::int32_t> minimumSquareSide(double widthMillimetres, double pitchMillimetres);

enum class PixelKind { Dark, White };

// How the columns of the picture are opened: by windows of rows held in memory (about k rows
// of each kind, and fewer operations), or by bit-sliced counters (a few words per word of a
// row, whatever the side). Automatic takes the windows up to a side of 64. The choice never
// changes a result; tests and benchmarks compare the two.
enum class ColumnMethod { Automatic, RowWindows, Counters };

// The number of pixels of `kind` in `picture` that lie in no `side` x `side` square made only
// of pixels of that kind, white outside the picture counting as white. 0 for a side of 1 or
// less, for which every pixel is a square of its own. Dark is any palette colour but pure
// white, as for the conversion.
//
// Works on the packed rows a 64-bit word at a time: it computes the opening of the picture by
// the square (each row eroded and then dilated by the side with shifts, the columns likewise
// over the rows, as `method` says), and counts the pixels of the kind that the opening does
// not keep. The cost grows with the picture's bytes and the logarithm of the side.
std::uint64_t pixelsOutsideSquares(const platform::MonoBitmap& picture, PixelKind kind,
                                   std::int32_t side,
                                   ColumnMethod method = ColumnMethod::Automatic);

struct MinimumWidthCheck {
    std::int32_t side = 1;           // k, in pixels
    std::uint64_t thinPixels = 0;    // dark pixels in no k x k dark square
    std::uint64_t narrowPixels = 0;  // white pixels in no k x k white square
    // The largest side s <= k for which every dark pixel lies in an s x s dark square: the
    // thinnest line, in pixels; k when no pixel is too thin.
    std::int32_t thinnestLine = 1;
    // The same for white pixels and white squares: the narrowest gap; k when no gap is too
    // narrow.
    std::int32_t narrowestGap = 1;

    bool passes() const { return thinPixels == 0 && narrowPixels == 0; }
};

// The whole check at `side` pixels (side >= 1). The thinnest line and the narrowest gap are
// found by halving the range of sides below k, so a picture that fails costs a few more
// passes than one that passes.
MinimumWidthCheck checkMinimumWidth(const platform::MonoBitmap& picture, std::int32_t side);

// The check of one picture at the side last asked for, made again only when the side changes:
// a large picture takes a moment, and the pitch is typed one keystroke at a time. The caller
// forgets it when the picture changes.
class MinimumWidthMemo {
  public:
    const MinimumWidthCheck& at(const platform::MonoBitmap& picture, std::int32_t side) {
        if (!valid_ || side_ != side) {
            check_ = checkMinimumWidth(picture, side);
            side_ = side;
            valid_ = true;
        }
        return check_;
    }
    void forget() { valid_ = false; }

  private:
    bool valid_ = false;
    std::int32_t side_ = 0;
    MinimumWidthCheck check_;
};

}  // namespace plotwick::conversion
