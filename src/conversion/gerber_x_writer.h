#pragma once

// The Gerber photoplot program in its current, extended form (RS-274X): format and unit
// statements in the file itself, and the dark area as filled regions, one rectangle each,
// instead of strokes of an aperture defined elsewhere. Pixels sit where the RS-274-D form
// puts them, so the two forms line up.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/picture_rows.h"
#include "platform/core/text_file.h"

namespace plotwick::conversion {

// What the extended writer reports about the program it wrote.
struct RegionSummary {
    std::uint64_t regions = 0;  // one per rectangle of dark pixels
};

// Writes the whole program for `picture` to `output`, each record followed by CR LF:
//   "G04 Plotwick, from <picture name>*" (or "G04 Plotwick*" when the name keeps nothing),
//   "%FSLAX66Y66*%", "%MOMM*%", "%LPD*%": millimetres, six decimals, leading zeros left out;
//   "%ADD<aperture>C,<pitch>*%", "D<aperture>*", "G01*": the user's aperture, a circle one
//   pitch across, selected, and linear drawing. The regions draw nothing with it, but
//   readers take a file that defines no aperture for the old form;
//   per rectangle of dark pixels (rectangleMerger's order) "G36*", a closed contour of its
//   four corners, "G37*";
//   "M02*".
// The pixel at column c of row r (1 the bottom row) is the square centred at (c + 1, r + 1)
// pitches, its edges half a pitch away; coordinates are exact (see ExactPitch). The picture
// name keeps only printable ASCII other than '*' and '%', which would end the comment.
// The pitch is read before anything is written, because the aperture definition needs it.
// Throws what ExactPitch::fromFieldText throws, platform::EConvertError when a coordinate is
// out of the 6.6 range, and platform::EInOutError when the output fails; what was handed to
// the output before stays.
RegionSummary writeGerberX(platform::TextOutput& output, platform::PictureRows& picture,
                           int aperture, std::string_view pitchFieldText,
                           std::string_view pictureName);

// The same for a picture held in memory.
inline RegionSummary writeGerberX(platform::TextOutput& output, const platform::MonoBitmap& picture,
                                  int aperture, std::string_view pitchFieldText,
                                  std::string_view pictureName) {
    platform::MonoBitmapRows rows(picture);
    return writeGerberX(output, rows, aperture, pitchFieldText, pictureName);
}

// `name` with every character dropped that a G04 comment cannot hold: bytes outside
// printable ASCII (0x20..0x7E, so every byte of a multi-byte UTF-8 character), '*' and '%'.
std::string commentSafeName(std::string_view name);

}  // namespace plotwick::conversion
