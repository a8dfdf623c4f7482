#include "conversion/held_outlines.h"

#include <algorithm>

#include "conversion/outline_loops.h"

namespace plotwick::conversion {

void HeldOutlines::hold(int level, std::span<const Corner> corners, Corner inside,
                        std::uint64_t closedAt) {
    held_.push_back({level, inside, closedAt, corners_.size(), corners.size()});
    corners_.insert(corners_.end(), corners.begin(), corners.end());
}

void HeldOutlines::deepenInside(std::span<const Corner> loop, std::uint64_t since) {
    for (Held& held : held_) {
        if (held.closedAt > since && containsPixel(loop, held.inside))
            held.level += 2;
    }
}

int HeldOutlines::release(OutlineSink& sink) {
    int deepest = 0;
    for (const Held& held : held_) {
        sink.outline(held.level, std::span<const Corner>(corners_).subspan(held.first, held.count));
        deepest = std::max(deepest, held.level);
    }
    held_.clear();
    corners_.clear();
    return deepest;
}

}  // namespace plotwick::conversion
