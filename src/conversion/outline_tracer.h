#pragma once

// The outlines of a one-bit picture's dark area, found in one pass over its rows from the
// bottom up: every boundary between a dark pixel and a white one (or the outside of the
// picture) lies on exactly one outline, and each outline is a simple closed loop of
// axis-parallel edges with a corner only where it turns. Dark pixels that meet only at a
// corner do not join there, and no outline passes a point twice: where one shape touches
// itself at a corner its boundary is cut there into loops that only touch.
//
// Each outline gets a nesting level: filling the outlines of level 1 dark, then clearing those
// of level 2, filling those of level 3 and so on gives the picture. Odd levels have dark
// inside, even levels white; an outline inside another always has a higher level.

#include <cstdint>
#include <span>

#include "conversion/dark_rows.h"

namespace plotwick::conversion {

// A corner of an outline on the lattice of pixel edges: x is the left edge of column x
// (0 .. width), y the bottom edge of row y + 1 counted from the bottom (0 .. height).
struct Corner {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Corner&, const Corner&) = default;
};

// Where the outlines go, each once it is final. An exception thrown here ends the trace.
class OutlineSink {
  public:
    virtual ~OutlineSink() = default;
    // `corners` in order around the outline, at least four; the edge from the last corner
    // back to the first closes it. Valid only during the call.
    virtual void outline(int level, std::span<const Corner> corners) = 0;
};

// What the trace reports.
struct TraceSummary {
    std::uint64_t outlines = 0;
    int deepestLevel = 0;
};

// Traces every row of `rows` and hands every outline to `sink`. Memory grows with the width
// and with the corners of the outlines still open at one time, not with the picture; an
// outline closed while two outlines that touch at a corner are both still open waits in
// memory until one of them closes, because only then is its level certain. Throws what the
// rows and the sink throw.
TraceSummary traceOutlines(DarkRows& rows, OutlineSink& sink);

}  // namespace plotwick::conversion
