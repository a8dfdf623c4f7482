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
        if (capacity_ - size_ < bytes)
            reserve(std::max(2 * capacity_, size_ + bytes));
        return data_.get() + size_;
    }
    // Makes the text end at `end`, a pointer into the room last asked for.
    void endAt(const char* end) { size_ = std::size_t(end - data_.get()); }

    void append(std::string_view text) {
        char* out = room(text.size());
        std::memcpy(out, text.data(), text.size());
        endAt(out + text.size());
    }

    std::string_view view() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Keeps the memory: it fills again, and memory once touched is cheap.
    void clear() { size_ = 0; }

  private:
    void reserve(std::size_t capacity) {
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0)
            std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace plotwick::conversion
