#pragma once

// Record text gathered in one block of memory that the writers store into directly: room for
// a few records is asked for once, the records are copied in, and the end is moved past them,
// so a coordinate costs a copy and not a string's append. The block grows by doubling and is
// never cleared first, since every byte of it is written before it is read.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace plotwick::conversion {

class TextBlock {
  public:
    TextBlock() = default;
    explicit TextBlock(std::size_t capacity) { reserve(capacity); }

    // The end of the text, with at least `bytes` writable bytes after it. Pointers from an
    // earlier call are invalid after it.
    char* room(std::size_t bytes) {
        if (std::size_t(limit_ - end_) < bytes)
            reserve(std::max(2 * capacity(), size() + bytes));
        return end_;
    }
    // The end of the text, unchecked: for a caller that knows how much room follows it.
    char* uncheckedEnd() { return end_; }
    // Makes the text end at `end`, a pointer into the room last asked for.
    void endAt(char* end) { end_ = end; }

    void append(std::string_view text) {
        char* out = room(text.size());
        std::memcpy(out, text.data(), text.size());
        endAt(out + text.size());
    }

    std::string_view view() const { return {data_.get(), size()}; }
    std::size_t size() const { return std::size_t(end_ - data_.get()); }
    bool empty() const { return end_ == data_.get(); }
    // Keeps the memory: it fills again, and memory once touched is cheap.
    void clear() { end_ = data_.get(); }

  private:
    std::size_t capacity() const { return std::size_t(limit_ - data_.get()); }

    void reserve(std::size_t capacity) {
        const std::size_t kept = size();
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (kept > 0)
            std::memcpy(grown.get(), data_.get(), kept);
        data_ = std::move(grown);
        end_ = data_.get() + kept;
        limit_ = data_.get() + capacity;
    }

    std::unique_ptr<char[]> data_;
    char* end_ = nullptr;
    char* limit_ = nullptr;
};

}  // namespace plotwick::conversion
