#include "conversion/outline_loops.h"

#include <algorithm>
#include <tuple>

namespace plotwick::conversion {

namespace {

bool before(Corner a, Corner b) {
    return std::tie(a.x, a.y) < std::tie(b.x, b.y);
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

void cutAtCorners(std::span<const Corner> loop, std::vector<Corner> twice, LoopPieces& pieces) {
    pieces.corners.clear();
    pieces.starts.clear();
    pieces.clockwise.clear();
    pieces.pieceOfEdge.assign(loop.size(), 0);
    std::sort(twice.begin(), twice.end(), before);
    // Walk the loop keeping the corners of the piece being built on a stack, each with the
    // corner whose edge leads on from it; coming back to a point still on the stack closes
    // the piece that began there.
    struct Entry {
        std::size_t corner;    // in loop
        std::size_t edgeFrom;  // in loop: the corner whose edge to the next leaves this entry
    };
    std::vector<Entry> stack;
    std::vector<std::size_t> onStack(twice.size(), SIZE_MAX);  // per point: its stack place
    const auto emit = [&](std::size_t from) {
        const std::size_t p = pieces.clockwise.size();
        pieces.starts.push_back(pieces.corners.size());
        for (std::size_t k = from; k < stack.size(); ++k) {
            pieces.corners.push_back(loop[stack[k].corner]);
            pieces.pieceOfEdge[stack[k].edgeFrom] = p;
        }
        pieces.clockwise.push_back(
            isClockwise(std::span<const Corner>(pieces.corners).subspan(pieces.starts.back())));
    };
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Corner c = loop[i];
        const auto found = std::lower_bound(twice.begin(), twice.end(), c, before);
        if (found == twice.end() || !(*found == c)) {
            stack.push_back({i, i});
            continue;
        }
        std::size_t& place = onStack[std::size_t(found - twice.begin())];
        if (place == SIZE_MAX) {
            place = stack.size();
            stack.push_back({i, i});
            continue;
        }
        emit(place);
        stack.resize(place + 1);
        stack.back().edgeFrom = i;  // the outer piece goes on from the point's second pass
        place = SIZE_MAX;
    }
    emit(0);
    pieces.starts.push_back(pieces.corners.size());
}

}  // namespace plotwick::conversion
