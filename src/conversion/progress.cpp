#include "conversion/progress.h"

#include <algorithm>

namespace plotwick::conversion {

std::span<const std::uint8_t> ProgressRows::nextRowUp() {
    if (!progress_.rowsRead(done_, rows_.height() + stepsAfter_))
        throw ConversionCancelled();
    const std::span<const std::uint8_t> row = rows_.nextRowUp();
    ++done_;
    return row;
}

void ProgressGreyRows::nextRowDown(std::span<std::uint8_t> grey) {
    if (!progress_.rowsRead(done_, rows_.facts().height))
        throw ConversionCancelled();
    rows_.nextRowDown(grey);
    ++done_;
}

void ProgressGreyRows::rewind() {
    rows_.rewind();
    done_ = 0;
}

ProgressPace::Step ProgressPace::at(Clock::time_point now) {
    if (!shown_ && now - start_ >= delay_) {
        shown_ = true;
        last_ = now;
        return Step::show;
    }
    if (now - last_ < interval_)
        return Step::wait;
    last_ = now;
    return Step::refresh;
}

int percentOf(std::int64_t done, std::int64_t total) {
    if (total <= 0)
        return 0;
    return int(std::clamp<std::int64_t>(done, 0, total) * 100 / total);
}

}  // namespace plotwick::conversion
