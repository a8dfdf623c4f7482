#pragma once

// The Gerber photoplot program in its RS-274-D form: no format statement and no aperture
// definitions, millimetres, absolute coordinates, and one straight stroke of a single
// aperture for every run of dark pixels. Coordinates are micrometres, three implied decimals.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/picture_rows.h"
#include "platform/core/text_file.h"

namespace plotwick::conversion {

// The longest output name the writer accepts, counted in characters (code points).
inline constexpr std::size_t kMaxFileNameLength = 259;

// Writes the whole program for `picture` to `output`, each record followed by CR LF:
//   the header  "G71*G90*D<aperture>*G01*";
//   per run, from the bottom row up and left to right, a move "X<start>Y<y>D02*" (or
//   "X<start>D02*" when the run is in the same row as the run before it) and a draw
//   "X<end>D01*", with start = first column + 1, end = last column + 1 and y = row + 1
//   pitches (row 1 being the bottom row), so the top of the picture has the largest Y;
//   the end record "X0Y0D02M02*".
// The pitch is read from `pitchFieldText` once, at the first run; a picture without runs
// never reads it. Throws platform::EConvertError at the first run when the text is not a
// number or gives a pitch of zero or below 0.001 mm (indistinctPitchMessage), or when a coordinate
// is out of range, and platform::EInOutError when the output fails; what was handed to the output
// before stays. Returns the number of strokes written, 0 for a picture without a dark pixel.
std::uint64_t writeGerber(platform::TextOutput& output, platform::PictureRows& picture,
                          int aperture, std::string_view pitchFieldText);

// The same for a picture held in memory.
inline std::uint64_t writeGerber(platform::TextOutput& output, const platform::MonoBitmap& picture,
                                 int aperture, std::string_view pitchFieldText) {
    platform::MonoBitmapRows rows(picture);
    return writeGerber(output, rows, aperture, pitchFieldText);
}

// The number of code points in `utf8`: every byte that does not continue a sequence counts
// one, so a damaged sequence still counts rather than vanishing.
std::size_t countCodePoints(std::string_view utf8);

}  // namespace plotwick::conversion
