#pragma once

// Grey rows decoded ahead on a thread of their own, so that decoding the next rows and
// reducing this one share the time rather than add up: on a machine of two cores or more a
// dither then costs little beside decoding the picture. A few rows are held, never more.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/grey_rows.h"

namespace plotwick::conversion {

class ReadAheadRows final : public platform::GreyRows {
  public:
    // Reads `rows` (which must outlive this) on its own thread, at most `depth` rows ahead.
    explicit ReadAheadRows(platform::GreyRows& rows, std::size_t depth = 32);
    // Stops the reading and waits for it.
    ~ReadAheadRows() override;
    ReadAheadRows(const ReadAheadRows&) = delete;
    ReadAheadRows& operator=(const ReadAheadRows&) = delete;

    const platform::PictureFacts& facts() const override { return rows_.facts(); }
    // The next row, as the rows give it; throws, at the row where it happened, what reading
    // the rows threw.
    void nextRowDown(std::span<std::uint8_t> grey) override;
    // Stops the reading, rewinds the rows and reads again from the top.
    void rewind() override;

  private:
    void start();
    void stop();
    void readAll();

    platform::GreyRows& rows_;
    std::size_t width_;
    std::size_t depth_;
    std::vector<std::uint8_t> ring_;  // depth_ rows
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t read_ = 0;   // rows put into the ring so far
    std::int64_t taken_ = 0;  // rows taken out of it
    bool stopping_ = false;
    std::exception_ptr failure_;  // what reading row read_ threw
    std::thread reader_;
};

}  // namespace plotwick::conversion
