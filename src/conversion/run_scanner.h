#pragma once

// The scan of a one-bit picture for runs of dark pixels: every maximal sequence of dark
// pixels next to each other within one row, rows from the bottom of the picture to its top,
// runs left to right within a row. The scan knows nothing of any output form; each Gerber
// writer turns the runs it is handed into its own records.

#include <array>
#include <cstdint>

#include "platform/core/picture_rows.h"

namespace plotwick::conversion {

// One run of dark pixels. Columns count from 0 at the left edge; the row counts from the
// bottom of the picture, 1 for the bottom row up to the height for the top row, because the
// output's Y axis grows upwards while the bitmap's rows are numbered from the top.
struct PixelRun {
    std::int32_t row = 0;
    std::int32_t firstColumn = 0;
    std::int32_t lastColumn = 0;  // inclusive: a single-pixel run has first == last

    friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

// Where the scan hands its runs, in scan order. An exception thrown by run() ends the scan
// and propagates out of scanRuns().
class RunSink {
  public:
    virtual ~RunSink() = default;
    virtual void run(const PixelRun& run) = 0;
};

// Which palette indices stand for dark pixels. A colour is dark when it is anything other
// than pure white 0xFFFFFF, near-white included.
enum class DarkIndices { None, Zero, One, Both };

DarkIndices darkIndicesOf(const std::array<platform::Colour, 2>& palette);

// Hands every run of `picture` to `sink`: rows from the bottom one (row 1) to the top one
// (row height), and within a row from left to right. Nothing is handed for a picture whose
// width or height is 0 or whose palette is white twice; a picture whose palette is dark twice
// gives one run over the whole width in every row. Takes every row of `picture` once, the
// bottom one first. The rows are read a 64-bit word at a time, so the cost grows with the
// bytes of the picture and the number of runs, not with a call per pixel. Throws what the
// rows throw.
void scanRuns(platform::PictureRows& picture, RunSink& sink);

// The same for a picture held in memory.
inline void scanRuns(const platform::MonoBitmap& picture, RunSink& sink) {
    platform::MonoBitmapRows rows(picture);
    scanRuns(rows, sink);
}

}  // namespace plotwick::conversion
