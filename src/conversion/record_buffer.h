#pragma once

// Gathers the records of an output file and hands them to the output in large chunks, so
// that a picture with millions of records costs millions of copies into one block, not
// millions of calls to the output, and the file is never held whole in memory.

#include <cstddef>
#include <string_view>

#include "conversion/text_block.h"
#include "platform/core/text_file.h"

namespace plotwick::conversion {

class RecordBuffer {
  public:
    // Chunks of about `chunkBytes`; a chunk may exceed it by the records written since the
    // last flushIfFull().
    explicit RecordBuffer(platform::TextOutput& output, std::size_t chunkBytes = 64 * 1024)
        : output_(output), chunkBytes_(chunkBytes), pending_(chunkBytes + kRoomBelowChunk) {}

    // While the pending text is shorter than a chunk, as after flushIfFull(), at least this
    // many bytes are free after it (TextBlock::uncheckedEnd).
    static constexpr std::size_t kRoomBelowChunk = 256;

    // Where records are written.
    TextBlock& pending() { return pending_; }

    // Hands the pending text to the output once a chunk is full. Throws what the output
    // throws (platform::EInOutError).
    void flushIfFull() {
        if (pending_.size() >= chunkBytes_)
            flush();
    }

    // Hands the pending text and then `text` to the output, without copying `text` into the
    // buffer: for large pieces already gathered elsewhere. Throws what the output throws.
    void writeThrough(std::string_view text) {
        flush();
        if (!text.empty())
            output_.write(text);
    }

    // Hands all the pending text to the output. Throws what the output throws.
    void flush() {
        if (pending_.empty())
            return;
        output_.write(pending_.view());
        pending_.clear();
    }

  private:
    platform::TextOutput& output_;
    std::size_t chunkBytes_;
    TextBlock pending_;
};

}  // namespace plotwick::conversion
