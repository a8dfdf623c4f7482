#include "conversion/rectangle_merger.h"

#include <limits>
#include <utility>

namespace plotwick::conversion {

namespace {
constexpr std::int32_t kRightOfEveryRun = std::numeric_limits<std::int32_t>::max();
}  // namespace

void RectangleMerger::run(const PixelRun& run) {
    if (run.row != row_)
        startRow(run.row);
    // Runs of a row come left to right and never overlap, so a rectangle below that starts
    // left of this run can no longer be continued.
    closeBelowUpTo(run.firstColumn);
    if (next_ < below_.size() && below_[next_].firstColumn == run.firstColumn &&
        below_[next_].lastColumn == run.lastColumn) {
        PixelRectangle grown = below_[next_++];
        grown.topRow = run.row;
        current_.push_back(grown);
        return;
    }
    current_.push_back({run.firstColumn, run.lastColumn, run.row, run.row});
}

void RectangleMerger::finish() {
    closeBelowUpTo(kRightOfEveryRun);
    for (const PixelRectangle& rectangle : current_)
        sink_.rectangle(rectangle);
    current_.clear();
    below_.clear();
    next_ = 0;
}

void RectangleMerger::closeBelowUpTo(std::int32_t firstColumn) {
    while (next_ < below_.size() && below_[next_].firstColumn < firstColumn)
        sink_.rectangle(below_[next_++]);
}

void RectangleMerger::startRow(std::int32_t row) {
    closeBelowUpTo(kRightOfEveryRun);
    below_.clear();
    next_ = 0;
    // Rectangles topped by a row that is not the one just below cannot grow: a row without
    // runs lies between.
    if (row == row_ + 1) {
        std::swap(below_, current_);
    } else {
        for (const PixelRectangle& rectangle : current_)
            sink_.rectangle(rectangle);
        current_.clear();
    }
    row_ = row;
}

}  // namespace plotwick::conversion
