#pragma once

// Stretches of corners of outlines still open, kept in a temporary file instead of memory.
// An outline can stay open from the bottom row to the top and gather millions of corners on
// the way; only those near its ends on the sweep line are still worked on, the rest wait
// until it closes and are then read once, in one direction or the other.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "conversion/outline_sink.h"
#include "platform/core/temporary_file.h"

namespace plotwick::conversion {

class ChainSpool {
  public:
    // The temporary file is made in `folder` (empty: where scratch files go) when first needed.
    explicit ChainSpool(std::filesystem::path folder);
    ~ChainSpool();

    // Keeps `corners` as a stretch of their own and returns its name. Throws what the file
    // throws.
    std::uint32_t put(std::span<const Corner> corners);

    // Writes what put() has gathered so far to the file. Throws what the file throws.
    void flush();

    std::size_t size(std::uint32_t stretch) const { return stretches_[stretch].count; }

    // Fills `into` with the corners of `stretch` from the `from`th on, counted in the order
    // they were put or, `backwards`, from its last corner to its first.
    void read(std::uint32_t stretch, bool backwards, std::size_t from, std::span<Corner> into);

    // The stretch has been read: its name may be used again.
    void drop(std::uint32_t stretch) { free_.push_back(stretch); }

  private:
    struct Stretch {
        std::uint64_t offset = 0;  // in corners from the start of the file
        std::size_t count = 0;
    };
    std::filesystem::path folder_;
    std::unique_ptr<platform::TemporaryFile> file_;
    std::uint64_t written_ = 0;    // corners in the file
    std::vector<Corner> pending_;  // put, not yet in the file
    std::vector<Stretch> stretches_;
    std::vector<std::uint32_t> free_;
};

}  // namespace plotwick::conversion
