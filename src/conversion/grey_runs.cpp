#include "conversion/grey_runs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace plotwick::conversion {

namespace {

// Eight copies of a byte, to compare eight levels at once.
constexpr std::uint64_t kBytes = 0x0101'0101'0101'0101u;

std::uint64_t eightAt(const std::uint8_t* levels) {
    std::uint64_t word;
    std::memcpy(&word, levels, sizeof word);
    return word;
}

// The end of the run of `level` that starts at `from`: eight levels at a time through the
// long runs a drawing is made of.
std::size_t runEnd(std::span<const std::uint8_t> grey, std::size_t from, std::uint8_t level) {
    const std::uint64_t same = kBytes * level;
    std::size_t x = from;
    while (x + 8 <= grey.size() && eightAt(grey.data() + x) == same)
        x += 8;
    while (x < grey.size() && grey[x] == level)
        ++x;
    return x;
}

}  // namespace

GreyRuns::GreyRuns(platform::PictureFacts facts, std::size_t budgetBytes)
    : facts_(std::move(facts)), budget_(budgetBytes) {}

void GreyRuns::drop() {
    kept_ = false;
    std::vector<std::uint8_t>().swap(runs_);
}

void GreyRuns::keepRow(std::span<const std::uint8_t> grey,
                       std::span<std::uint64_t, 256> histogram) {
    if (!kept_) {
        // Counted as a plain histogram is: four tables in turn, so that a run of equal levels
        // does not make every increment wait for the one before.
        std::array<std::array<std::uint64_t, 256>, 4> partial{};
        std::size_t x = 0;
        for (; x + 4 <= grey.size(); x += 4) {
            ++partial[0][grey[x]];
            ++partial[1][grey[x + 1]];
            ++partial[2][grey[x + 2]];
            ++partial[3][grey[x + 3]];
        }
        for (; x < grey.size(); ++x)
            ++partial[0][grey[x]];
        for (const auto& part : partial) {
            for (std::size_t level = 0; level < 256; ++level)
                histogram[level] += part[level];
        }
        return;
    }
    for (std::size_t x = 0; x < grey.size();) {
        const std::uint8_t level = grey[x];
        const std::size_t end = runEnd(grey, x, level);
        std::uint64_t length = end - x;
        histogram[level] += length;
        x = end;
        runs_.push_back(level);
        for (; length >= 0x80; length >>= 7)
            runs_.push_back(std::uint8_t(length | 0x80));
        runs_.push_back(std::uint8_t(length));
        if (runs_.size() > budget_) {
            drop();
            // The rest of the row is counted the plain way.
            keepRow(grey.subspan(x), histogram);
            return;
        }
    }
}

void GreyRuns::nextRowDown(std::span<std::uint8_t> grey) {
    if (!kept_)
        throw std::logic_error("GreyRuns: the rows were not kept");
    const std::size_t width = std::size_t(std::max(facts_.width, 0));
    for (std::size_t x = 0; x < width;) {
        const std::uint8_t level = runs_.at(readAt_++);
        std::uint64_t length = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t group = runs_.at(readAt_++);
            length |= std::uint64_t(group & 0x7F) << shift;
            if ((group & 0x80) == 0)
                break;
        }
        const std::size_t n = std::size_t(std::min<std::uint64_t>(length, width - x));
        std::memset(grey.data() + x, level, n);
        x += n;
    }
}

}  // namespace plotwick::conversion
