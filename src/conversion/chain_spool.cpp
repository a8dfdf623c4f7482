#include "conversion/chain_spool.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "conversion/reused_slots.h"
#include "conversion/spool_file.h"

namespace plotwick::conversion {

namespace {

// Corners gathered before they go to the file in one write.
constexpr std::size_t kPendingCorners = std::size_t(1) << 16;

}  // namespace

ChainSpool::ChainSpool(std::filesystem::path folder) : folder_(std::move(folder)) {}

ChainSpool::~ChainSpool() = default;

std::uint32_t ChainSpool::put(std::span<const Corner> corners) {
    const std::uint32_t stretch = takeSlot(free_, stretches_);
    stretches_[stretch] = {written_ + pending_.size(), corners.size()};
    pending_.insert(pending_.end(), corners.begin(), corners.end());
    if (pending_.size() >= kPendingCorners)
        flush();
    return stretch;
}

void ChainSpool::flush() {
    if (pending_.empty())
        return;
    if (!file_)
        file_ = makeSpool(folder_);
    file_->append(std::string_view(reinterpret_cast<const char*>(pending_.data()),
                                   pending_.size() * sizeof(Corner)));
    written_ += pending_.size();
    pending_.clear();
}

void ChainSpool::read(std::uint32_t stretch, bool backwards, std::size_t from,
                      std::span<Corner> into) {
    flush();
    const Stretch& s = stretches_[stretch];
    const std::uint64_t first =
        s.offset + (backwards ? s.count - from - into.size() : std::uint64_t(from));
    file_->readInto(first * sizeof(Corner),
                    std::span<char>(reinterpret_cast<char*>(into.data()), into.size_bytes()));
    if (backwards)
        std::reverse(into.begin(), into.end());
}

}  // namespace plotwick::conversion
