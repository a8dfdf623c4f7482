#pragma once

// The Gerber photoplot program in its current, extended form (RS-274X): format and unit
// statements and the file's attributes in the file itself, and the dark area as filled
// regions bounded by the outlines of the picture's shapes, holes cleared in the regions
// around them. Pixels sit where the RS-274-D form puts them, so the two forms line up.

#include <cstdint>
#include <string_view>

#include "conversion/gerber_job.h"
#include "conversion/x_attributes.h"
#include "platform/core/picture_rows.h"
#include "platform/core/text_file.h"

namespace plotwick::conversion {

// What the extended writer reports about the program it wrote.
struct RegionSummary {
    std::uint64_t contours = 0;  // one per outline
    int statements = 0;          // region statements (G36 ... G37)
};

// Writes the whole program for `job` to `output`, each record followed by CR LF:
//   the attribute records of fileAttributeRecords (the picture after mirroring and the
//   negative, which keep its size);
//   "%FSLAX66Y66*%", "%MOMM*%": millimetres, six decimals, leading zeros left out;
//   "%ADD<aperture>C,<pitch>*%", "D<aperture>*", "G01*": the user's aperture, a circle one
//   pitch across, selected, and linear drawing. The regions draw nothing with it, but
//   readers take a file that defines no aperture for the old form;
//   regionAttributeRecord, where one applies;
//   for each nesting level of the outlines (see traceOutlines), in order: its polarity and
//   region statements with all its contours ("G36*", per contour a move to its first corner
//   and a draw to each next corner, "G37*"), a statement holding at most
//   RegionSpools::kRegionCorners corners or a single contour;
//   "M02*".
// The pixel at column c of row r (1 the bottom row) is the square centred at (c + 1, r + 1)
// pitches, its edges half a pitch away; coordinates are exact (see ExactPitch).
// The pitch, and whether the picture's frame fits the 6.6 format, are checked before
// anything is written. With the job's progress, the sweep of a picture swept along its
// columns (which reads every row first) and writing out the deeper levels after the last row
// report the steps of regionStepsAfterRows after the height, and throw
// ConversionCancelled when asked to stop. Throws what ExactPitch::fromFieldText throws,
// platform::EConvertError when the frame is out of range, and platform::EInOutError when the output
// or a temporary file fails; what was handed to the output before stays.
RegionSummary writeGerberX(platform::TextOutput& output, const GerberJob& job);

// The steps writeGerberX reports to the job's progress after the last row of a picture of
// `width` x `height`: the sweep where it goes along the columns (kColumnSweepSteps), writing
// out the deeper levels, and the last of them once the program is written whole.
inline constexpr std::int32_t kColumnSweepSteps = 1000;
std::int32_t regionStepsAfterRows(std::int32_t width, std::int32_t height);

// The same for a picture held in memory, with the job's other fields as given.
RegionSummary writeGerberX(platform::TextOutput& output, const platform::MonoBitmap& picture,
                           int aperture, std::string_view pitchFieldText,
                           std::string_view pictureName, const XChoices& choices = {},
                           const Provenance& provenance = {});

}  // namespace plotwick::conversion
