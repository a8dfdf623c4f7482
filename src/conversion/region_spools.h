#pragma once

// The regions of the RS-274X file grouped by nesting level. The tracer finds outlines in the
// order they close, but the file must give all those of one level together, each level after
// the ones it lies in: level 1 (dark) goes straight to the output, the deeper levels wait in
// memory and, once they outgrow it, in an unnamed temporary file, until finish() writes them
// after it. Levels that nothing of the other polarity separates share one region statement.
// A region statement holds at most kRegionCorners corners, or one contour if that alone has
// more: a level with more goes on in further statements of its polarity, since readers that
// turn a region into one path of a drawing refuse paths beyond a few megabytes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "conversion/edge_coordinates.h"
#include "conversion/exact_pitch.h"
#include "conversion/outline_sink.h"
#include "conversion/record_buffer.h"
#include "conversion/text_block.h"
#include "conversion/x_choices.h"
#include "platform/core/temporary_file.h"

namespace plotwick::conversion {

class ContourRecords;

class RegionSpools final : public OutlineSink {
  public:
    static constexpr std::size_t kRegionCorners = 2000;

    // Deeper levels keep up to `memoryBytes` of text in memory before they go to a
    // temporary file in `spoolFolder` (empty: where scratch files go).
    RegionSpools(RecordBuffer& output, const ExactPitch& pitch,
                 std::size_t memoryBytes = std::size_t(1) << 20,
                 std::filesystem::path spoolFolder = {});

    // Moves every coordinate written after it by `shift` nanometres, which places the frame
    // elsewhere on the board; no shift, the pixels stand where the RS-274-D form puts them.
    void shiftFrame(BoardPoint shift) { coordinates_ = EdgeCoordinates(pitch_, shift); }

    // Adds the contour of `corners` to its level: a move to the first corner, then a draw to
    // each next one and back to the first, each giving only the coordinate that changes.
    // Throws what the output or the temporary file throws.
    void outline(int level, std::span<const Corner> corners) override;
    // The same for an outline whose corners come in pieces, which are written as they come.
    void outlineInPieces(int level, std::size_t count, OutlinePieces& pieces) override;

    // Told, while finish() writes out, the bytes written of all that waited; may throw to stop.
    using Written = std::function<void(std::uint64_t done, std::uint64_t total)>;

    // Writes the levels that waited, each in region statements after its polarity ("%LPD*%"
    // for odd levels, "%LPC*%" for even ones), and ends the last statement, telling `written`
    // before each block it copies and once at the end. Returns the number of region
    // statements written.
    int finish(const Written& written = {});

  private:
    struct Level {
        TextBlock text;  // what has not gone to the temporary file
        std::vector<std::pair<std::uint64_t, std::uint64_t>> spilled;  // offset, length
        std::size_t regionCorners = 0;  // in the level's last region statement
    };

    void add(int level, std::size_t corners, ContourRecords& contour);
    // Ends the region statement in `out` and begins another when `corners` more would take
    // it past kRegionCorners.
    bool splitRegion(TextBlock& out, std::size_t& regionCorners, std::size_t corners);
    void spill();
    void openStatement(bool dark);
    void closeStatement();

    RecordBuffer& output_;
    const ExactPitch& pitch_;
    EdgeCoordinates coordinates_;
    std::size_t memoryBytes_;
    std::filesystem::path spoolFolder_;
    std::size_t waitingBytes_ = 0;
    std::vector<Level> levels_;  // index 0 stands for level 2
    std::unique_ptr<platform::TemporaryFile> spool_;
    std::size_t outputRegionCorners_ = 0;  // in the statement open in the output
    bool statementOpen_ = false;
    bool statementDark_ = false;
    int statements_ = 0;
};

}  // namespace plotwick::conversion
