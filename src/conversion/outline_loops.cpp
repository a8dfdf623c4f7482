#include "conversion/outline_loops.h"

#include <algorithm>
#include <unordered_map>

namespace plotwick::conversion {

namespace {

std::uint64_t keyOf(Corner c) {
    return std::uint64_t(std::uint32_t(c.x)) << 32 | std::uint32_t(c.y);
}

}  // namespace

bool isClockwise(std::span<const Corner> loop) {
    // At the leftmost of its lowest corners the loop turns between an edge to the right and
    // an edge upwards; which of the two it takes first tells.
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < loop.size(); ++i) {
        const Corner c = loop[i];
        if (c.y < loop[lowest].y || (c.y == loop[lowest].y && c.x < loop[lowest].x))
            lowest = i;
    }
    const Corner next = loop[(lowest + 1) % loop.size()];
    return next.y != loop[lowest].y;  // up first, then back along the bottom: clockwise
}

bool containsPixel(std::span<const Corner> loop, Corner pixel) {
    // A ray from the pixel's centre to the right crosses the vertical edges that lie right of
    // the centre and span its height; an odd number of them puts it inside.
    bool inside = false;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Corner a = loop[i];
        const Corner b = loop[(i + 1) % loop.size()];
        if (a.x != b.x || a.x <= pixel.x)
            continue;
        const std::int32_t low = std::min(a.y, b.y);
        const std::int32_t high = std::max(a.y, b.y);
        if (low <= pixel.y && pixel.y < high)
            inside = !inside;
    }
    return inside;
}

void cutAtRepeatedCorners(std::span<const Corner> loop, LoopPieces& pieces) {
    pieces.corners.clear();
    pieces.starts.clear();
    // Walk the loop keeping the corners of the piece being built on a stack; coming back to a
    // corner still on it closes the piece that began there.
    std::vector<Corner> stack;
    std::unordered_map<std::uint64_t, std::size_t> onStack;  // corner -> its place on the stack
    stack.reserve(loop.size());
    for (const Corner c : loop) {
        const auto found = onStack.find(keyOf(c));
        if (found == onStack.end()) {
            onStack.emplace(keyOf(c), stack.size());
            stack.push_back(c);
            continue;
        }
        const std::size_t first = found->second;
        pieces.starts.push_back(pieces.corners.size());
        pieces.corners.insert(pieces.corners.end(), stack.begin() + std::ptrdiff_t(first),
                              stack.end());
        for (std::size_t i = first + 1; i < stack.size(); ++i)
            onStack.erase(keyOf(stack[i]));
        stack.resize(first + 1);
    }
    pieces.starts.push_back(pieces.corners.size());
    pieces.corners.insert(pieces.corners.end(), stack.begin(), stack.end());
    pieces.starts.push_back(pieces.corners.size());
}

}  // namespace plotwick::conversion
