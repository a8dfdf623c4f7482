#pragma once

// The outlines of a one-bit picture's dark area, found in one pass over its rows from the
// bottom up: every boundary between a dark pixel and a white one (or the outside of the
// picture) lies on exactly one outline, and each outline is a simple closed loop of
// axis-parallel edges with a corner only where it turns. Dark pixels that meet only at a
// corner do not join there, and no outline passes a point twice: where one shape touches
// itself at a corner its boundary is cut there into loops that only touch.
//
// Each outline gets its nesting level: 1 for an outline inside no other, one more than the
// outline round it otherwise. Filling the outlines of level 1 dark, then clearing those of
// level 2, filling those of level 3 and so on gives the picture. Odd levels have dark inside,
// even levels white.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "conversion/dark_rows.h"
#include "conversion/outline_sink.h"

namespace plotwick::conversion {

// What the trace reports.
struct TraceSummary {
    std::uint64_t outlines = 0;
    int deepestLevel = 0;
};

// Traces every row of `rows` and hands every outline to `sink`, in time that grows with the
// pixels and the corners. An outline goes to the sink once its level is certain: at once when
// no open outline may enclose it, else when the area of one colour round it is closed or joins
// the outside of the picture, through pixel edges or through corners where two outlines
// touch; until then it waits in memory. Throws what the rows and the sink throw.
// The outlines waiting keep up to `waitingCorners` corners in memory, the rest in a temporary
// file in `spoolFolder` (empty: where scratch files go; platform::EInOutError when that fails).
// The outlines still open keep about `openCorners` in memory, or twice those near their ends
// on the sweep line if more; their other corners go to a temporary file there too, and an
// outline that comes back from it whole goes to the sink in pieces.
inline constexpr std::size_t kWaitingCornersInMemory = std::size_t(1) << 24;  // 128 MiB
inline constexpr std::size_t kOpenCornersInMemory = std::size_t(1) << 20;     // 12 MiB
TraceSummary traceOutlines(DarkRows& rows, OutlineSink& sink,
                           std::size_t waitingCorners = kWaitingCornersInMemory,
                           const std::filesystem::path& spoolFolder = {},
                           std::size_t openCorners = kOpenCornersInMemory);

}  // namespace plotwick::conversion
