#pragma once

// Outlines whose level is not yet certain. Where a shape touches itself at a corner below
// the place an outline closes, the shape's boundary may later turn out to pass that corner
// twice; it is then cut there, and the loop cut off encloses outlines that closed meanwhile,
// which must then be drawn after it: two levels deeper than they seemed. Such outlines wait
// here until no corner of that kind is open.

#include <cstdint>
#include <span>
#include <vector>

#include "conversion/outline_tracer.h"

namespace plotwick::conversion {

class HeldOutlines {
  public:
    bool empty() const { return held_.empty(); }

    // Keeps `corners` at `level`; `inside` is the lower left corner of a pixel inside the
    // outline, `closedAt` where in the trace it closed (see traceOrder).
    void hold(int level, std::span<const Corner> corners, Corner inside, std::uint64_t closedAt);

    // Moves two levels deeper every outline held that lies inside `loop` and closed after
    // `since`.
    void deepenInside(std::span<const Corner> loop, std::uint64_t since);

    // Hands every outline held to `sink` and forgets them. Returns the deepest level handed.
    int release(OutlineSink& sink);

  private:
    struct Held {
        int level;
        Corner inside;
        std::uint64_t closedAt;
        std::size_t first;  // in corners_
        std::size_t count;
    };
    std::vector<Held> held_;
    std::vector<Corner> corners_;
};

// A place in the trace: the line y is swept before y + 1, and within a line x before x + 1.
inline std::uint64_t traceOrder(Corner c) {
    return std::uint64_t(std::uint32_t(c.y)) << 32 | std::uint32_t(c.x);
}

}  // namespace plotwick::conversion
