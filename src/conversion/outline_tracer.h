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
#include <functional>
#include <span>

#include "conversion/dark_rows.h"
#include "conversion/outline_sink.h"

namespace plotwick::conversion {

// What the trace reports.
struct TraceSummary {
    std::uint64_t outlines = 0;
    int deepestLevel = 0;
};

// Where the sweep goes. A picture whose lines would be long and few is swept along its
// columns: held whole, turned a quarter turn (see TurnedPicture), so that what the sweep keeps
// per line grows with the picture's few rows instead of its many columns. Its outlines are the
// same; they reach the sink in another order.
enum class Sweeping {
    chosen,        // along the columns where sweepsAlongColumns says so, else along the rows
    alongRows,     // always along the rows
    alongColumns,  // always along the columns
};

// Whether a picture of this size is swept along its columns when the choice is left to the
// tracer: at least kWideColumns columns and at most kLowRows rows, so that holding it costs
// at most 8 bytes a column, less than the sweep would keep for each.
inline constexpr std::int32_t kWideColumns = std::int32_t(1) << 16;
inline constexpr std::int32_t kLowRows = 64;
bool sweepsAlongColumns(std::int32_t width, std::int32_t height);

// What the outlines waiting for their level and those still open keep in memory by default.
inline constexpr std::size_t kWaitingCornersInMemory = std::size_t(1) << 24;  // 128 MiB
inline constexpr std::size_t kOpenCornersInMemory = std::size_t(1) << 20;     // 12 MiB

// How the trace goes, beyond its defaults.
struct TraceSettings {
    // The outlines waiting keep up to this many corners in memory, the rest in a temporary
    // file in `spoolFolder` (empty: where scratch files go; platform::EInOutError when that
    // fails).
    std::size_t waitingCorners = kWaitingCornersInMemory;
    std::filesystem::path spoolFolder;
    // The outlines still open keep about this many in memory, or twice those near their ends
    // on the sweep line if more; their other corners go to a temporary file there too, and an
    // outline that comes back from it whole goes to the sink in pieces.
    std::size_t openCorners = kOpenCornersInMemory;
    Sweeping sweeping = Sweeping::chosen;
    // Along the columns, the rows are all read before the sweep begins; this is told every
    // kLinesPerReport lines swept how far it is (lines swept, of all), and may throw to end
    // the trace.
    std::function<void(std::int64_t done, std::int64_t total)> linesSwept;
};
inline constexpr std::int64_t kLinesPerReport = 64;

// Traces every row of `rows` and hands every outline to `sink`, in time that grows with the
// pixels and the corners. An outline goes to the sink once its level is certain: at once when
// no open outline may enclose it, else when the area of one colour round it is closed or joins
// the outside of the picture, through pixel edges or through corners where two outlines
// touch; until then it waits, in memory and in the temporary file that `settings` allow.
// Throws what the rows and the sink throw.
TraceSummary traceOutlines(DarkRows& rows, OutlineSink& sink, const TraceSettings& settings = {});

}  // namespace plotwick::conversion
