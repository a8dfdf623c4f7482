#pragma once

// A picture's grey levels kept as runs of equal levels, within a budget of memory: what the
// automatic threshold keeps of its first pass so that the second need not decode the file
// again. Drawings, logos and scans of them are mostly long runs and fit many times over; a
// photo does not, and is read again instead.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/grey_rows.h"

namespace plotwick::conversion {

class GreyRuns final : public platform::GreyRows {
  public:
    // Keeps at most `budgetBytes` bytes of runs for a picture of `facts`.
    GreyRuns(platform::PictureFacts facts, std::size_t budgetBytes);

    // Keeps `grey`, the next row (facts().width levels), and adds its levels to `histogram`
    // (256 counts). Once the runs outgrow the budget they are dropped and nothing more is
    // kept (kept() turns false), but the levels are still counted.
    void keepRow(std::span<const std::uint8_t> grey, std::span<std::uint64_t, 256> histogram);
    // Whether every row given so far is kept.
    bool kept() const { return kept_; }

    // The rows kept, from the top: requires kept().
    const platform::PictureFacts& facts() const override { return facts_; }
    void nextRowDown(std::span<std::uint8_t> grey) override;
    void rewind() override { readAt_ = 0; }

  private:
    void drop();

    platform::PictureFacts facts_;
    std::size_t budget_;
    bool kept_ = true;
    // Each run as its level, then its length in 7-bit groups, the lowest first, the high bit
    // set on every group but the last.
    std::vector<std::uint8_t> runs_;
    std::size_t readAt_ = 0;
};

}  // namespace plotwick::conversion
