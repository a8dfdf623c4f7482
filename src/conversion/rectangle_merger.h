#pragma once

// Runs of dark pixels gathered into rectangles: where the same run (same first and last
// column) repeats in consecutive rows, the rows make one rectangle, so that a filled shape
// becomes a few rectangles rather than one per row. The rectangles cover exactly the pixels
// of the runs, each pixel once.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion/run_scanner.h"

namespace plotwick::conversion {

// A rectangle of dark pixels. Columns count from 0 at the left edge, rows from 1 at the
// bottom of the picture, as in PixelRun; all bounds are inclusive.
struct PixelRectangle {
    std::int32_t firstColumn = 0;
    std::int32_t lastColumn = 0;
    std::int32_t bottomRow = 0;
    std::int32_t topRow = 0;

    friend bool operator==(const PixelRectangle&, const PixelRectangle&) = default;
};

// Where the merger hands its rectangles, each once it can grow no further. An exception
// thrown by rectangle() ends the scan.
class RectangleSink {
  public:
    virtual ~RectangleSink() = default;
    virtual void rectangle(const PixelRectangle& rectangle) = 0;
};

// Takes the runs in scan order (rows from the bottom up, left to right in a row) and hands
// each rectangle to the sink when the row above does not continue it: a rectangle ends in
// the order of its top row, and among those ending together, left to right. finish() hands
// the rectangles still open; it must be called once after the scan.
// Memory grows with the number of runs in one row, not with the picture.
class RectangleMerger final : public RunSink {
  public:
    explicit RectangleMerger(RectangleSink& sink) : sink_(sink) {}

    void run(const PixelRun& run) override;
    void finish();

  private:
    // Hands over every rectangle of the row below from `next_` on that no later run of this
    // row can continue.
    void closeBelowUpTo(std::int32_t firstColumn);
    void startRow(std::int32_t row);

    RectangleSink& sink_;
    std::int32_t row_ = 0;
    // The rectangles whose top is the row below the current one, left to right, and the
    // first of them that the current row has not yet continued or passed.
    std::vector<PixelRectangle> below_;
    std::size_t next_ = 0;
    // The rectangles whose top is the current row, left to right.
    std::vector<PixelRectangle> current_;
};

}  // namespace plotwick::conversion
