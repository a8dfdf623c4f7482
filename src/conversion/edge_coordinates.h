#pragma once

// The coordinate texts of the RS-274X form's outlines: column x's left edge and row y's
// bottom edge on the lattice of pixel edges, exact (see ExactPitch) and moved by the frame's
// shift, each made once per conversion in a table of its axis and copied from then on.
// Column c spans c + 1/2 to c + 3/2 pitches and the bottom row's bottom edge is at 3/2
// pitches, where the RS-274-D form's strokes put the pixels.

#include <cstddef>
#include <cstdint>

#include "conversion/exact_pitch.h"
#include "conversion/slot_table.h"
#include "conversion/x_choices.h"

namespace plotwick::conversion {

class EdgeCoordinates {
  public:
    // Every coordinate moved by `shift` nanometres; `pitch` must outlive this.
    EdgeCoordinates(const ExactPitch& pitch, BoardPoint shift)
        : columns_(EdgeRule{&pitch, 1, shift.x}), rows_(EdgeRule{&pitch, 3, shift.y}) {}

    // Write the text of the edge at `out`, which has room for kSlotRoom bytes, and return its end.
    // Throw what ExactPitch::writeShiftedCoordinate throws when it lies beyond the format.
    char* writeX(char* out, std::int32_t x) { return columns_.write(out, std::size_t(x)); }
    char* writeY(char* out, std::int32_t y) { return rows_.write(out, std::size_t(y)); }

  private:
    // Edge `index` of an axis is the odd number of half pitches firstHalfSteps + 2 index.
    struct EdgeRule {
        const ExactPitch* pitch;
        std::uint64_t firstHalfSteps;
        std::int64_t shift;
        char* operator()(char* out, std::size_t index) const {
            return pitch->writeShiftedCoordinate(out, firstHalfSteps + 2 * std::uint64_t(index),
                                                 shift);
        }
    };
    static_assert(kLongestNanometreText < kSlotRoom);

    SlotTable<EdgeRule> columns_;
    SlotTable<EdgeRule> rows_;
};

}  // namespace plotwick::conversion
