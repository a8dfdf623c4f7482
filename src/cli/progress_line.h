#pragma once

// The converter's progress line: while a conversion runs longer than a delay, one line on the
// terminal that says how much of the picture has been read, rewritten in place ("\r") as the
// share grows, and wiped when the conversion ends, whichever way it ends, so that what the
// converter prints after it starts on a clean line.

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "conversion/progress.h"

namespace plotwick::cli {

class ProgressLine final : public conversion::ConversionProgress {
  public:
    using Clock = conversion::ProgressPace::Clock;

    // Writes to `terminal` once `delay` has passed since now, at most once per interval of a
    // tenth of a second, and only when the share has changed. `now` tells the time.
    ProgressLine(std::ostream& terminal, Clock::duration delay,
                 std::function<Clock::time_point()> now = Clock::now);
    // Wipes the line if it was shown.
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Never asks the conversion to stop.
    bool rowsRead(std::int32_t done, std::int32_t rows) override;

  private:
    std::ostream& terminal_;
    std::function<Clock::time_point()> now_;
    conversion::ProgressPace pace_;
    std::string shown_;  // the text on the line now; empty before the first
};

}  // namespace plotwick::cli
