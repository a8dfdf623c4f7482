#pragma once

// What the outline tracer hands on: corners of outlines on the lattice of pixel edges, and
// the sink that takes each outline once its nesting level is certain.

#include <cstddef>
#include <cstdint>
#include <span>

namespace plotwick::conversion {

// A corner of an outline on the lattice of pixel edges: x is the left edge of column x
// (0 .. width), y the bottom edge of row y + 1 counted from the bottom (0 .. height).
struct Corner {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Corner&, const Corner&) = default;
};

// The corners of an outline too long to hold whole, given a piece at a time in order.
class OutlinePieces {
  public:
    virtual ~OutlinePieces() = default;
    // The next corners, empty once all have come. Valid until the next call.
    virtual std::span<const Corner> next() = 0;
};

// Where the outlines go, each once it is final. An exception thrown here ends the trace.
class OutlineSink {
  public:
    virtual ~OutlineSink() = default;
    // `corners` in order around the outline, at least four; the edge from the last corner
    // back to the first closes it. Valid only during the call.
    virtual void outline(int level, std::span<const Corner> corners) = 0;
    // The same for an outline of `count` corners that come from `pieces`. A sink that can
    // take them as they come overrides this; by default they are gathered and handed whole.
    virtual void outlineInPieces(int level, std::size_t count, OutlinePieces& pieces);
};

}  // namespace plotwick::conversion
