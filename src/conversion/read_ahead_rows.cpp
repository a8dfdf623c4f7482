#include "conversion/read_ahead_rows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace plotwick::conversion {

ReadAheadRows::ReadAheadRows(platform::GreyRows& rows, std::size_t depth)
    : rows_(rows),
      width_(std::size_t(std::max(rows.facts().width, 0))),
      depth_(std::max<std::size_t>(depth, 1)),
      ring_(width_ * depth_) {
    start();
}

ReadAheadRows::~ReadAheadRows() {
    stop();
}

void ReadAheadRows::start() {
    read_ = taken_ = 0;
    stopping_ = false;
    failure_ = nullptr;
    reader_ = std::thread([this] { readAll(); });
}

void ReadAheadRows::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (reader_.joinable())
        reader_.join();
}

// The reading thread: each row into the next free slot of the ring, until the last row, a
// failure, or a stop.
void ReadAheadRows::readAll() {
    const std::int64_t height = std::max(rows_.facts().height, 0);
    for (std::int64_t y = 0; y < height; ++y) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || read_ - taken_ < std::int64_t(depth_); });
            if (stopping_)
                return;
        }
        // The slot is this thread's alone until read_ counts it.
        std::uint8_t* slot = ring_.data() + std::size_t(y % std::int64_t(depth_)) * width_;
        try {
            rows_.nextRowDown(std::span(slot, width_));
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            ++read_;
        }
        changed_.notify_all();
    }
}

void ReadAheadRows::nextRowDown(std::span<std::uint8_t> grey) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return read_ > taken_ || failure_; });
    if (read_ == taken_)
        std::rethrow_exception(failure_);
    const std::uint8_t* slot = ring_.data() + std::size_t(taken_ % std::int64_t(depth_)) * width_;
    lock.unlock();
    std::memcpy(grey.data(), slot, width_);
    lock.lock();
    ++taken_;
    lock.unlock();
    changed_.notify_all();
}

void ReadAheadRows::rewind() {
    stop();
    rows_.rewind();
    start();
}

}  // namespace plotwick::conversion
