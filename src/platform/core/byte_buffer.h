#pragma once

// A block of bytes that a picture keeps: either a vector handed in whole, or memory obtained
// without value-initialisation for bytes that a file read is about to fill. Value-initialising
// tens of megabytes only to overwrite them costs a pass of its own over every page.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace plotwick::platform {

class ByteBuffer {
  public:
    ByteBuffer() = default;

    // Takes the vector's bytes without copying them.
    ByteBuffer(std::vector<std::uint8_t> bytes)  // NOLINT: a vector is a buffer already
        : vector_(std::move(bytes)), size_(vector_.size()) {}

    // `size` bytes of indeterminate value, for the caller to fill before reading them.
    // Throws std::bad_alloc.
    static ByteBuffer uninitialised(std::size_t size) {
        ByteBuffer buffer;
        buffer.raw_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        buffer.size_ = size;
        return buffer;
    }

    ByteBuffer(ByteBuffer&& other) noexcept
        : vector_(std::move(other.vector_)),
          raw_(std::move(other.raw_)),
          size_(std::exchange(other.size_, 0)) {}
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        vector_ = std::move(other.vector_);
        raw_ = std::move(other.raw_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    std::uint8_t* data() { return raw_ ? raw_.get() : vector_.data(); }
    const std::uint8_t* data() const { return raw_ ? raw_.get() : vector_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t* begin() { return data(); }
    std::uint8_t* end() { return data() + size_; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size_; }

    // Forgets the bytes past `size` (a read that ended early); never grows.
    void shrink(std::size_t size) {
        if (size < size_) {
            size_ = size;
            if (!raw_)
                vector_.resize(size);
        }
    }

  private:
    std::vector<std::uint8_t> vector_;
    std::unique_ptr<std::uint8_t[]> raw_;
    std::size_t size_ = 0;
};

}  // namespace plotwick::platform
