#pragma once

// How a long conversion tells the one who waits for it how far it is, and how it is asked to
// stop: the rows of its picture are read through ProgressRows, which reports every row to a
// ConversionProgress and ends the conversion with ConversionCancelled once asked to. The
// conversion itself stays on the caller's thread; whoever watches it does its own work
// (repainting a window, a line on a terminal) from inside rowsRead(), as often as
// ProgressPace says it is due.

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <span>

#include "platform/core/grey_rows.h"
#include "platform/core/picture_rows.h"

namespace plotwick::conversion {

// Ends a conversion that was asked to stop. It is no error, so it is deliberately not a
// platform::Exception: whatever reports errors to the user never takes it for one. The
// output is discarded as for any exception (an existing file stays as it was).
class ConversionCancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "the conversion was cancelled"; }
};

// Told how far a conversion is.
class ConversionProgress {
  public:
    virtual ~ConversionProgress() = default;
    // Called with the steps done so far and the steps of the whole conversion: before each
    // row is read (the rows read so far), and where a form writes out after the last row what
    // waited, as that goes on, `done` reaching `rows` once the output is written whole.
    // Returns false to ask the conversion to stop; it then stops at once. An exception thrown
    // here ends the conversion as well and propagates.
    virtual bool rowsRead(std::int32_t done, std::int32_t rows) = 0;
};

// The rows of `rows`, reporting to `progress` as they are read, out of the picture's height
// and `stepsAfter` more. Both must outlive this.
class ProgressRows final : public platform::PictureRows {
  public:
    ProgressRows(platform::PictureRows& rows, ConversionProgress& progress,
                 std::int32_t stepsAfter = 0)
        : rows_(rows), progress_(progress), stepsAfter_(stepsAfter) {}

    std::int32_t width() const override { return rows_.width(); }
    std::int32_t height() const override { return rows_.height(); }
    const std::array<platform::Colour, 2>& palette() const override { return rows_.palette(); }

    // Asks `progress` first: throws ConversionCancelled when it says stop, and reads
    // nothing then; otherwise the next row of `rows`.
    std::span<const std::uint8_t> nextRowUp() override;

  private:
    platform::PictureRows& rows_;
    ConversionProgress& progress_;
    std::int32_t stepsAfter_;
    std::int32_t done_ = 0;
};

// The grey rows of `rows`, reporting to `progress` as they are read, out of the picture's
// height: the window reads a picture it opens through it. Both must outlive this.
class ProgressGreyRows final : public platform::GreyRows {
  public:
    ProgressGreyRows(platform::GreyRows& rows, ConversionProgress& progress)
        : rows_(rows), progress_(progress) {}

    const platform::PictureFacts& facts() const override { return rows_.facts(); }
    // Asks `progress` first: throws ConversionCancelled when it says stop, and reads
    // nothing then; otherwise the next row of `rows`.
    void nextRowDown(std::span<std::uint8_t> grey) override;
    // Back to the top; the rows count again from 0.
    void rewind() override;

  private:
    platform::GreyRows& rows_;
    ConversionProgress& progress_;
    std::int32_t done_ = 0;
};

// When a watcher of a conversion should show itself and when it should look again, from the
// time each step is told. A conversion that ends within `delay` shows nothing; once the delay
// is over the display comes up, and every `interval` since the start or the last look is a
// time to look again (to repaint, to update the display once it is up), so that a step per
// row costs no more than a look at the clock.
class ProgressPace {
  public:
    using Clock = std::chrono::steady_clock;

    enum class Step {
        wait,     // nothing to do yet
        show,     // the delay is over: bring the display up (given once)
        refresh,  // an interval has passed since the start or the last show or refresh
    };

    // `start` is when the conversion began.
    ProgressPace(Clock::duration delay, Clock::duration interval, Clock::time_point start)
        : delay_(delay), interval_(interval), start_(start), last_(start) {}

    // What to do at `now`, which must not go back in time. A delay of zero or less shows at
    // the first step.
    Step at(Clock::time_point now);

    // Whether show has been given.
    bool shown() const { return shown_; }

  private:
    Clock::duration delay_;
    Clock::duration interval_;
    Clock::time_point start_;
    Clock::time_point last_;
    bool shown_ = false;
};

// The whole percentage of `done` out of `total`, 0 to 100; 0 when total is 0 or less.
int percentOf(std::int64_t done, std::int64_t total);

}  // namespace plotwick::conversion
